/*
 * Connects a component to its owner object, the engine and the routine scheduler. Starting a
 * routine or a delayed call goes through Engine::Current(), while stopping and asking use
 * RoutineScheduler::Current(), where null means there is nothing to do. Both StartRoutine
 * overloads end in StartOwnedRoutine, which refuses when the owner is inactive.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

Component::~Component() {
    // The count spares components without routines the scheduler lookup.
    if (routineCount_ > 0) {
        if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(this);
    }
}

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) { Engine::Current().SetComponentEnabled(*this, on); }

// owner_ is tested before use, so a component not yet attached to an object simply is not live.
bool Component::IsLive() const { return enabled_ && created_ && owner_ && owner_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine({}, std::move(routine)); }

RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
    // A member routine of another component goes onto that component's list, so stopping it by
    // name or with StopAllRoutines has to happen there.
    Component* member = routine.Member();
    return (member ? member : this)->StartOwnedRoutine(name, std::move(routine));
}

RoutineHandle Component::StartOwnedRoutine(std::string_view name, Routine routine) {
    if (!owner_ || !owner_->activeInHierarchy()) {
        // The routine would be stopped at once by the inactive object anyway.
        LogWarning("Routine \"" + std::string(name) + "\" not started: \"" + (owner_ ? owner_->name : std::string("?")) +
                   "\" is inactive");
        return {};
    }
    return Engine::Current().routines().Start(this, name, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (auto* s = RoutineScheduler::Current()) s->Stop(handle);
}

void Component::StopRoutine(std::string_view name) {
    if (auto* s = RoutineScheduler::Current()) s->StopNamed(this, name);
}

void Component::StopAllRoutines() {
    if (auto* s = RoutineScheduler::Current()) s->StopAll(this);
}

bool Component::IsRoutineRunning(std::string_view name) const {
    auto* s = RoutineScheduler::Current();
    return s && s->IsRunningNamed(this, name);
}

void Component::ScheduleCall(std::string_view name, float delay, std::function<void()> fn) {
    Engine::Current().routines().ScheduleCall(this, name, delay, std::move(fn));
}

void Component::Invoke(std::string_view name, float delay) {
    std::string method(name);
    // Holds a Ref instead of this, so the call does nothing if the component is gone by then; the
    // name is copied because the view may not outlive this call.
    Ref<Component> self(this);
    ScheduleCall(name, delay, [self, method] {
        Component* c = self.get();
        if (!c || !c->Type()) return;
        // The method is looked up only after the delay, so a wrong name is logged then and not
        // when the call is scheduled.
        if (const MethodInfo* m = c->Type()->FindMethod(method)) m->call(c, {});
        else LogError("Delayed call \"" + method + "\": no such method on " + c->Type()->name);
    });
}

void Component::CancelInvoke(std::string_view name) {
    if (auto* s = RoutineScheduler::Current()) s->CancelCall(this, name);
}

void Component::CancelInvoke() {
    if (auto* s = RoutineScheduler::Current()) s->CancelCalls(this);
}

bool Component::IsInvoking(std::string_view name) const {
    auto* s = RoutineScheduler::Current();
    return s && s->IsCallPending(this, name);
}

}  // namespace sortie
