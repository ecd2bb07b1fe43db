#pragma once
// The managers that live for the whole run (profile, missions, sound...)
// share one rule: the first copy claims the role and survives scene loads;
// every scene that carries another copy (each menu scene has one so it can
// be played on its own) gets it destroyed at creation. Their "created" flags
// are SessionStatic so every new session starts with no instance; the
// instance itself is the LongLivedSingleton's (platform/core/Singleton.h).
#include "platform/core/Engine.h"
#include "platform/core/SessionStatic.h"

namespace sortie::longlived {

// At creation: true if `self` is the first copy and now holds the role (it
// is kept across loads); false if a copy already holds it, in which case
// `self`'s object is scheduled for destruction at the end of the frame.
template <class T>
bool Claim(T& self, SessionStatic<bool>& created) {
    Engine& engine = Engine::Current();
    if (created) {
        engine.Destroy(&self.gameObject());
        return false;
    }
    created = true;
    engine.KeepAcrossLoads(&self.gameObject());
    return true;
}

}  // namespace sortie::longlived
