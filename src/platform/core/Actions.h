#pragma once
// Authored actions: what a button press, a waypoint or a death event does,
// as content sets it up. Each action names a target object, a component type
// on it, a registered method and an optional argument; run-time listeners
// added by code run after the authored actions.
//
//   "onClick": [ { "target": "hud", "component": "InGameUIController",
//                  "method": "PauseGame" },
//                { "target": "sound", "component": "SoundController",
//                  "method": "SetMusic", "arg": true } ]
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

struct AuthoredAction {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    MessageArg arg;
};

class ActionList {
public:
    std::vector<AuthoredAction> actions;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    // Runs the authored actions in order, then the listeners.
    void Invoke() const;

private:
    std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldCodec<ActionList> {
    static std::string Describe() { return "an array of actions"; }
    static void Read(ActionList& out, const Json& v, LoadContext& ctx, const std::string& path);
};

}  // namespace sortie
