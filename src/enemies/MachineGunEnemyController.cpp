/*
 * Runs a machine-gun nest: the gun that looks for the player and fires, the gunner's health, and
 * the body parts that pass hits on to it. Each physics step the controller looks, turns and fires,
 * and OnAfterFrame shows the muzzle flash from the time and flag that fireBullet leaves. A hit
 * goes from MachineGunEnemyLocationDamage to MachineGunEnemyHealth, and at 0 Die disables the
 * controller and reports to the level. The number of rigid bodies gathered in OnEnabled then
 * decides between letting the gunner's own body fall and spawning a replacement. In the first case
 * ragdollActive tells OnFrame to release the bodies, and a short routine pushes them.
 */
#include "enemies/MachineGunEnemyController.h"

#include <algorithm>

#include "mission/InGameController.h"
#include "mission/OffScreenController.h"
#include "mission/_LevelManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWalker.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/kits/tactical/KitBodies.h"
#include "platform/kits/tactical/PositionalAudioPlayer.h"
#include "platform/kits/tactical/TacticalBullet.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MachineGunEnemyController) {
    t.field("enemyState", &MachineGunEnemyController::enemyState)
        .field("enemySightTransform", &MachineGunEnemyController::enemySightTransform)
        .field("detectionRange", &MachineGunEnemyController::detectionRange).range(0, 10000)
        .field("playerLayer", &MachineGunEnemyController::playerLayer)
        .field("sightLayer", &MachineGunEnemyController::sightLayer)
        .field("rotateTowardTargetSpeed", &MachineGunEnemyController::rotateTowardTargetSpeed)
        .field("isRotationInXAndZ", &MachineGunEnemyController::isRotationInXAndZ)
        .field("xRotation", &MachineGunEnemyController::xRotation)
        .field("zRotation", &MachineGunEnemyController::zRotation)
        .field("fireRate", &MachineGunEnemyController::fireRate).atLeast(0)
        .field("bulletInaccuracy", &MachineGunEnemyController::bulletInaccuracy).range(0, 180)
        .field("attachDamage", &MachineGunEnemyController::attachDamage).atLeast(0)
        .field("machineGunSound", &MachineGunEnemyController::machineGunSound)
        .field("rb", &MachineGunEnemyController::rb)
        .field("navMeshObstacle", &MachineGunEnemyController::navMeshObstacle)
        .method("AddForceToGunAfterExplosion", &MachineGunEnemyController::AddForceToGunAfterExplosion)
        .method("StartShootingAtTheEnemy", &MachineGunEnemyController::StartShootingAtTheEnemy)
        .method("PlayStandAnimation", &MachineGunEnemyController::PlayStandAnimation);
}

SORTIE_REGISTER(MachineGunEnemyHealth) {
    t.field("hitPoints", &MachineGunEnemyHealth::hitPoints)
        .field("isSpecialEnemy", &MachineGunEnemyHealth::isSpecialEnemy)
        .field("isToDropBomb", &MachineGunEnemyHealth::isToDropBomb)
        .field("bombObject", &MachineGunEnemyHealth::bombObject)
        .field("machineGunEnemyController", &MachineGunEnemyHealth::machineGunEnemyController)
        .field("onDie", &MachineGunEnemyHealth::onDie)
        .field("deadReplacement", &MachineGunEnemyHealth::deadReplacement)
        .field("dieSound", &MachineGunEnemyHealth::dieSound)
        .field("notParent", &MachineGunEnemyHealth::notParent)
        .field("removeBody", &MachineGunEnemyHealth::removeBody)
        .field("bodyStayTime", &MachineGunEnemyHealth::bodyStayTime).atLeast(0)
        .field("attackForce", &MachineGunEnemyHealth::attackForce)
        .field("raymask", &MachineGunEnemyHealth::raymask);
}

SORTIE_REGISTER(MachineGunEnemyLocationDamage) {
    t.field("machineGunEnemyHealth", &MachineGunEnemyLocationDamage::machineGunEnemyHealth)
        .field("damageMultiplier", &MachineGunEnemyLocationDamage::damageMultiplier)
        .field("damageForce", &MachineGunEnemyLocationDamage::damageForce)
        .field("thisRigidBody", &MachineGunEnemyLocationDamage::thisRigidBody);
}

