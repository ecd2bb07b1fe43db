#pragma once
// The machine-gun nest: a stationary gunner that watches a sphere around
// its gun, turns toward the player as soon as it has a clear line of sight
// and fires short salvos of three homing bullets from the object pool
// ("Bullet_MachineGun"). Three components:
//
//   MachineGunEnemyController     on the nest's root: detection, turning,
//                                 firing, the muzzle flash;
//   MachineGunEnemyHealth         on the gunner's body root: hit points,
//                                 death (ragdoll or a replacement body);
//   MachineGunEnemyLocationDamage on each body-part collider (layer 13):
//                                 where a hit lands.
//
// The nest does not use the soldier's hub. It dies with its gunner (counted
// once by the level) and stops when the mission ends.
#include <vector>

#include "mission/MissionSoldiers.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Actions.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioSource;
class Collider;
class CorpseRemover;
class Animator;
class NavMeshObstacle;
class Renderer;
class RigidBody;
class MachineGunEnemyHealth;

class MachineGunEnemyController : public Component, public MissionMachineGun, public MissionLivingEnemy {
    SORTIE_TYPE(MachineGunEnemyController)
public:
    enum class EnemyState { idle = 0, detected = 1, shooting = 2 };

    EnemyState enemyState = EnemyState::idle;
    Ref<GameObject> enemySightTransform;
    float detectionRange = 30;
    int playerLayer = 1 << 8;
    int sightLayer = -1;
    float checkRate = 1;  // drawn from 0.8 ... 1.2 at creation
    float nextCheck = 0;
    Ref<GameObject> target;
    float rotateTowardTargetSpeed = 2;
    bool isRotationInXAndZ = false;
    float xRotation = 0, zRotation = 0;
    float fireRate = 0.2f;
    float bulletInaccuracy = 1.5f;
    float attachDamage = 0.5f;
    std::vector<AssetRef<AudioClip>> machineGunSound;
    std::vector<Ref<AudioSource>> fireSoundSource;
    int audioSourceIndex = 0;
    float nextAttack = 0;
    float shootStartTime = 0;
    bool mFlashState = false;
    Ref<RigidBody> rb;
    Ref<NavMeshObstacle> navMeshObstacle;

    void AddForceToGunAfterExplosion() override;
    void StartShootingAtTheEnemy();
    void MuzzuleFlash(bool isOn);
    void PlayStandAnimation() {}
    void fireBullet();
    // The mission is over.
    void StopFiring() override { SetEnabled(false); }
    bool IsAlive() const override;
    // Bullets fired so far.
    int bulletsFired() const { return bulletsFired_; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    void OnDisabled() override;

private:
    void Detect();
    void TurnTowardTarget(float dt);
    void TryToFire();

    Ref<Renderer> muzzleFlash_;
    std::vector<Collider*> near_;  // kept between checks: a frame allocates nothing
    Ref<MachineGunEnemyHealth> health_;
    int bulletsFired_ = 0;
};

class MachineGunEnemyHealth : public Component {
    SORTIE_TYPE(MachineGunEnemyHealth)
public:
    float hitPoints = 100;
    bool isSpecialEnemy = false;
    bool isToDropBomb = false;
    TemplateRef bombObject;
    Ref<MachineGunEnemyController> machineGunEnemyController;
    ActionList onDie;
    bool ragdollActive = false;
    TemplateRef deadReplacement;
    AssetRef<AudioClip> dieSound;
    bool notParent = false;
    bool removeBody = false;
    float bodyStayTime = 15;
    float attackForce = 2.75f;
    int raymask = 1 << 13;
    Vec3 attackerPos2{0}, attackDir2{0};
    bool explosionCheck = false;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                     bool isExplosion, RigidBody* hitBody, float bodyForce);
    bool dead() const { return hitPoints <= 0; }

    void OnEnabled() override;
    void OnFrame() override;

private:
    void Die(RigidBody* hitBody);
    void NoLongerFlesh();
    void RagdollDeath(RigidBody* hitBody);
    void ReplacementDeath();
    void PlayDieSound();
    void SetUpBodyRemover(CorpseRemover* remover);
    Routine PushAfterDeath(Ref<RigidBody> hitBody);

    std::vector<Ref<RigidBody>> bodies_;
    std::vector<Ref<Collider>> colliders_;
    Ref<Animator> animator_;
    Ref<CorpseRemover> remover_;
    bool keptStill_ = false;
    bool letGo_ = false;
};

class MachineGunEnemyLocationDamage : public Component, public MissionBodyPart {
    SORTIE_TYPE(MachineGunEnemyLocationDamage)
public:
    Ref<MachineGunEnemyHealth> machineGunEnemyHealth;
    float damageMultiplier = 1;
    float damageForce = 2.75f;
    Ref<RigidBody> thisRigidBody;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                     bool isExplosion) override;
    float DamageMultiplier() const override { return damageMultiplier; }

    void OnEnabled() override;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::MachineGunEnemyController::EnemyState,
                  {sortie::MachineGunEnemyController::EnemyState::idle, "idle"},
                  {sortie::MachineGunEnemyController::EnemyState::detected, "detected"},
                  {sortie::MachineGunEnemyController::EnemyState::shooting, "shooting"})
