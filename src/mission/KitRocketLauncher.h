#pragma once
// The plain rocket launcher of launcher mode: each shot throws the kit's
// rocket (a fast projectile with a short fuse and a blast) from this
// object's position along its forward direction.
#include "mission/MissionLauncher.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitRocketLauncher : public Component, public MissionLauncher {
    SORTIE_TYPE(KitRocketLauncher)
public:
    TemplateRef rocketTemplate;  // a RigidBody with a KitGrenade fuse and a KitExplosive
    float speed = 40;            // metres per second as it leaves the tube
    int shotsFired = 0;

    void Shoot() override;
};

}  // namespace sortie