namespace {

// Shots take these outputs in turn, so one shot's sound need not wait for the last to finish.
constexpr int kSoundOutputs = 12;
const char* const kPooledBullet = "Bullet_MachineGun";

// Where a collider is aimed at and looked for: the middle of its bounds.
Vec3 CentreOf(const Collider& c) { return c.bounds().center(); }

PositionalSound DeathSound() { return PositionalSound{1, 1, 1, 1, 500}; }

}  // namespace

// ------------------------------------------------------------------ controller

void MachineGunEnemyController::OnCreated() {
    // The sight object serves three ends: its position is the eye and the muzzle, and its renderer
    // is the flash.
    if (GameObject* sight = enemySightTransform.get()) muzzleFlash_ = sight->Find<Renderer>();
    // A random interval between looks keeps several nests from all testing their line of sight in
    // the same step.
    checkRate = Random::Range(0.8f, 1.2f);
    for (int i = 0; i < kSoundOutputs; ++i) fireSoundSource.emplace_back(gameObject().Add<AudioSource>());
    // Puts the last shot far enough back that no flash is due at the start. With fireRate 0.5 it
    // is -1, so at time 0 one second has passed, against a flash window of 0.165.
    shootStartTime = -2 * fireRate;
    health_ = gameObject().FindInChildren<MachineGunEnemyHealth>(true);
}

void MachineGunEnemyController::OnFirstFrame() {
    // References set in content are kept; the lookup only fills the gaps.
    if (!rb) rb = gameObject().Find<RigidBody>();
    if (!navMeshObstacle) navMeshObstacle = gameObject().Find<NavMeshObstacle>();
}

bool MachineGunEnemyController::IsAlive() const {
    const MachineGunEnemyHealth* health = health_.get();
    // Health decides while it exists, because the controller is also disabled at the end of a
    // mission, when the gunner may still be alive. Once the health component is gone, the
    // controller's own state answers, and Die has switched that off.
    return health ? !health->dead() : enabled();
}

void MachineGunEnemyController::OnPhysicsStep() {
    Detect();
    // enemyState can be set in content, so "detected" alone does not mean that there is a target.
    // Turning happens each step, though the look for a player comes only about once a second.
    if (enemyState == EnemyState::detected && target) {
        TurnTowardTarget(Time::fixedDeltaTime());
        TryToFire();
    }
}

// A player collider counts once the first thing on the line to it is itself.
void MachineGunEnemyController::Detect() {
    const float now = Time::time();
    if (now < nextCheck) return;
    nextCheck = now + checkRate;
    GameObject* sight = enemySightTransform.get();
    if (!sight) return;
    const Vec3 eye = sight->transform().position();
    // The member list is reused between looks, so its memory need not be allocated each time.
    std::vector<Collider*>& near = near_;
    Physics::World().OverlapSphere(eye, detectionRange, near, static_cast<LayerMask>(playerLayer));
    if (near.empty()) {
        // The old target is kept, but turning and firing stop because both need the detected
        // state.
        enemyState = EnemyState::idle;
        return;
    }
    for (Collider* c : near) {
        GameObject& object = c->gameObject();
        if (!object.HasTag("Player")) continue;
        // sightLayer has to include the player's layer as well as whatever blocks the view;
        // without it the line could not end on the player.
        auto hit = Physics::Linecast(eye, CentreOf(*c), static_cast<LayerMask>(sightLayer));
        if (hit && hit->collider && &hit->collider->gameObject() == &object) {
            enemyState = EnemyState::detected;
            target = &object;
            return;
        }
        // Idle for the moment only: a later collider in the list that is in plain view still sets
        // detected and returns.
        enemyState = EnemyState::idle;
    }
}

