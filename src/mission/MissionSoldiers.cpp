/*
 * Finds soldiers, body parts and gun nests through their interfaces, so the mission can hit, query
 * and stop them without knowing the concrete classes. FindOn does the lookup on one object for the
 * other functions. The layer test comes before it where body parts are concerned, so an object
 * needs both the right layer and the component. No state is kept between calls.
 */
#include "mission/MissionSoldiers.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace sortie::mission_soldiers {

namespace {

// Looks on this object alone, not its parents or children, and passes over components already
// asked to be destroyed.
template <class I>
I* FindOn(GameObject& object) {
    for (const auto& c : object.Components())
        if (!c->IsDestroyRequested())
            if (I* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

bool IsBodyPartLayer(int layer) {
    return layer == kBodyPartLayer || layer == kGunnerPartLayer || layer == kVehicleHullLayer;
}

}  // namespace

bool DeliverToBodyPart(const KitHit& hit) {
    GameObject* object = hit.object.get();
    if (!object || !IsBodyPartLayer(object->layer)) return false;
    MissionBodyPart* part = FindOn<MissionBodyPart>(*object);
    if (!part) return false;
    // A blast is passed on as not the player's, whoever caused it: a bullet gives isPlayer true
    // and isExplosion false, a blast the reverse.
    part->ApplyDamage(hit.damage, hit.direction, hit.shooterPosition, hit.shooter.get(), !hit.explosion, hit.explosion);
    return true;
}

// Also true for a vehicle, since vehicles answer through the same health interface.
bool IsSoldier(GameObject& enemy) { return FindOn<MissionLivingEnemy>(enemy) != nullptr; }

bool IsLivingSoldier(GameObject& enemy) {
    MissionLivingEnemy* life = FindOn<MissionLivingEnemy>(enemy);
    return life && life->IsAlive();
}

bool IsVehicle(GameObject& enemy) {
    MissionLivingEnemy* life = FindOn<MissionLivingEnemy>(enemy);
    return life && life->IsVehicle();
}

bool VisibleBodyPart(GameObject& soldier, Vec3 eye, Vec3& out) {
    float best = -1;
    bool seen = false;
    out = soldier.transform().position() + Vec3(0, 1.1f, 0);
    // Walks the parts in place (the predicate never stops the walk): the
    // automatic player asks this every frame, and a frame allocates nothing.
    soldier.FindInChildrenWhere<Collider>([&](Collider& c) {
        if (c.isTrigger || !c.isInWorld() || !IsBodyPartLayer(c.gameObject().layer)) return false;
        MissionBodyPart* part = FindOn<MissionBodyPart>(c.gameObject());
        // Tested before the ray, so no ray is cast for a part that could not win. With multipliers
        // 1, 4 and 2, all in view, the second is kept; equal ones keep the first found.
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

void StopAllMachineGuns() {
    // Collected first and stopped afterwards, so StopFiring never runs while the objects are being
    // walked.
    std::vector<MissionMachineGun*> guns;
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (auto* gun = FindOn<MissionMachineGun>(*o)) guns.push_back(gun);
    });
    for (MissionMachineGun* gun : guns) gun->StopFiring();
}

void LoosenMachineGunOf(GameObject& object) {
    if (object.layer != kGunnerPartLayer || !FindOn<MissionBodyPart>(object)) return;
    for (Transform* t = object.transform().parent(); t; t = t->parent())
        if (auto* gun = FindOn<MissionMachineGun>(t->gameObject())) {
            gun->AddForceToGunAfterExplosion();
            return;
        }
}

}  // namespace sortie::mission_soldiers
