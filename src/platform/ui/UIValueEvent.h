#pragma once
// A control's change notification: the authored actions of the content file
// (with the argument they were authored with), then code's listeners, which
// receive the new value.
#include <functional>
#include <vector>

#include "platform/core/Actions.h"

namespace sortie {

template <class T>
class UIValueEvent {
public:
    ActionList actions;  // authored; code may also add listeners without the value here

    void AddListener(std::function<void(T)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() {
        listeners_.clear();
        actions.RemoveAllListeners();
    }
    size_t ListenerCount() const { return listeners_.size() + actions.ListenerCount(); }
    void Invoke(T value) const {
        actions.Invoke();
        const auto listeners = listeners_;  // a listener may add or remove listeners
        for (const auto& l : listeners) l(value);
    }

private:
    std::vector<std::function<void(T)>> listeners_;
};

template <class T>
struct FieldCodec<UIValueEvent<T>> {
    static std::string Describe() { return FieldCodec<ActionList>::Describe(); }
    static void Read(UIValueEvent<T>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        FieldCodec<ActionList>::Read(out.actions, v, ctx, path);
    }
};

}  // namespace sortie