// The clamps are on the rotation's quaternion components, not on angles.
void MachineGunEnemyController::TurnTowardTarget(float dt) {
    const Vec3 to = target->transform().position() - transform().position();
    // Two points this close give no direction, and normalising the difference would divide by
    // almost zero.
    if (glm::length(to) < 1e-5f) return;
    Quat wanted = math::LookRotation(glm::normalize(to));
    if (isRotationInXAndZ) {
        // With xRotation 0.1, a pitch of 30 degrees has an x of about 0.259, which is cut to 0.1;
        // after normalising, the pitch is about 12 degrees.
        wanted.x = math::Clamp(wanted.x, -xRotation, xRotation);
        wanted.z = math::Clamp(wanted.z, -zRotation, zRotation);
    } else {
        // Without x and z only y and w remain, which is a turn about the vertical axis, so the gun
        // stays level.
        wanted.x = 0;
        wanted.z = 0;
    }
    // Clearing or clamping components can leave almost nothing, and such a quaternion cannot be
    // normalised.
    if (glm::length(wanted) < 1e-6f) return;
    wanted = glm::normalize(wanted);
    // Each step covers a share of the turn that is left: speed 5 with a step of 0.02 gives a
    // tenth, so the gun slows as it comes onto the target. The clamp to 1 stops it from
    // overshooting.
    transform().SetRotation(math::Slerp(transform().rotation(), wanted, math::Clamp01(rotateTowardTargetSpeed * dt)));
}

void MachineGunEnemyController::TryToFire() {
    const float now = Time::time();
    if (!target || now <= nextAttack) return;
    // Set before firing, so the next burst has to wait more than fireRate seconds.
    nextAttack = now + fireRate;
    fireBullet();
}

// Fires at once, whether or not a player is detected. It neither checks nor moves nextAttack, so
// the regular bursts keep their own timing.
void MachineGunEnemyController::StartShootingAtTheEnemy() { fireBullet(); }

void MachineGunEnemyController::fireBullet() {
    GameObject* sight = enemySightTransform.get();
    ObjectPool* pool = ObjectPool::Instance();
    if (!sight || !pool) return;
    const Transform& muzzle = sight->transform();
    // One call is a burst of three rounds in the same frame, each with its own spread and sound,
    // so a full burst can deal three times attachDamage.
    for (int i = 0; i < 3; ++i) {
        // The spread is around the way the muzzle points, not the line to the target, so accuracy
        // depends on how far the gun has turned. With bulletInaccuracy 2, a round strays by up to
        // 2 either way about x and about y.
        const Quat aim = math::LookRotation(muzzle.forward()) *
                         math::Euler(Vec3(Random::Range(-bulletInaccuracy, bulletInaccuracy),
                                          Random::Range(-bulletInaccuracy, bulletInaccuracy), 0));
        // The pool may have no bullet to give; the sound and flash go on, but the round is not
        // counted.
        if (GameObject* bullet = pool->Take(kPooledBullet, muzzle.position(), aim)) {
            if (auto* b = bullet->Find<TacticalBullet>()) {
                b->SetDamage(attachDamage);
                // The target is null if StartShootingAtTheEnemy is called before a player has been
                // seen.
                b->SetTarget(target.get());
                b->SetShooter(&gameObject());
            }
            ++bulletsFired_;
        }
        // The index below is drawn for three clips, so a shorter list plays nothing and clips
        // after the third are not used.
        if (machineGunSound.size() >= 3 && !fireSoundSource.empty()) {
            const auto& clip = machineGunSound[static_cast<size_t>(Random::Range(0, 3))];
            // Brings the index into range before it is used; the step after the shot then runs
            // from 11 back to 0 with twelve outputs.
            audioSourceIndex %= static_cast<int>(fireSoundSource.size());
            if (AudioSource* out = fireSoundSource[static_cast<size_t>(audioSourceIndex)].get())
                if (clip) out->PlayOnce(clip);
            audioSourceIndex = (audioSourceIndex + 1) % static_cast<int>(fireSoundSource.size());
        }
        // Asks OnAfterFrame for a flash; the renderer is not touched here.
        mFlashState = true;
        shootStartTime = Time::time();
    }
}

