/*
 * Runs a soldier's timed attack on a target announced by its hub, and a gun that shoots in
 * volleys. The attack is polled each frame: it waits out its interval, turns the soldier and
 * raises the hub's attack event. The gun is a chain of routines: BulletFiringCycle awaits Fire,
 * Fire works through bursts and calls FireOneShot for each shot, and control then returns to the
 * cycle for a pause or a reload. OnCreated has to run before the first cycle, because it turns the
 * settings into the intervals, squared distances and burst counts that Fire reads.
 */
#include "enemies/Enemy_Attack.h"

#include <algorithm>
#include <cmath>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

namespace sortie {

SORTIE_REGISTER(Enemy_Attack) {
    t.field("attackRate", &Enemy_Attack::attackRate)
        .field("attackRange", &Enemy_Attack::attackRange)
        .field("muzzleFlash", &Enemy_Attack::muzzleFlash)
        .field("attachDamage", &Enemy_Attack::attachDamage)
        .method("MuzzuleFlash", &Enemy_Attack::MuzzuleFlash)
        .method("MuzzuleFlashDisable", &Enemy_Attack::MuzzuleFlashDisable)
        .method("OnEnemyAttack", &Enemy_Attack::OnEnemyAttack)
        .method("DisableThis", &Enemy_Attack::DisableThis);
}

// The angle and the two distances are registered as plain values, but OnCreated rewrites them in
// place; read afterwards, they hold half the angle and the squared distances.
SORTIE_REGISTER(Enemy_GunScript) {
    t.field("bulletObject", &Enemy_GunScript::bulletObject)
        .field("bulletSpawn", &Enemy_GunScript::bulletSpawn)
        .field("pelletsPerShot", &Enemy_GunScript::pelletsPerShot)
        .field("inaccuracy", &Enemy_GunScript::inaccuracy)
        .field("maxFiringAngle", &Enemy_GunScript::maxFiringAngle)
        .field("rateOfFire", &Enemy_GunScript::rateOfFire)
        .field("burstFireRate", &Enemy_GunScript::burstFireRate)
        .field("shotsPerBurst", &Enemy_GunScript::shotsPerBurst)
        .field("minRoundsPerVolley", &Enemy_GunScript::minRoundsPerVolley)
        .field("maxRoundsPerVolley", &Enemy_GunScript::maxRoundsPerVolley)
        .field("bulletsUntilReload", &Enemy_GunScript::bulletsUntilReload)
        .field("reloadTime", &Enemy_GunScript::reloadTime)
        .field("minPauseTime", &Enemy_GunScript::minPauseTime)
        .field("randomPauseTimeAdd", &Enemy_GunScript::randomPauseTimeAdd)
        .field("minimumDistToFireGun", &Enemy_GunScript::minimumDistToFireGun)
        .field("maximumDistToFireGun", &Enemy_GunScript::maximumDistToFireGun)
        .field("distInFrontOfTargetAllowedForCover", &Enemy_GunScript::distInFrontOfTargetAllowedForCover)
        .field("targetTransform", &Enemy_GunScript::targetTransform)
        .field("LOSTargetTransform", &Enemy_GunScript::LOSTargetTransform)
        .field("LOSLayermask", &Enemy_GunScript::LOSLayermask)
        .field("bulletSound", &Enemy_GunScript::bulletSound)
        .field("bulletSoundVolume", &Enemy_GunScript::bulletSoundVolume)
        .field("reloadSound", &Enemy_GunScript::reloadSound)
        .field("reloadSoundVolume", &Enemy_GunScript::reloadSoundVolume)
        .field("muzzleFlash", &Enemy_GunScript::muzzleFlash)
        .field("muzzleFlashSpawn", &Enemy_GunScript::muzzleFlashSpawn)
        .field("flashDestroyTime", &Enemy_GunScript::flashDestroyTime)
        .field("canCurrentlyFire", &Enemy_GunScript::canCurrentlyFire)
        .field("ref_Enemy_Controller", &Enemy_GunScript::ref_Enemy_Controller)
        .method("SetCanCurrentlyFire", &Enemy_GunScript::SetCanCurrentlyFire);
}

// ------------------------------------------------------------------ Enemy_Attack

void Enemy_Attack::OnEnabled() {
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/false);
    // The flag pairs each += with one -=, so enabling twice cannot make one hub event call a
    // handler twice.
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&Enemy_Attack::DisableThis>(this);
        hub->EventEnemySetNavTarget += EnemyHandler<&Enemy_Attack::SetAttackTarget>(this);
        subscribed_ = true;
    }
}

void Enemy_Attack::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_) {
        hub->EventEnemyDie -= EnemyHandler<&Enemy_Attack::DisableThis>(this);
        hub->EventEnemySetNavTarget -= EnemyHandler<&Enemy_Attack::SetAttackTarget>(this);
    }
    // Cleared even when the hub is gone, so the next enabling can subscribe to the hub it finds
    // then.
    subscribed_ = false;
}

