/*
 * Lets a soldier sense, chase, wander, arrive and take damage through small components that share
 * one hub. Detection raises the hub's target events; pursuit and wandering read the hub's target
 * and pause flag and steer the same agent. The hub's isOnRoute flag links them: pursuit and
 * wandering set it, arrival clears it, and wandering waits for it to be clear. The timed
 * components get their subscription and their clock from EnemyTimedCompanion and supply only an
 * interval and a Check.
 */
#include "enemies/Enemy_Companions.h"

#include "enemies/Enemy_Master.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

SORTIE_REGISTER(Enemy_Detection) {
    t.field("head", &Enemy_Detection::head)
        .field("playerLayer", &Enemy_Detection::playerLayer)
        .field("sightLayer", &Enemy_Detection::sightLayer)
        .field("detectionRadius", &Enemy_Detection::detectionRadius)
        .method("DisableThis", &Enemy_Detection::DisableThis);
}
// The registered name DisableThis leads here to the variant that also switches off the agent, so a
// call by name stops the movement as well.
SORTIE_REGISTER(Enemy_NavPursue) { t.method("DisableThis", &Enemy_NavPursue::DisableAgentAndThis); }
SORTIE_REGISTER(Enemy_NavWander) { t.method("DisableThis", &Enemy_NavWander::DisableThis); }
SORTIE_REGISTER(Enemy_NavDestinationReached) { t.method("DisableThis", &Enemy_NavDestinationReached::DisableThis); }
SORTIE_REGISTER(Enemy_TakeDamage) {
    t.field("shouldRemoveCollider", &Enemy_TakeDamage::shouldRemoveCollider)
        .field("damageMultipler", &Enemy_TakeDamage::damageMultipler)
        .method("ProcessDamage", &Enemy_TakeDamage::ProcessDamage)
        .method("RemoveThis", &Enemy_TakeDamage::RemoveThis);
}

namespace {
constexpr const char* kPlayerTag = "Player";
constexpr float kWanderSample = 1;
}  // namespace

// ------------------------------------------------------------------ timing

void EnemyTimedCompanion::OnEnabled() {
    DrawCheckRate();
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/false);
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&EnemyTimedCompanion::DisableThis>(this);
        subscribed_ = true;
    }
}

void EnemyTimedCompanion::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_)
        hub->EventEnemyDie -= EnemyHandler<&EnemyTimedCompanion::DisableThis>(this);
    subscribed_ = false;
}

void EnemyTimedCompanion::OnFrame() {
    if (Time::time() <= nextCheck) return;
    // Counted from the present time, not from the missed due time, so a long frame is followed by
    // one check and not by a burst of them.
    nextCheck = Time::time() + checkRate;
    // Check runs only with a live hub, which is why the overrides can dereference enemyMaster
    // without testing it.
    if (enemyMaster) Check();
}

// ------------------------------------------------------------------ sight

void Enemy_Detection::DrawCheckRate() { checkRate = Random::Range(0.8f, 1.2f); }

void Enemy_Detection::Check() {
    const std::vector<Collider*> found =
        Physics::OverlapSphere(transform().position(), detectionRadius, static_cast<LayerMask>(playerLayer));
    if (found.empty()) {
        enemyMaster->CallEventEnemyLostTarget();
        return;
    }
    // Testing a candidate raises hub events whose handlers may destroy objects, so the candidates
    // are held as Refs and looked up again before use.
    std::vector<Ref<GameObject>> candidates;
    for (Collider* c : found)
        if (c->gameObject().HasTag(kPlayerTag)) candidates.emplace_back(&c->gameObject());
    // Stops at the first visible candidate. If one is hidden and the next is visible, the hub
    // hears a lost target first and then the new one, so the visible one prevails.
    for (const Ref<GameObject>& candidate : candidates)
        if (GameObject* o = candidate.get(); o && CanPotentialTargetBeSeen(*o)) return;
}

bool Enemy_Detection::CanPotentialTargetBeSeen(GameObject& target) {
    const GameObject* eye = head ? head.get() : &gameObject();
    Enemy_Master* hub = enemyMaster.get();
    auto hit = Physics::Linecast(eye->transform().position(), target.transform().position(),
                                 static_cast<LayerMask>(sightLayer));
    // Seen means that the line's hit is the target object itself. A line that hits nothing counts
    // as unseen, so sightLayer must contain the target's layer besides those of the obstacles; the
    // default has bits 0 and 8.
    if (hit && hit->gameObject.get() == &target) {
        if (hub) hub->CallEventEnemySetNavTarget(&target);
        return true;
    }
    if (hub) hub->CallEventEnemyLostTarget();
    return false;
}

