#pragma once
// The managers that live for the whole run (profile, missions, sound...)
// share one rule: the first copy claims the role and survives scene loads;
// every scene that carries another copy (each menu scene has one so it can
// be played on its own) gets it destroyed at creation. Their class statics
// are SessionStatic so every new session starts with no instance.
#include "platform/core/Engine.h"
#include "platform/core/SessionStatic.h"
#include "platform/core/Transform.h"

namespace sortie::longlived {

// At creation: true if `self` is the first copy and now holds the role
// (registered if no instance is, kept across loads); false if a copy
// already holds it, in which case `self`'s object is scheduled for
// destruction at the end of the frame.
template <class T>
bool Claim(T& self, SessionStatic<bool>& created, SessionStatic<Ref<T>>& instance) {
    Engine& engine = Engine::Current();
    if (created) {
        engine.Destroy(&self.gameObject());
        return false;
    }
    if (!instance.get()) instance = Ref<T>(&self);
    created = true;
    engine.KeepAcrossLoads(&self.gameObject());
    return true;
}

// Switched on all the way up its hierarchy: counts a copy whose object is
// being built or activated right now, which is not active yet.
inline bool SwitchedOn(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// The registered instance; if none is, the first copy found in the loaded
// scenes becomes it. A component asking while its scene is being created
// may come before the manager's own creation, so copies that are switched
// on but not yet active count too.
template <class T>
T* Find(SessionStatic<Ref<T>>& instance) {
    if (T* registered = instance.get().get()) return registered;
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (T* candidate : engine->FindAllInScene<T>(/*includeInactive=*/true)) {
        if (!SwitchedOn(candidate->gameObject())) continue;
        instance = Ref<T>(candidate);
        return candidate;
    }
    return nullptr;
}

}  // namespace sortie::longlived
