#pragma once
// Class-level state that must start afresh with every game session, the way
// a freshly started program would have it ("created" flags of long-lived
// managers, registered instances, counters). Declare as
//   static inline SessionStatic<bool> isCreated{false};
// and every new Engine resets it to that value.
#include <functional>
#include <vector>

namespace sortie {

class SessionStatics {
public:
    static void Register(std::function<void()> reset) { Resets().push_back(std::move(reset)); }
    static void ResetAll() {
        for (auto& r : Resets()) r();
    }

private:
    static std::vector<std::function<void()>>& Resets() {
        static std::vector<std::function<void()>> resets;
        return resets;
    }
};

template <class T>
class SessionStatic {
public:
    explicit SessionStatic(T initial) : initial_(initial), value_(initial) {
        SessionStatics::Register([this] { value_ = initial_; });
    }
    SessionStatic(const SessionStatic&) = delete;
    SessionStatic& operator=(const SessionStatic&) = delete;

    SessionStatic& operator=(const T& v) { value_ = v; return *this; }
    operator T&() { return value_; }
    operator const T&() const { return value_; }
    T& get() { return value_; }
    const T& get() const { return value_; }
    T* operator->() { return &value_; }

private:
    T initial_;
    T value_;
};

}  // namespace sortie
