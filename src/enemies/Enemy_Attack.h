/*
 * Keeps the settings of both weapons beside the state that changes while they are used. In the
 * gun, OnCreated derives the private intervals and burst limits from the public fields, so a later
 * change to rateOfFire, burstFireRate or the volley limits does not reach them. pelletsPerShot and
 * inaccuracy are read afresh at each shot and may change at runtime.
 */
#pragma once
// Two optional weapons of a soldier:
//   Enemy_Attack     turns toward a target handed to it through the hub
//                    (EventEnemySetNavTarget) and "attacks" it when in range;
//   Enemy_GunScript  a self-contained volley gun (bursts, line-of-fire
//                    checks, reloads) that a driver fires one volley cycle
//                    at a time through BulletFiringCycle.
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Routine.h"

namespace sortie {

class AudioSource;
class Enemy_Controller;
class Enemy_Master;
class Renderer;

class Enemy_Attack : public Component {
    SORTIE_TYPE(Enemy_Attack)
public:
    // Seconds between attacks, not attacks per second: 0.5 attacks twice as often as 1.
    float attackRate = 1;
    float attackRange = 60;
    Ref<GameObject> attackTarget;
    float nextAttack = 0;
    Ref<Renderer> muzzleFlash;
    int attachDamage = 10;
    Ref<Enemy_Master> enemyMaster;

    void SetAttackTarget(GameObject* target) { attackTarget = target; }
    void DisableThis() { SetEnabled(false); }
    void MuzzuleFlash();
    void MuzzuleFlashDisable();
    void OnEnemyAttack() {}

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    bool subscribed_ = false;
};

class Enemy_GunScript : public Component {
    SORTIE_TYPE(Enemy_GunScript)
public:
    TemplateRef bulletObject;
    Ref<GameObject> bulletSpawn;
    int pelletsPerShot = 1;
    float inaccuracy = 1;
    // Full width of the cone in degrees until OnCreated halves it.
    float maxFiringAngle = 10;
    // Bursts per second within a volley; 2 puts 0.5 seconds between bursts.
    float rateOfFire = 2;
    // Shots per second within a burst, which matters only when shotsPerBurst is above 1.
    float burstFireRate = 12;
    int shotsPerBurst = 1;
    int minRoundsPerVolley = 1;
    int maxRoundsPerVolley = 10;
    int bulletsUntilReload = 60;
    float reloadTime = 2;
    float minPauseTime = 1;
    float randomPauseTimeAdd = 2;
    float minimumDistToFireGun = 0;
    float maximumDistToFireGun = 9999;
    float distInFrontOfTargetAllowedForCover = 3;
    Ref<GameObject> targetTransform;
    Ref<GameObject> LOSTargetTransform;
    // Bit mask of the layers that can block a shot; 1 selects layer 0 alone.
    int LOSLayermask = 1;
    AssetRef<AudioClip> bulletSound;
    float bulletSoundVolume = 1;
    AssetRef<AudioClip> reloadSound;
    float reloadSoundVolume = 1;
    TemplateRef muzzleFlash;
    Ref<GameObject> muzzleFlashSpawn;
    float flashDestroyTime = 0.3f;
    bool canCurrentlyFire = true;
    Ref<Enemy_Controller> ref_Enemy_Controller;
    Ref<AudioSource> audioSource;

    Routine BulletFiringCycle();
    Routine Fire();
    void AssignTarget(GameObject* newTarget, GameObject* newLOSTarget);
    void SetCanCurrentlyFire(bool can) { canCurrentlyFire = can; }
    // False during the pause and the reload too, so it does not by itself mean that the cycle is
    // over; IsWaiting covers that part.
    bool IsFiring() const { return isFiring_; }
    bool IsWaiting() const { return isWaiting_; }
    int currentBulletsUntilReload() const { return currentBulletsUntilReload_; }
    int minBurstsPerVolley() const { return minBurstsPerVolley_; }
    int maxBurstsPerVolley() const { return maxBurstsPerVolley_; }
    // One shot's bullets, aimed straight at the target inside the firing cone.
    void FireOneShot();
    Quat fireRotation() const { return fireRotation_; }

    void OnCreated() override;

private:
    bool isFiring_ = false;
    bool isWaiting_ = false;
    int currentBulletsUntilReload_ = 0;
    // Bursts still to fire in the current volley, not single bullets.
    int currentRoundsPerVolley_ = 0;
    float timeBetweenBursts_ = 0;
    float timeBetweenBurstBullets_ = 0;
    int minBurstsPerVolley_ = 0;
    int maxBurstsPerVolley_ = 0;
    float rayDist_ = 0;
    Quat fireRotation_{1, 0, 0, 0};
    Vec3 lastPosTargetSeen_{0};
};

}  // namespace sortie
