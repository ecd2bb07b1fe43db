#pragma once
// What fires the player's rockets in launcher mode: a component on the
// mission controller's RocketLauncher object that implements Shoot. The
// mission controller only knows this interface, so any launcher can sit
// there: the gameplay scene's is the rocket launcher system's
// WS_WeaponLauncher; KitRocketLauncher is a plain one that throws the kit's
// own rocket projectile.
#include "platform/core/GameObject.h"

namespace sortie {

class MissionLauncher {
public:
    virtual ~MissionLauncher() = default;
    // One rocket, now.
    virtual void Shoot() = 0;
    // What the launcher has locked on, if it locks at all.
    virtual GameObject* LockedTarget() const { return nullptr; }
    // Whether it locks on targets (then a rocket is best fired once it has).
    virtual bool Locks() const { return false; }
};

// The first enabled component of `object` that is a launcher, or null.
inline MissionLauncher* FindMissionLauncher(GameObject* object) {
    if (!object) return nullptr;
    for (const auto& c : object->Components()) {
        if (c->IsDestroyRequested() || !c->enabled()) continue;
        if (auto* launcher = dynamic_cast<MissionLauncher*>(c.get())) return launcher;
    }
    return nullptr;
}

}  // namespace sortie
