/*
 * Moves a bullet by sweeping the stretch it covers in each physics step, and ends its flight on a
 * hit or at the end of its life. Sweep, collision and trigger all lead to Strike, which reports
 * the hit and then calls Finish to return or destroy the object. The flying flag guards these
 * entries, so one flight lands at most one hit. Enabling starts a new flight, so the shooter and
 * target must be set after that.
 */
#include "platform/kits/tactical/TacticalBullet.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/kits/tactical/KitTargeting.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

namespace sortie {

SORTIE_REGISTER(TacticalBullet) {
    t.field("damage", &TacticalBullet::damage)
        .field("speed", &TacticalBullet::speed)
        .field("turnRate", &TacticalBullet::turnRate)
        .field("lifeTime", &TacticalBullet::lifeTime)
        .field("radius", &TacticalBullet::radius)
        .field("hitMask", &TacticalBullet::hitMask)
        .field("impactEffect", &TacticalBullet::impactEffect)
        .method("SetDamage", &TacticalBullet::SetDamage);
}

namespace kt = kit_targeting;

void TacticalBullet::OnEnabled() {
    // A pooled bullet comes back here each time it is taken: a new flight.
    target_.Reset();
    shooter_.Reset();
    // Kept as the source of the shot in case no shooter is set or it is gone by the time of the
    // hit.
    origin_ = transform().position();
    age_ = 0;
    flying_ = true;
    // A share of the rounds fly as tracers (for the eye only).
    if (Renderer* r = gameObject().Find<Renderer>()) DressEnemyRound(*r, look_);
}

bool TacticalBullet::IsOwn(const GameObject& object) const {
    const Transform& t = object.transform();
    if (t.IsChildOf(&transform())) return true;
    const GameObject* s = shooter_.get();
    return s && t.IsChildOf(&s->transform());
}

void TacticalBullet::Steer(float dt) {
    GameObject* t = target_.get();
    // An inactive target is ignored but not forgotten, so steering resumes if it becomes active
    // again during the flight.
    if (!t || !t->activeInHierarchy() || turnRate <= 0) return;
    const Vec3 to = kt::AimPointOf(*t) - transform().position();
    if (glm::length(to) < 1e-4f) return;
    const Quat wanted = math::LookRotation(math::Normalized(to));
    transform().SetRotation(math::RotateTowards(transform().rotation(), wanted, turnRate * dt));
}

void TacticalBullet::OnPhysicsStep() {
    if (!flying_) return;
    const float dt = Time::fixedDeltaTime();
    age_ += dt;
    // Age limits the range too: 3 seconds at speed 60 is about 180 metres.
    if (age_ > lifeTime) {
        Finish();
        return;
    }
    // Steering comes before the sweep, so the path tested is the path flown.
    Steer(dt);
    const Vec3 from = transform().position();
    const Vec3 direction = transform().forward();
    // At speed 60 and a step of 0.02 seconds this is 1.2 metres, enough to jump a thin wall if
    // only the end point were tested.
    const float step = speed * dt;
    auto hit = kt::FirstHit(from, direction, step, radius, static_cast<LayerMask>(hitMask), &gameObject(),
                            shooter_.get());
    if (hit && hit->gameObject) {
        transform().SetPosition(hit->point);
        Strike(*hit->gameObject, hit->collider.get(), hit->point, hit->normal, static_cast<bool>(hit->rigidbody));
        return;
    }
    transform().SetPosition(from + direction * step);
}

void TacticalBullet::OnCollisionEnter(const Collision& collision) {
    if (GameObject* o = collision.gameObject.get(); o && flying_ && !IsOwn(*o)) {
        // A contact's normal points from the other collider toward this bullet: out of the surface.
        const bool touched = !collision.contacts.empty();
        Strike(*o, collision.collider.get(), touched ? collision.contacts[0].point : transform().position(),
               touched ? collision.contacts[0].normal : Vec3(0), static_cast<bool>(collision.rigidbody));
    }
}

void TacticalBullet::OnTriggerEnter(Collider& other) {
    // Only a bullet that is itself a trigger meets solid things this way.
    if (other.isTrigger || !flying_ || IsOwn(other.gameObject())) return;
    // A trigger event carries no contact, so the bullet's own position stands in for the point and
    // a zero vector for the normal.
    Strike(other.gameObject(), &other, transform().position(), Vec3(0), false);
}

void TacticalBullet::Strike(GameObject& object, Collider* collider, Vec3 point, Vec3 normal, bool movable) {
    // Lowered before anything is reported, so a further contact during the hit handling cannot
    // strike again.
    flying_ = false;
    Ref<TacticalBullet> self(this);
    const KitHit h = KitHit::Shot(&object, collider, damage, point, transform().forward(),
                                  shooter_ ? shooter_->transform().position() : origin_, shooter_.get());
    ShowShotImpact({&object, point, normal, h.direction, movable});
    DeliverKitHit(h);
    // Delivering the hit can run game code that destroys this bullet; its members must not be
    // touched after that.
    if (!self) return;
    if (impactEffect) Engine::Current().Spawn(impactEffect, point, math::LookRotation(-h.direction));
    Finish();
}

void TacticalBullet::Finish() {
    flying_ = false;
    // Only an object currently taken from a pool goes back to it; anything else is destroyed.
    if (PooledObject* p = gameObject().Find<PooledObject>(); p && p->taken()) {
        p->ReturnToPool();
        return;
    }
    Engine::Current().Destroy(&gameObject());
}

}  // namespace sortie