void MachineGunEnemyController::OnAfterFrame() {
    if (InGameController* mission = InGameController::Instance())
        if (mission->isMissionComplete || mission->isGameOver) {
            // The end of the mission silences the gun for good, and OnDisabled puts the flash out.
            SetEnabled(false);
            return;
        }
    if (!muzzleFlash_) return;
    // The flash lasts a third of the firing interval: about 0.1 seconds with fireRate 0.3. The
    // flag is true while a flash is still to be lit, so the renderer is switched on once per
    // burst.
    if (Time::time() - shootStartTime < 0.33f * fireRate) {
        if (mFlashState) {
            MuzzuleFlash(true);
            mFlashState = false;
        }
    } else if (!mFlashState) {
        MuzzuleFlash(false);
    }
}

void MachineGunEnemyController::MuzzuleFlash(bool isOn) {
    if (Renderer* flash = muzzleFlash_.get()) flash->SetEnabled(isOn);
}

void MachineGunEnemyController::OnDisabled() {
    // OnAfterFrame does not run on a disabled controller, so a flash lit at that moment would stay
    // on.
    MuzzuleFlash(false);
    StopAllRoutines();
}

// Applies no force itself: it frees the gun's body so that gravity and blows can move it, and
// turns the obstacle on so that agents path around it.
void MachineGunEnemyController::AddForceToGunAfterExplosion() {
    if (RigidBody* body = rb.get()) {
        body->useGravity = true;
        body->isKinematic = false;
    }
    if (NavMeshObstacle* obstacle = navMeshObstacle.get()) obstacle->SetEnabled(true);
}

// ------------------------------------------------------------------ health

void MachineGunEnemyHealth::OnEnabled() {
    remover_ = gameObject().Find<CorpseRemover>();
    // The remover is held off while the gunner lives; SetUpBodyRemover decides about it at death.
    if (removeBody)
        if (CorpseRemover* r = remover_.get()) r->SetEnabled(false);
    // This runs again at each enable. Entries left over would be doubled and change the count by
    // which Die chooses the kind of death.
    bodies_.clear();
    colliders_.clear();
    std::vector<RigidBody*> bodies;
    gameObject().FindAllInChildren<RigidBody>(bodies, true);
    for (RigidBody* b : bodies) bodies_.emplace_back(b);
    std::vector<Collider*> colliders;
    gameObject().FindAllInChildren<Collider>(colliders, true);
    for (Collider* c : colliders) colliders_.emplace_back(c);
    animator_ = gameObject().FindInChildren<Animator>(true);
}

void MachineGunEnemyHealth::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* /*attacker*/,
                                        bool /*isPlayer*/, bool isExplosion, RigidBody* hitBody, float /*bodyForce*/) {
    // Hits on a body that is already dead stop here, so the death is handled and reported once.
    if (hitPoints <= 0) return;
    // Kept for the push, which happens after this call has returned.
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    // Held at 0: with 30 left, a hit of 50 gives 0, not -20.
    hitPoints = std::max(hitPoints - damage, 0.0f);
    // Each hit overwrites this, so the killing hit alone decides between a blast push and a single
    // blow.
    explosionCheck = isExplosion;
    if (hitPoints > 0) return;
    Die(hitBody);
}

void MachineGunEnemyHealth::Die(RigidBody* hitBody) {
    // Leaves the parent but keeps its place in the world, so the body no longer moves with the
    // object it was attached to.
    transform().SetParent(nullptr, true);
    if (MachineGunEnemyController* controller = machineGunEnemyController.get()) controller->SetEnabled(false);
    if (InGameController* mission = InGameController::Instance())
        if (_LevelManager* level = mission->_levelManager.get()) level->EnemyDead(isSpecialEnemy);
    if (isToDropBomb) {
        // Cleared before the spawn, so one gunner leaves one bomb at most.
        isToDropBomb = false;
        if (bombObject) Spawn(bombObject, transform().position(), math::Identity());
    }
    if (MinimapItem* item = gameObject().Find<MinimapItem>()) item->DestroyItem();
    // A marked nest loses its arrow as it dies, not when its wreck goes.
    if (OffScreenObject* marker = gameObject().Find<OffScreenObject>()) marker->RemoveObjectFromScreenAfterDead();
    // Listeners run before the body is let go or replaced, so they still find the gunner as he
    // was, though already detached from his parent.
    onDie.Invoke();
    NoLongerFlesh();
    // One rigid body or none cannot make a ragdoll, so a replacement is spawned; with two or more
    // the gunner's own body falls.
    if (bodies_.size() <= 1)
        ReplacementDeath();
    else if (!ragdollActive)
        RagdollDeath(hitBody);
}

