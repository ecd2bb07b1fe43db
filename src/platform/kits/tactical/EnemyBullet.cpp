#include "platform/kits/tactical/EnemyBullet.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tactical/KitTargeting.h"
#include "platform/physics/Physics.h"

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
    const float step = speed * dt;
    auto hit = kit_targeting::FirstHit(from, direction, step, radius, static_cast<LayerMask>(hitMask), &gameObject(),
                                       shooter.get());
    if (hit && hit->gameObject) {
        transform().SetPosition(hit->point);
        Meet(*hit->gameObject, hit->point);
        return;
    }
    transform().SetPosition(from + direction * step);
}

void EnemyBullet::OnCollisionEnter(const Collision& collision) {
    if (GameObject* o = collision.gameObject.get())
        Meet(*o, collision.contacts.empty() ? transform().position() : collision.contacts[0].point);
}

void EnemyBullet::OnTriggerEnter(Collider& other) {
    if (!other.isTrigger) Meet(other.gameObject(), transform().position());
}

void EnemyBullet::Meet(GameObject& object, Vec3 point) {
    if (spent_) return;
    if (GameObject* s = shooter.get(); s && object.transform().IsChildOf(&s->transform())) return;
    spent_ = true;
    Ref<EnemyBullet> self(this);
    if (KitPlayer* player = object.FindInParents<KitPlayer>()) player->ApplyDamage(damage, shooter.get(), false);
    if (!self) return;
    if (impactEffect) Engine::Current().Spawn(impactEffect, point, math::LookRotation(-transform().forward()));
    Engine::Current().Destroy(&gameObject());
}

}  // namespace sortie
