#pragma once
// The tactical AI's bullet, also the machine-gun nests' pooled
// "Bullet_MachineGun": it flies along its forward axis at `speed`, turning
// toward `target` (when it has one) by at most `turnRate` degrees a second,
// and hits the first solid thing its path sweeps through (or touches it, for
// a bullet authored with a collider). The hit goes to the game first
// (KitHooks::Hit) and otherwise to the kit damageable it struck (the kit
// player, a kit character). Then, or once `lifeTime` is up, the bullet goes
// back to its object pool, or is destroyed when it did not come from one.
//
// The shooter sets what each shot needs after taking the bullet:
//   bullet->SetDamage(0.5f); bullet->SetTarget(player);
// A bullet taken again from its pool starts with no target and no shooter.
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/HitEffects.h"

namespace sortie {

class TacticalBullet : public Component {
    SORTIE_TYPE(TacticalBullet)
public:
    float damage = 1;
    float speed = 60;        // metres per second
    float turnRate = 40;     // degrees per second toward the target
    float lifeTime = 3;      // seconds of game time
    float radius = 0;        // of the swept sphere; 0 sweeps a ray
    int hitMask = -1;        // layer bits it hits; -1 is every layer
    TemplateRef impactEffect;  // spawned where it hits, facing back along its path

    void SetDamage(float amount) { damage = amount; }
    // Homes on `homingTarget` (null: flies straight).
    void SetTarget(GameObject* homingTarget) { target_ = homingTarget; }
    GameObject* target() const { return target_.get(); }
    // Its own colliders, and the shooter's, are never hit.
    void SetShooter(GameObject* who) { shooter_ = who; }
    GameObject* shooter() const { return shooter_.get(); }
    // Still flying (not yet hit or expired since it was last taken).
    bool flying() const { return flying_; }

    void OnEnabled() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void Steer(float dt);
    void Strike(GameObject& object, Collider* collider, Vec3 point, Vec3 normal, bool movable);
    void Finish();
    bool IsOwn(const GameObject& object) const;

    Ref<GameObject> target_;
    Ref<GameObject> shooter_;
    RoundLook look_;  // its renderer as authored, put back after a flight as a tracer
    Vec3 origin_{0};
    float age_ = 0;
    bool flying_ = false;
};

}  // namespace sortie