// The gunner's parts bleed while he lives; the fallen body is a body like a
// soldier's left behind, struck in dust, and the player's automatic fire lets it be.
void MachineGunEnemyHealth::NoLongerFlesh() {
    for (const Ref<Collider>& c : colliders_)
        if (c && c->gameObject().HasTag("Flesh")) c->gameObject().tag = "Untagged";
}

void MachineGunEnemyHealth::PlayDieSound() {
    if (dieSound) PositionalAudioPlayer::PlayAt(dieSound, transform().position(), DeathSound());
}

void MachineGunEnemyHealth::SetUpBodyRemover(CorpseRemover* remover) {
    if (!remover) return;
    // stayTime is written only when the body is to be removed; otherwise the remover is switched
    // off and the body stays.
    remover->SetEnabled(removeBody);
    if (removeBody) remover->stayTime = bodyStayTime;
}

void MachineGunEnemyHealth::RagdollDeath(RigidBody* hitBody) {
    if (dieSound) {
        // The cry comes from the falling body too, heard from far.
        AudioSource* voice = gameObject().Add<AudioSource>();
        voice->spatialBlend = 1;
        voice->minDistance = 20;
        voice->PlayOnce(dieSound);
    }
    PlayDieSound();
    // A running animator would keep writing its pose over the one physics gives the parts.
    if (Animator* a = animator_.get()) a->SetEnabled(false);
    // OnFrame reads this and lets the bodies go on its next run.
    ragdollActive = true;
    // Passed as a Ref because the body may be destroyed during the wait.
    StartRoutine(PushAfterDeath(Ref<RigidBody>(hitBody)));
    SetUpBodyRemover(remover_.get());
}

// A short wait, so that the bodies are free before they are pushed.
Routine MachineGunEnemyHealth::PushAfterDeath(Ref<RigidBody> hitBody) {
    co_await WaitSeconds(0.02f);
    // Measuring from 2.5 under the attacker lifts the push. With the attacker at the origin and
    // the gunner at (0, 0, 5), the direction is about (0, 0.45, 0.89) instead of flat.
    const Vec3 below = attackerPos2 - Vec3(0, 2.5f, 0);
    const Vec3 away = math::Normalized(transform().position() - below);
    // A blast throws all the bodies, each with its own strength; any other hit pushes only the
    // part it struck, and nothing if that part had no body.
    if (explosionCheck) {
        for (const Ref<RigidBody>& b : bodies_)
            if (RigidBody* body = b.get()) body->AddForce(away * Random::Range(2.5f, 4.5f), ForceMode::Impulse);
    } else if (RigidBody* body = hitBody.get()) {
        body->AddForce(attackDir2 * attackForce, ForceMode::Impulse);
    }
}

// Alive, the gunner's parts ride with the gun; once dead they fall free and
// no longer get in the player's way.
void MachineGunEnemyHealth::OnFrame() {
    // The same limit as in Die: with fewer than two bodies there is no ragdoll to hold or release.
    if (bodies_.size() < 2) return;
    if (!ragdollActive) {
        // The living pose is set once; keptStill_ saves going through the bodies again each frame.
        if (keptStill_) return;
        keptStill_ = true;
        for (const Ref<RigidBody>& b : bodies_)
            if (RigidBody* body = b.get()) body->isKinematic = true;
        if (Animator* a = animator_.get()) a->SetEnabled(true);
        return;
    }
    if (letGo_) return;
    // The release also happens once, so later frames do not undo what other code does to the
    // fallen body.
    letGo_ = true;
    if (Animator* a = animator_.get()) a->SetEnabled(false);
    if (InGameController* mission = InGameController::Instance())
        if (GameObject* player = mission->Player.get())
            if (player->activeInHierarchy())
                if (Collider* capsule = player->Find<Collider>())
                    for (const Ref<Collider>& c : colliders_)
                        if (c) Physics::IgnoreCollision(c.get(), capsule);
    for (const Ref<RigidBody>& b : bodies_)
        if (RigidBody* body = b.get()) {
            body->isKinematic = false;
            body->useGravity = true;
        }
}

