/*
 * Launches a rocket by spawning the template 0.8 m ahead of the tube, then setting the shooter on
 * its explosive and the velocity on its body, each only if the rocket has that part.
 */
#include "mission/KitRocketLauncher.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

SORTIE_REGISTER(KitRocketLauncher) {
    t.field("rocketTemplate", &KitRocketLauncher::rocketTemplate).field("speed", &KitRocketLauncher::speed);
}

void KitRocketLauncher::Shoot() {
    // Counted before the checks, so a shot lost for want of a template is included.
    ++shotsFired;
    if (!rocketTemplate) {
        LogError("KitRocketLauncher: no rocketTemplate; the shot is lost");
        return;
    }
    const Transform& tube = transform();
    GameObject* rocket = Engine::Current().Spawn(rocketTemplate, tube.position() + tube.forward() * 0.8f, tube.rotation());
    if (!rocket) return;
    // The shooter is the root of the hierarchy the launcher hangs in, not the launcher object
    // itself.
    if (auto* explosive = rocket->Find<KitExplosive>()) explosive->shooter = &gameObject().root();
    if (auto* body = rocket->Find<RigidBody>()) body->SetVelocity(tube.forward() * speed);
}

}  // namespace sortie
