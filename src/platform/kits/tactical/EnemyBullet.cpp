/*
 * Flies an enemy round and settles what it strikes. Each physics step ages the round, then sweeps
 * the stretch it is about to cover before moving over it. The sweep and both physics callbacks end
 * in Meet, and spent_ lets one contact through, so a strike reported by two routes costs the
 * player one hit.
 */
#include "platform/kits/tactical/EnemyBullet.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tactical/KitTargeting.h"
#include "platform/physics/Physics.h"
#include "platform/render/HitEffects.h"
#include "platform/render/Renderer.h"

namespace sortie {

SORTIE_REGISTER(EnemyBullet) {
    t.field("speed", &EnemyBullet::speed)
        .field("damage", &EnemyBullet::damage)
        .field("lifeTime", &EnemyBullet::lifeTime)
        .field("radius", &EnemyBullet::radius)
        .field("hitMask", &EnemyBullet::hitMask)
        .field("impactEffect", &EnemyBullet::impactEffect)
        .field("shooter", &EnemyBullet::shooter);
}

// A share of the rounds fly as tracers (for the eye only).
void EnemyBullet::OnCreated() {
    if (Renderer* r = gameObject().Find<Renderer>()) DressEnemyRound(*r, look_);
}

void EnemyBullet::OnPhysicsStep() {
    if (spent_) return;
    const float dt = Time::fixedDeltaTime();
    age_ += dt;
    if (age_ > lifeTime) {
        spent_ = true;
        Engine::Current().Destroy(&gameObject());
        return;
    }
    const Vec3 from = transform().position();
    const Vec3 direction = transform().forward();
    // At the default speed of 50 and a step of 0.02 s this is 1 m. The whole metre is swept, so a
    // thin wall inside it is met rather than jumped over.
    const float step = speed * dt;
    auto hit = kit_targeting::FirstHit(from, direction, step, radius, static_cast<LayerMask>(hitMask), &gameObject(),
                                       shooter.get());
    if (hit && hit->gameObject) {
        transform().SetPosition(hit->point);
        Meet(*hit->gameObject, hit->point, hit->normal, static_cast<bool>(hit->rigidbody));
        return;
    }
    transform().SetPosition(from + direction * step);
}

void EnemyBullet::OnCollisionEnter(const Collision& collision) {
    if (GameObject* o = collision.gameObject.get()) {
        // A contact's normal points from the other collider toward this bullet: out of the surface.
        const bool touched = !collision.contacts.empty();
        Meet(*o, touched ? collision.contacts[0].point : transform().position(),
             touched ? collision.contacts[0].normal : Vec3(0), static_cast<bool>(collision.rigidbody));
    }
}

void EnemyBullet::OnTriggerEnter(Collider& other) {
    if (!other.isTrigger) Meet(other.gameObject(), transform().position(), Vec3(0), false);
}

void EnemyBullet::Meet(GameObject& object, Vec3 point, Vec3 normal, bool movable) {
    if (spent_) return;
    // Leaves before spent_ is set, so touching the shooter or one of its children does not use the
    // round up.
    if (GameObject* s = shooter.get(); s && object.transform().IsChildOf(&s->transform())) return;
    spent_ = true;
    ShowShotImpact({&object, point, normal, transform().forward(), movable});
    // Damage can run game code that destroys this bullet, so the reference is tested before any
    // member is read again.
    Ref<EnemyBullet> self(this);
    if (KitPlayer* player = object.FindInParents<KitPlayer>()) player->ApplyDamage(damage, shooter.get(), false);
    if (!self) return;
    // The effect faces back along the flight path, whatever the surface normal, which may be zero
    // here.
    if (impactEffect) Engine::Current().Spawn(impactEffect, point, math::LookRotation(-transform().forward()));
    Engine::Current().Destroy(&gameObject());
}

}  // namespace sortie
