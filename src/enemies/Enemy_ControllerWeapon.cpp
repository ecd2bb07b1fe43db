// Enemy_Controller, weapon: the firing loop, one shot, turning toward the
// target; and the controller's set-up.
#include <cmath>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "enemies/EnemyRocketLauncher.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/kits/tactical/EnemyBullet.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace sortie {

namespace {
constexpr float kTurnRate = 10;  // the slerp factor per second toward the target
}  // namespace

// ------------------------------------------------------------------ set-up

void Enemy_Controller::OnEnabled() {
    agent = gameObject().Find<NavMeshAgent>();
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/false);
    if (!Target) Target = Engine::Current().FindWithTag("Player");
}

void Enemy_Controller::OnFirstFrame() {
    totalClip = fireClip;
    if (onStart) StartMove();
    if (enemyState == EnemyState::Walking) ChangeSpeed(WalkSpeed);
    else if (enemyState == EnemyState::Running) ChangeSpeed(RunningSpeed);
}

void Enemy_Controller::OnFrame() {
    if (loopType != LoopType::AI) return;
    FiringLoop(Time::deltaTime());
}

// ------------------------------------------------------------------ the firing loop

void Enemy_Controller::ShowMuzzleFlash(bool on) {
    Renderer* r = muzzleRenderer_.get();
    if (!r)
        if (GameObject* muzzle = BulletMuzzle.get()) {
            r = muzzle->Find<Renderer>();
            muzzleRenderer_ = r;
        }
    if (r && r->enabled() != on) r->SetEnabled(on);
}

void Enemy_Controller::FiringLoop(float dt) {
    Enemy_Master* hub = enemyMaster.get();
    if (!isRocketLauncher) {
        if (ReloadAnim) {
            ShowMuzzleFlash(false);
            if (hub) hub->CallEventEnemyFire(false);
            reloadTime += dt;
            if (reloadTime > ReloadDelay) {
                reloadTime = 0;
                ReloadAnim = false;
            }
        } else if (isFiring) {
            TimeToFire += dt;
            if (TimeToFire > FireRate) {
                TimeToFire = 0;
                StartFiring();
                ShowMuzzleFlash(true);
                if (CanReload && --fireClip <= 0) {
                    ReloadAnim = true;
                    fireClip = totalClip;
                    if (hub) hub->CallEventEnemyReload();
                }
            } else {
                ShowMuzzleFlash(false);
            }
        } else if (hub) {
            hub->CallEventEnemyFire(false);
        }
    }
    if (!isFiring && !RocketLauncher) ShowMuzzleFlash(false);
    switch (enemyState) {
        case EnemyState::Shooting: RotateTowardTarget(); break;
        case EnemyState::Running:
            if (hub) hub->CallEventEnemyWalking();
            break;
        case EnemyState::Walking:
            if (onStartFiring) RotateTowardTarget();
            if (hub) hub->CallEventEnemyWalking();
            break;
        default: break;
    }
}

// Where on the target a shot is aimed: the middle of its body when it has
// one to hit (the player's object stands at its feet), else its position.
Vec3 Enemy_Controller::AimPoint() const {
    GameObject* target = Target.get();
    if (!target) return Vec3(0);
    std::vector<Collider*> colliders;
    target->FindAllInChildren<Collider>(colliders);
    for (Collider* c : colliders)
        if (!c->isTrigger && c->isInWorld()) return c->bounds().center();
    return target->transform().position();
}

void Enemy_Controller::StartFiring() {
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyFire(true);
    GameObject* spawn = bulletSpawn.get();
    if (!spawn || !Target) return;
    // The muzzle rides on the gun bone: a pose the animator skipped is put
    // on first, so the round leaves from where it would at full detail.
    if (Animator* a = gameObject().Find<Animator>()) a->CatchUpPose();
    const Vec3 from = spawn->transform().position();
    const Quat straight = math::LookRotation(math::Normalized(AimPoint() - from));
    const float pitch = Random::Range(-inaccuracy, inaccuracy);
    const float yaw = Random::Range(-inaccuracy, inaccuracy);
    fireRotation = straight * math::Euler(Vec3(pitch, yaw, 0));
    if (!bulletObject) return;
    GameObject* bullet = Spawn(bulletObject, from, fireRotation);
    // The soldier's own body does not stop its bullets.
    if (auto* b = bullet ? bullet->Find<EnemyBullet>() : nullptr) b->shooter = &gameObject();
}

void Enemy_Controller::FireRocket() {
    Component* launcher = RocketLauncher.get();
    if (auto* rockets = dynamic_cast<EnemyRocketLauncher*>(launcher)) {
        rockets->Shoot();
        return;
    }
    // No launcher yet: the rifle's round goes instead, so the shot still comes.
    StartFiring();
}

void Enemy_Controller::RotateTowardTarget() {
    GameObject* target = Target.get();
    if (!target) return;
    Transform& t = transform();
    const Vec3 to = target->transform().position() - t.position();
    if (isRocketLauncher) {
        if (glm::length(to) > 1e-4f) t.SetRotation(math::LookRotation(math::Normalized(to)));
        return;
    }
    const Vec3 flat(to.x, 0, to.z);
    if (glm::length(flat) < 1e-4f) return;
    const Quat wanted = math::LookRotation(math::Normalized(flat));
    t.SetRotation(glm::slerp(t.rotation(), wanted, std::min(1.0f, kTurnRate * Time::deltaTime())));
}

}  // namespace sortie