void Enemy_Attack::OnFrame() {
    GameObject* target = attackTarget.get();
    if (!target || Time::time() <= nextAttack) return;
    // The interval restarts before the range test, so a target out of range uses up a turn too:
    // with attackRate 1, a look at 5.0 s that finds it too far is followed by the next one after
    // 6.0 s.
    nextAttack = static_cast<float>(Time::time()) + attackRate;
    Transform& t = transform();
    const Vec3 at = target->transform().position();
    if (glm::distance(t.position(), at) > attackRange) return;
    // The target is taken at the soldier's own height, so the soldier turns without tilting: from
    // (0,1,0) a target at (3,4,0) becomes (3,1,0), a level direction. A target straight above or
    // below leaves no direction to normalize, and the length test then keeps the old rotation.
    const Vec3 level(at.x, t.position().y, at.z);
    if (glm::length(level - t.position()) > 1e-4f) t.SetRotation(math::LookRotation(math::Normalized(level - t.position())));
    if (Enemy_Master* hub = enemyMaster.get()) {
        hub->CallEventEnemyAttack();
        // Written after the event, so the soldier ends an attack off its route whatever the
        // handlers did to the flag.
        hub->isOnRoute = false;
    }
}

void Enemy_Attack::MuzzuleFlash() {
    if (Renderer* r = muzzleFlash.get()) r->SetEnabled(true);
}

void Enemy_Attack::MuzzuleFlashDisable() {
    if (Renderer* r = muzzleFlash.get()) r->SetEnabled(false);
}

// ------------------------------------------------------------------ Enemy_GunScript

void Enemy_GunScript::OnCreated() {
    if (!audioSource)
        if (GameObject* spawn = bulletSpawn.get()) audioSource = spawn->Find<AudioSource>();
    isFiring_ = false;
    isWaiting_ = false;
    // Rates become seconds between shots: 12 per second gives about 0.083. A rate of 0 or less
    // gives no interval instead of a division by zero.
    timeBetweenBurstBullets_ = burstFireRate > 0 ? 1 / burstFireRate : 0;
    timeBetweenBursts_ = rateOfFire > 0 ? 1 / rateOfFire : 0;
    currentBulletsUntilReload_ = bulletsUntilReload;
    // FireOneShot measures the angle from the muzzle's axis to one side, so the full cone is
    // halved: 10 becomes 5. Like the squaring below, this changes the field itself and must happen
    // only once.
    maxFiringAngle /= 2;
    const int perBurst = std::max(1, shotsPerBurst);  // content with 0 would divide by zero
    // Volley limits are given in rounds but counted in bursts, and the integer division rounds
    // down: with 3 shots per burst, 1 to 10 rounds become 0 to 3 bursts.
    minBurstsPerVolley_ = minRoundsPerVolley / perBurst;
    maxBurstsPerVolley_ = maxRoundsPerVolley / perBurst;
    // Squared so that Fire can compare them with a dot product and needs no square root.
    minimumDistToFireGun *= minimumDistToFireGun;
    maximumDistToFireGun *= maximumDistToFireGun;
    if (!ref_Enemy_Controller) ref_Enemy_Controller = gameObject().Find<Enemy_Controller>();
    // When a controller is found, its target replaces the one set on the field. The line-of-sight
    // target is not filled in here and has to come from its field or from AssignTarget.
    if (Enemy_Controller* c = ref_Enemy_Controller.get()) targetTransform = c->Target;
}

// Fire measures range and cover against the second object, while FireOneShot aims at the first. A
// null second object ends a volley before its next burst.
void Enemy_GunScript::AssignTarget(GameObject* newTarget, GameObject* newLOSTarget) {
    targetTransform = newTarget;
    LOSTargetTransform = newLOSTarget;
}

// One volley followed by its pause or reload. isFiring_ covers the volley and isWaiting_ the time
// after it; starting a cycle tests neither, so the caller should see both false first.
Routine Enemy_GunScript::BulletFiringCycle() {
    isFiring_ = true;
    GameObject* spawn = bulletSpawn.get();
    if (GameObject* los = LOSTargetTransform.get(); los && spawn) {
        if (!Physics::Linecast(spawn->transform().position(), los->transform().position(),
                               static_cast<LayerMask>(LOSLayermask)))
            lastPosTargetSeen_ = los->transform().position();
    }
    co_await Fire();
    isFiring_ = false;
    isWaiting_ = true;
    // With rounds left, a draw of 0.5 and the default times give a pause of 1 + 0.5 * 2 = 2
    // seconds. An empty magazine, or a reloadTime of 0 or less, takes the reload branch instead.
    if (currentBulletsUntilReload_ > 0 && reloadTime > 0) {
        co_await WaitSeconds(minPauseTime + Random::Value() * randomPauseTimeAdd);
    } else {
        if (reloadSound)
            if (AudioSource* s = audioSource.get()) s->PlayOnce(reloadSound, reloadSoundVolume);
        co_await WaitSeconds(reloadTime);
        // Refilled only after the reload time has passed; the short extra pause then keeps
        // soldiers that reloaded together from firing in step.
        currentBulletsUntilReload_ = bulletsUntilReload;
        co_await WaitSeconds(minPauseTime * Random::Value());
    }
    isWaiting_ = false;
}