void MachineGunEnemyHealth::ReplacementDeath() {
    PlayDieSound();
    if (deadReplacement) {
        std::vector<KitArrow*> arrows;
        gameObject().FindAllInChildren<KitArrow>(arrows);
        // Arrows stuck in the gunner are let go first, since his object is destroyed at the end of
        // this method.
        for (KitArrow* arrow : arrows) arrow->Release();
        const Transform& t = transform();
        if (GameObject* body = Spawn(deadReplacement, t.position(), t.rotation())) {
            std::vector<RigidBody*> parts;
            body->FindAllInChildren<RigidBody>(parts);
            const Vec3 below = attackerPos2 - Vec3(0, 2.5f, 0);
            for (RigidBody* part : parts) {
                // A blast pushes all the parts from below. A bullet pushes only the part named
                // "Chest", straight away from the attacker with an impulse of 10; a body without
                // that name falls with no push.
                if (explosionCheck)
                    part->AddForce(math::Normalized(t.position() - below) * Random::Range(4.5f, 7.5f), ForceMode::Impulse);
                else if (part->gameObject().name == "Chest")
                    part->AddForce(math::Normalized(t.position() - attackerPos2) * 10.0f, ForceMode::Impulse);
            }
            // This is the replacement's own remover, not remover_, which belongs to the object
            // about to be destroyed.
            SetUpBodyRemover(body->FindInChildren<CorpseRemover>());
        }
    }
    GameObject* gone = &gameObject();
    if (notParent && transform().parent()) gone = &transform().parent()->gameObject();
    Destroy(gone);
}

// ------------------------------------------------------------------ body parts

void MachineGunEnemyLocationDamage::OnEnabled() {
    if (!thisRigidBody) thisRigidBody = gameObject().Find<RigidBody>();
    // The health component may sit anywhere above the part; one set in content is used as it is.
    if (!machineGunEnemyHealth) machineGunEnemyHealth = gameObject().FindInParents<MachineGunEnemyHealth>();
}

void MachineGunEnemyLocationDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker,
                                                bool isPlayer, bool isExplosion) {
    MachineGunEnemyHealth* health = machineGunEnemyHealth.get();
    if (!health) {
        LogError("MachineGunEnemyLocationDamage \"" + gameObject().name +
                 "\": a body part was hit without a reference to its main health component; set "
                 "machineGunEnemyHealth on the part");
        return;
    }
    // The part's multiplier counts for the player's hits only: with multiplier 2, a hit of 25
    // costs 50 from the player and 25 from others.
    const float dealt = isPlayer ? damageMultiplier * damage : damage;
    // The part's rigid body goes along so that the killing shot can push the limb it struck.
    health->ApplyDamage(dealt, attackDir, attackerPos, attacker, isPlayer, isExplosion, thisRigidBody.get(), damageForce);
}

// A dead nest's body lying against a living one's does not keep bumping it.
void MachineGunEnemyLocationDamage::OnCollisionEnter(const Collision& collision) {
    MachineGunEnemyHealth* mine = machineGunEnemyHealth.get();
    GameObject* other = collision.gameObject.get();
    if (!mine || !mine->enabled() || !other) return;
    auto* theirs = other->FindInParents<MachineGunEnemyHealth>();
    // Parts of the same gunner touching each other are left alone.
    if (!theirs || theirs == mine) return;
    MachineGunEnemyController* controller = theirs->machineGunEnemyController.get();
    // Die disables the controller, and that is the sign used here for a dead nest. Only this pair
    // of colliders is ignored; other parts are dealt with as they touch.
    if (controller && !controller->enabled())
        Physics::IgnoreCollision(collision.collider.get(), collision.thisCollider.get());
}

}  // namespace sortie
