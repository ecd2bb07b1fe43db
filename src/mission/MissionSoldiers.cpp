#include "mission/MissionSoldiers.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace sortie::mission_soldiers {

namespace {

template <class I>
I* FindOn(GameObject& object) {
    for (const auto& c : object.Components())
        if (!c->IsDestroyRequested())
            if (I* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

}  // namespace

bool DeliverToBodyPart(const KitHit& hit) {
    GameObject* object = hit.object.get();
    if (!object || object->layer != kBodyPartLayer) return false;
    MissionBodyPart* part = FindOn<MissionBodyPart>(*object);
    if (!part) return false;
    part->ApplyDamage(hit.damage, hit.direction, hit.shooterPosition, hit.shooter.get(), !hit.explosion, hit.explosion);
    return true;
}

bool IsSoldier(GameObject& enemy) { return FindOn<MissionLivingEnemy>(enemy) != nullptr; }

bool IsLivingSoldier(GameObject& enemy) {
    MissionLivingEnemy* life = FindOn<MissionLivingEnemy>(enemy);
    return life && life->IsAlive();
}

bool VisibleBodyPart(GameObject& soldier, Vec3 eye, Vec3& out) {
    float best = -1;
    bool seen = false;
    out = soldier.transform().position() + Vec3(0, 1.1f, 0);
    // Walks the parts in place (the predicate never stops the walk): the
    // automatic player asks this every frame, and a frame allocates nothing.
    soldier.FindInChildrenWhere<Collider>([&](Collider& c) {
        if (c.isTrigger || !c.isInWorld() || c.gameObject().layer != kBodyPartLayer) return false;
        MissionBodyPart* part = FindOn<MissionBodyPart>(c.gameObject());
        if (!part || part->DamageMultiplier() <= best) return false;
        const Vec3 centre = c.bounds().center();
        auto hit = Physics::Linecast(eye, centre);
        if (hit && hit->collider.get() != &c) return false;
        best = part->DamageMultiplier();
        out = centre;
        seen = true;
        return false;
    });
    return seen;
}

}  // namespace sortie::mission_soldiers