// ------------------------------------------------------------------ pursuit

void Enemy_NavPursue::OnEnabled() {
    agent = gameObject().Find<NavMeshAgent>();
    EnemyTimedCompanion::OnEnabled();
}

void Enemy_NavPursue::DrawCheckRate() { checkRate = Random::Range(0.1f, 0.2f); }

void Enemy_NavPursue::DisableAgentAndThis() {
    if (NavMeshAgent* a = agent.get()) a->SetEnabled(false);
    SetEnabled(false);
}

void Enemy_NavPursue::Check() {
    Enemy_Master& hub = *enemyMaster;
    NavMeshAgent* a = agent.get();
    GameObject* target = hub.myTarget.get();
    if (!target || !a || hub.isNavPaused) return;
    // Set again at each check, every 0.1 to 0.2 seconds, so the agent follows a moving target.
    a->SetDestination(target->transform().position());
    // Within the stopping distance the soldier is not put back on a route, which leaves
    // Enemy_NavDestinationReached free to report the arrival.
    if (a->remainingDistance() > a->stoppingDistance) {
        hub.CallEventEnemyRunning();
        hub.isOnRoute = true;
    }
}

// ------------------------------------------------------------------ wandering

void Enemy_NavWander::OnEnabled() {
    agent = gameObject().Find<NavMeshAgent>();
    EnemyTimedCompanion::OnEnabled();
}

void Enemy_NavWander::DrawCheckRate() { checkRate = Random::Range(0.3f, 0.4f); }

void Enemy_NavWander::Check() {
    Enemy_Master& hub = *enemyMaster;
    NavMeshAgent* a = agent.get();
    // A target, a route under way or a navigation pause each takes precedence over wandering.
    if (hub.myTarget || hub.isOnRoute || hub.isNavPaused || !a) return;
    const Vec3 wish = transform().position() + Random::InsideUnitSphere() * wanderRange;
    auto* nav = Engine::Current().FindService<NavigationWorld>();
    std::optional<Vec3> point = nav ? nav->SamplePosition(wish, kWanderSample) : std::nullopt;
    // Without a usable point nothing has changed yet, so the next check, 0.3 to 0.4 seconds later,
    // simply draws another.
    if (!point) return;
    wanderTarget = *point;
    a->SetDestination(wanderTarget);
    // Set before the event, so handlers already find the soldier on its route, and no new point is
    // drawn until the flag is cleared.
    hub.isOnRoute = true;
    hub.CallEventEnemyWalking();
}

// ------------------------------------------------------------------ arrival

void Enemy_NavDestinationReached::OnEnabled() {
    agent = gameObject().Find<NavMeshAgent>();
    EnemyTimedCompanion::OnEnabled();
}

void Enemy_NavDestinationReached::DrawCheckRate() { checkRate = Random::Range(0.3f, 0.4f); }

void Enemy_NavDestinationReached::Check() {
    Enemy_Master& hub = *enemyMaster;
    NavMeshAgent* a = agent.get();
    if (!hub.isOnRoute || !a) return;
    if (a->remainingDistance() < a->stoppingDistance) {
        // Cleared before the event: a handler that starts a new route at once keeps its flag, and
        // one arrival is reported only once.
        hub.isOnRoute = false;
        hub.CallEventEnemyReachedNavTarget();
    }
}

// ------------------------------------------------------------------ damage intake

void Enemy_TakeDamage::OnEnabled() {
    // A body part sits below the soldier, so the hub is looked for on the root, unlike in the
    // timed companions.
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/true);
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&Enemy_TakeDamage::RemoveThis>(this);
        subscribed_ = true;
    }
}

void Enemy_TakeDamage::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_)
        hub->EventEnemyDie -= EnemyHandler<&Enemy_TakeDamage::RemoveThis>(this);
    subscribed_ = false;
}

void Enemy_TakeDamage::ProcessDamage(int damage) {
    // The product is taken in integers and then converted: damage 10 with multiplier 3 deducts 30.
    // Without a hub the hit has no effect.
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyDeductHealth(static_cast<float>(damage * damageMultipler));
}

// Answers the soldier's death. With shouldRemoveCollider off, the collider and body stay in the
// world and only the damage intake goes. The component destroys itself last, since the steps
// before it still use its game object.
void Enemy_TakeDamage::RemoveThis() {
    if (shouldRemoveCollider) {
        if (Collider* c = gameObject().Find<Collider>()) Engine::Current().Destroy(c);
        if (RigidBody* b = gameObject().Find<RigidBody>()) Engine::Current().Destroy(b);
    }
    Engine::Current().Destroy(this);
}

}  // namespace sortie
