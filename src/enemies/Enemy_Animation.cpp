#include "enemies/Enemy_Animation.h"

#include <glm/geometric.hpp>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/kits/waypoints/SplineMover.h"
#include "platform/navigation/NavMeshAgent.h"

namespace sortie {

SORTIE_REGISTER(Enemy_Animation) {
    t.field("sprinting", &Enemy_Animation::sprinting)
        .field("farPoseInterval", &Enemy_Animation::farPoseInterval)
        .method("StartSprinting", &Enemy_Animation::StartSprinting)
        .method("StopSprinting", &Enemy_Animation::StopSprinting);
}

namespace {
constexpr const char* kCrouching = "Crouching";
constexpr const char* kEngaging = "Engaging";
constexpr const char* kForwards = "Forwards";
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kFire = "Fire";
constexpr const char* kReloading = "Reloading";
constexpr const char* kRocketFire = "RocketFire";
constexpr const char* kHitWhileCrouch = "hitWhileCrouch";
constexpr const char* kSprinting = "Sprinting";
}  // namespace

void Enemy_Animation::OnCreated() {
    myAIBodyTransform = &gameObject();
    SetHashes();
    sMove = gameObject().Find<SplineMover>();
    if (!sMove) nAgent = gameObject().Find<NavMeshAgent>();
}

// The parameter names are fixed strings; there is nothing to prepare but the flag.
void Enemy_Animation::SetHashes() { setHashes = true; }

void Enemy_Animation::OnEnabled() {
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/false);
    myAnimator = gameObject().FindInChildren<Animator>();
    controller = gameObject().Find<Enemy_Controller>();
    Subscribe(true);
}

void Enemy_Animation::OnFrame() { ChoosePoseDetail(); }

// A soldier far from the player that has not been alerted and is not
// fighting is posed every few frames: its decisions, its animation states
// and events, and its shots (the bones are brought up to date before one
// leaves the muzzle) are those of full detail. What lags by up to three
// frames of limb swing is where its parts stand for a hit taken from more
// than 28 metres away, while it still walks its patrol unaware: a shot at
// the body still finds the body, the limbs' sway being a few centimetres
// at most between poses. Near the player, alerted, or fighting, every frame.
void Enemy_Animation::ChoosePoseDetail() {
    Animator* a = myAnimator.get();
    if (!a) return;
    NavMeshAgent* agent = nAgent.get();
    const Enemy_Controller* c = controller.get();
    const bool unaware = !engaging_ && (!c || !c->isEnemyAert);
    a->SetPoseInterval(agent && agent->isFar() && unaware ? farPoseInterval : 1);
}

void Enemy_Animation::OnDisabled() { Subscribe(false); }

void Enemy_Animation::Subscribe(bool on) {
    Enemy_Master* hub = enemyMaster.get();
    if (!hub || on == subscribed_) return;
    subscribed_ = on;
    auto wire = [on](auto& event, auto handler) {
        if (on) event += handler;
        else event -= handler;
    };
    wire(hub->EventEnemyDie, EnemyHandler<&Enemy_Animation::DisableAnimator>(this));
    wire(hub->EventEnemyWalking, EnemyHandler<&Enemy_Animation::SetAnimationToWalk>(this));
    wire(hub->EventEnemyRunning, EnemyHandler<&Enemy_Animation::SetAnimationToRun>(this));
    wire(hub->EventEnemyReachedNavTarget, EnemyHandler<&Enemy_Animation::SetAnimationToIdle>(this));
    wire(hub->EventEnemyIdle, EnemyHandler<&Enemy_Animation::SetAnimationToIdle>(this));
    wire(hub->EventEnemyFire, EnemyHandler<&Enemy_Animation::PlayFiringAnimation>(this));
    wire(hub->EventEnemyRocketLauncher, EnemyHandler<&Enemy_Animation::PlayRocketLauncherAmination>(this));
    wire(hub->EventEnemyCrouching, EnemyHandler<&Enemy_Animation::SetAnimationCrouching>(this));
    wire(hub->EventEnemyEngage, EnemyHandler<&Enemy_Animation::SetEngaging>(this));
    wire(hub->EventSetDisengage, EnemyHandler<&Enemy_Animation::SetDisengage>(this));
    wire(hub->EventEnemyAttack, EnemyHandler<&Enemy_Animation::SetAnimationToAttack>(this));
    wire(hub->EventEnemyDeductHealth, EnemyHandler<&Enemy_Animation::SetAnimationToStruck>(this));
    wire(hub->EventEnemyHit, EnemyHandler<&Enemy_Animation::HitAnimation>(this));
    wire(hub->EventEnemyReload, EnemyHandler<&Enemy_Animation::PlayReloadAnimation>(this));
}

void Enemy_Animation::SetAnimationToWalk() {
    Animator* a = myAnimator.get();
    if (!a) return;
    a->SetBool(kCrouching, false);
    NavMeshAgent* agent = nAgent.get();
    a->SetFloat(kForwards, agent ? glm::length(agent->velocity()) : 0.0f);
}

void Enemy_Animation::SetAnimationToIdle() {
    if (Animator* a = myAnimator.get()) {
        a->SetFloat(kForwards, 0);
        a->SetFloat(kHorizontal, 0);
    }
}

void Enemy_Animation::SetAnimationCrouching(bool crouching) {
    if (Animator* a = myAnimator.get()) a->SetBool(kCrouching, crouching);
}

void Enemy_Animation::SetEngaging() {
    if (!setHashes) SetHashes();
    engaging_ = true;
    if (Animator* a = myAnimator.get()) a->SetBool(kEngaging, true);
}

void Enemy_Animation::SetDisengage() {
    Animator* a = myAnimator.get();
    engaging_ = false;
    if (!a) return;
    if (!setHashes) SetHashes();
    a->SetBool(kEngaging, false);
}

// The trigger is set whatever the argument: the controller decides what a
// "not firing" frame looks like.
void Enemy_Animation::PlayFiringAnimation(bool /*isFire*/) {
    if (Animator* a = myAnimator.get()) a->SetTrigger(kFire);
}

void Enemy_Animation::PlayReloadAnimation() {
    if (Animator* a = myAnimator.get()) a->SetTrigger(kReloading);
}

void Enemy_Animation::PlayRocketLauncherAmination() {
    if (Animator* a = myAnimator.get()) a->SetTrigger(kRocketFire);
}

void Enemy_Animation::HitAnimation(const std::string& hit) {
    Animator* a = myAnimator.get();
    if (!a) return;
    if (a->GetBool(kCrouching)) a->SetTrigger(kHitWhileCrouch);
    else a->SetTrigger(hit);
}

void Enemy_Animation::SetSprinting(bool on) {
    sprinting = on;
    Animator* a = myAnimator.get();
    if (!a) return;
    for (const AnimatorParameterValue& p : a->parameters())
        if (p.name == kSprinting && p.kind == AnimatorParameterKind::Bool) a->SetBool(kSprinting, on);
}

}  // namespace sortie
