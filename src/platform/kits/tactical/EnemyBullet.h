#pragma once
// The bullet soldiers fire (their gun creates it at the muzzle, aimed): it
// flies straight along its forward axis at `speed`; when its path meets
// something solid it damages the kit player by `damage` if that is what it
// met, and is destroyed on that contact whatever it met, or after
// `lifeTime` seconds. It moves itself and finds what it meets by sweeping
// its path each physics step; authored with a collider (on a kinematic
// body, so that it reports), its physics contacts count too.
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/HitEffects.h"

namespace sortie {

class EnemyBullet : public Component {
    SORTIE_TYPE(EnemyBullet)
public:
    float speed = 50;       // metres per second
    float damage = 8;       // taken by the player per bullet
    float lifeTime = 3;     // seconds of game time
    float radius = 0.03f;   // of the swept sphere; 0 sweeps a ray
    int hitMask = -1;       // layer bits it meets; -1 is every layer
    TemplateRef impactEffect;
    Ref<GameObject> shooter;  // never met (optional)

    bool spent() const { return spent_; }

    void OnCreated() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Meet(GameObject& object, Vec3 point, Vec3 normal, bool movable);

    RoundLook look_;
    float age_ = 0;
    bool spent_ = false;
};

}  // namespace sortie
