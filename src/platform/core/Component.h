#pragma once
// Components are the behaviour attached to scene objects. The engine calls
// the lifecycle hooks below at fixed moments of the frame (docs/architecture.md
// gives the order). The hooks are public so the engine can tell, at the
// moment a component is made, which ones a type overrides; only the engine
// calls them.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace sortie {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const TypeInfo* Type() const { return type_; }
    // What lookups take this component for: its reflected type, or the
    // nearest reflected base of a class made only in code.
    const TypeInfo* Identity() const { return identity_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an active object, and created.
    bool IsLive() const;

    // --- lifecycle hooks (called by the engine only) ---
    // Called once when the component's object first becomes active, after
    // every other object of the same load or template instance exists.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    // Called once, before the component's first per-frame call.
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnAfterFrame() {}
    virtual void OnGui() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // The component's screen rectangle changed size (window resize, rotation).
    virtual void OnRectSizeChanged() {}

    // --- routines owned by this component ---
    // The routine runs at once up to its first wait. Routines end when their
    // owner is destroyed or its object is deactivated, not when the component
    // is only disabled. A member routine of another component belongs to that
    // component (started here or there, it is the same routine); any other
    // routine belongs to this one.
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view name, Routine routine);
    // Keeps the routine on this component's list even when it is another
    // component's member: it lives and is stopped with this component.
    RoutineHandle StartOwnedRoutine(std::string_view name, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);  // every routine of that name
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // --- delayed calls by name, in game time ---
    template <class F>
    void Invoke(std::string_view name, float delaySeconds, F&& fn) {
        ScheduleCall(name, delaySeconds, std::function<void()>(std::forward<F>(fn)));
    }
    // Calls this component's registered method `name` (no argument) later.
    void Invoke(std::string_view name, float delaySeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();  // all of this component's delayed calls
    bool IsInvoking(std::string_view name) const;

    // Bit flags of the per-frame hooks a type overrides.
    enum Hook : uint32_t {
        kHookFrame = 1,
        kHookPhysicsStep = 2,
        kHookAfterFrame = 4,
        kHookGui = 8,
        // Overrides a collision or trigger call: only such components hear contacts.
        kHookContacts = 16,
    };
    uint32_t Hooks() const { return hooks_; }

    // Counts requests to destroy a component at once: lookups pass over such
    // a component from then on, so services that keep what lookups found
    // (the UI's layout) look again.
    static uint64_t RemovalRequests() { return removalRequests_; }

    // How many routines this component owns right now.
    int RoutineCount() const { return routineCount_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class RoutineScheduler;
    friend class ContentLoader;
    void ScheduleCall(std::string_view name, float delaySeconds, std::function<void()> fn);

    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const TypeInfo* identity_ = nullptr;
    void (*claimSingletonRoles_)(Component&) = nullptr;  // see platform/core/Singleton.h
    uint32_t hooks_ = 0;
    bool inLiveLists_ = false;  // listed in the engine's live lists of its types
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnabled ran and OnDisabled has not yet
    int routineCount_ = 0;
    int32_t listIndex_[4] = {-1, -1, -1, -1};
    int32_t pendingStartIndex_ = -1;
    static inline uint64_t removalRequests_ = 0;
};

// Which per-frame hooks T overrides: a member pointer to a hook T does not
// override has Component's class type, one it overrides has T's (or an
// intermediate base's).
template <class T>
constexpr uint32_t HooksOf() {
    uint32_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) h |= Component::kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) h |= Component::kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) h |= Component::kHookAfterFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) h |= Component::kHookGui;
    using CollisionCall = void (Component::*)(const Collision&);
    using TriggerCall = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionCall> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionCall> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionCall> ||
                  !std::is_same_v<decltype(&T::OnTriggerEnter), TriggerCall> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), TriggerCall> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), TriggerCall>)
        h |= Component::kHookContacts;
    return h;
}

}  // namespace sortie
