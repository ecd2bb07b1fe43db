#pragma once
// What fires the player's rockets in launcher mode: a component on the
// mission controller's RocketLauncher object that implements Shoot. The
// mission controller only knows this interface, so any launcher can sit
// there; KitRocketLauncher is the plain one that throws the kit's own
// rocket projectile.
#include "platform/core/GameObject.h"

namespace sortie {

class MissionLauncher {
public:
    virtual ~MissionLauncher() = default;
    // One rocket, now.
    virtual void Shoot() = 0;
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
