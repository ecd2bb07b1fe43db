#pragma once
// What the mission asks of the soldiers (src/enemies) without knowing their
// classes, which sit a layer above it:
//   MissionSoldier      a soldier's behaviour controller: put back into its
//                       default state by the HUD's failure routine (MissionServices.h);
//   MissionBodyPart     a soldier's body part: the entry point for a hit of
//                       the player's weapons or an explosion;
//   MissionLivingEnemy  a soldier's health: whether it still counts as alive.
#include "mission/MissionServices.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace sortie {

class GameObject;
struct KitHit;

class MissionBodyPart {
public:
    virtual ~MissionBodyPart() = default;
    virtual void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                             bool isExplosion) = 0;
    // How much a hit here counts (the head most).
    virtual float DamageMultiplier() const = 0;
};

// A machine-gun nest's controller, as the mission stops it at the end and
// the kit's blasts loosen it.
class MissionMachineGun {
public:
    virtual ~MissionMachineGun() = default;
    virtual void StopFiring() = 0;
    virtual void AddForceToGunAfterExplosion() = 0;
};

class MissionLivingEnemy {
public:
    virtual ~MissionLivingEnemy() = default;
    virtual bool IsAlive() const = 0;
    // A vehicle: a big hull, worth shooting at from as far as a gun reaches.
    virtual bool IsVehicle() const { return false; }
};

namespace mission_soldiers {

// Soldier body parts sit on this physics layer; the kits' weapons route
// their hits there to the part's ApplyDamage.
constexpr int kBodyPartLayer = 22;
// A machine-gun gunner's body parts sit on this one.
constexpr int kGunnerPartLayer = 13;
// And vehicles' hulls on this one.
constexpr int kVehicleHullLayer = 14;

// Every machine-gun nest of the scene stops firing (the mission is over).
void StopAllMachineGuns();
// A kit blast reached `object`: a gunner's part loosens its nest.
void LoosenMachineGunOf(GameObject& object);

// A hit of the kits' weapons on a soldier's or a gunner's body part: true when the part
// took it (the kit then applies no damage of its own).
bool DeliverToBodyPart(const KitHit& hit);

// Whether `enemy` is a soldier (has a health that answers), and if so whether it lives.
bool IsSoldier(GameObject& enemy);
bool IsLivingSoldier(GameObject& enemy);
bool IsVehicle(GameObject& enemy);

// The best body part of a soldier to shoot at from `eye`: the one that
// counts most among those in clear view. False when every part is behind
// something (`out` is then the middle of the soldier).
bool VisibleBodyPart(GameObject& soldier, Vec3 eye, Vec3& out);

}  // namespace mission_soldiers

}  // namespace sortie