Routine Enemy_GunScript::Fire() {
    GameObject* spawn = bulletSpawn.get();
    if (!spawn) co_return;
    if (GameObject* los = LOSTargetTransform.get()) {
        const Vec3 d = los->transform().position() - spawn->transform().position();
        const float sq = glm::dot(d, d);
        // A volley is drawn only inside the range, both ends included, and is capped by the rounds
        // left in the magazine. After a completed volley the counter is 0, so a target out of
        // range then gets no burst.
        if (sq >= minimumDistToFireGun && sq <= maximumDistToFireGun)
            currentRoundsPerVolley_ =
                std::min(Random::Range(minBurstsPerVolley_, maxBurstsPerVolley_), currentBulletsUntilReload_);
    }
    // Checked before each burst, not each shot: a burst under way is finished even if firing is
    // forbidden meanwhile.
    while (currentRoundsPerVolley_ > 0 && enabled() && LOSTargetTransform && canCurrentlyFire) {
        // The waits below span frames in which either object may be destroyed, so both are looked
        // up again for each burst.
        spawn = bulletSpawn.get();
        GameObject* los = LOSTargetTransform.get();
        if (!spawn || !los) break;
        const Vec3 from = spawn->transform().position();
        const Vec3 to = los->transform().position();
        // The ray stops short of the target so that cover close to it does not hold fire: at
        // distance 20 with an allowance of 3, only the first 17 units are tested. The lower bound
        // keeps the length positive when the target is nearer than the allowance.
        rayDist_ = std::max(0.00001f, glm::distance(from, to) - distInFrontOfTargetAllowedForCover);
        const bool blocked = Physics::Raycast(from, to - from, rayDist_, static_cast<LayerMask>(LOSLayermask)).has_value();
        if (!blocked) {
            // A pause before every shot but the last: wait, shot, wait, shot, shot.
            for (int shot = 0; shot < shotsPerBurst; ++shot) {
                if (shot < shotsPerBurst - 1) co_await WaitSeconds(timeBetweenBurstBullets_);
                // Counted per shot, however many pellets it has.
                --currentBulletsUntilReload_;
                FireOneShot();
            }
        }
        // A blocked burst is counted and waited for as well, so a volley against cover runs out
        // instead of going on until the view clears. The last burst has no wait after it.
        if (--currentRoundsPerVolley_ > 0) co_await WaitSeconds(timeBetweenBursts_);
    }
}

void Enemy_GunScript::FireOneShot() {
    GameObject* target = targetTransform.get();
    GameObject* spawn = bulletSpawn.get();
    if (!target || !spawn) return;
    const Transform& muzzle = spawn->transform();
    const Vec3 toTarget = math::Normalized(target->transform().position() - muzzle.position());
    // Rounding can push the dot product slightly past 1, where acos gives NaN; the cone test would
    // then fail for a target dead ahead.
    const float angle = math::kRad2Deg * std::acos(std::clamp(glm::dot(muzzle.forward(), toTarget), -1.0f, 1.0f));
    for (int i = 0; i < pelletsPerShot; ++i) {
        // With the halved limit at 5 degrees, a target 4 degrees off the axis is aimed at
        // directly, while one 6 degrees off gets shots along the muzzle. Each pellet then draws
        // its own spread.
        const Quat base = angle < maxFiringAngle ? math::LookRotation(toTarget) : muzzle.rotation();
        const float pitch = Random::Range(-inaccuracy, inaccuracy);
        const float yaw = Random::Range(-inaccuracy, inaccuracy);
        fireRotation_ = base * math::Euler(Vec3(pitch, yaw, 0));
        if (bulletObject) Spawn(bulletObject, muzzle.position(), fireRotation_);
    }
    if (bulletSound)
        if (AudioSource* s = audioSource.get()) s->PlayOnce(bulletSound, bulletSoundVolume);
    if (muzzleFlash)
        if (GameObject* at = muzzleFlashSpawn.get()) {
            GameObject* flash = Spawn(muzzleFlash, at->transform().position(), at->transform().rotation(), at);
            if (flash) Engine::Current().Destroy(flash, flashDestroyTime);
        }
}

}  // namespace sortie
