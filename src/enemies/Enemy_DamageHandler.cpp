/*
 * Turns blows to a soldier's body into health loss, navigation pauses and a limp fall. A hit on a
 * body part goes straight to Enemy_Health, while a heavy body entering the impact trigger raises
 * an event on the soldier's Enemy_Master, to which Enemy_NavPause answers. The three components
 * that use the hub subscribe in OnEnabled and leave in OnDisabled, and subscribed_ keeps the two
 * calls paired. EventEnemyDie ends their work: the impact field goes off, a pending resume is
 * cancelled and the ragdoll parts are handed to physics.
 */
#include "enemies/Enemy_DamageHandler.h"

#include <glm/geometric.hpp>

#include "enemies/Enemy_Health.h"
#include "enemies/Enemy_Master.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

// Content that calls "ApplyDamage" by name reaches ApplyDamageAmount, which takes one number and
// fills in the rest, not the six-argument override.
SORTIE_REGISTER(Enemy_DamageHandler) {
    t.field("damageMultiplier", &Enemy_DamageHandler::damageMultiplier)
        .field("EnemyHealth", &Enemy_DamageHandler::EnemyHealth)
        .field("Hits", &Enemy_DamageHandler::Hits)
        .field("damageForce", &Enemy_DamageHandler::damageForce)
        .method("ApplyDamage", &Enemy_DamageHandler::ApplyDamageAmount);
}

SORTIE_REGISTER(Enemy_CollisionField) {
    t.field("massRequirement", &Enemy_CollisionField::massRequirement)
        .field("damageFactor", &Enemy_CollisionField::damageFactor)
        .field("speedRequirement", &Enemy_CollisionField::speedRequirement)
        .method("DisableThis", &Enemy_CollisionField::DisableThis);
}

SORTIE_REGISTER(Enemy_NavPause) {
    t.field("pauseTime", &Enemy_NavPause::pauseTime).method("DisableThis", &Enemy_NavPause::DisableThis);
}

SORTIE_REGISTER(Enemy_RagdollActivation) { t.method("ActivateRagdoll", &Enemy_RagdollActivation::ActivateRagdoll); }

SORTIE_REGISTER(EnemyChar) {}

// ------------------------------------------------------------------ body parts

void Enemy_DamageHandler::OnCreated() {
    // The header gives three names by default, so the list is empty here only if content cleared
    // it.
    if (Hits.empty()) {
        LogError("Enemy_DamageHandler on \"" + gameObject().name + "\": no hit reactions in Hits (using \"Hit1\")");
        Hits = {"Hit1"};
    }
}

void Enemy_DamageHandler::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker,
                                      bool /*isPlayer*/, bool /*isExplosion*/) {
    Enemy_Health* health = EnemyHealth.get();
    if (!health) {
        // A part not linked to its soldier's health: said once, the hit is lost.
        if (!warned_)
            LogError("Enemy_DamageHandler on \"" + gameObject().name + "\": EnemyHealth is not set, the hit is ignored");
        warned_ = true;
        return;
    }
    // Hits is public and may have been emptied since OnCreated; an empty list would leave nothing
    // to index below.
    if (Hits.empty()) Hits = {"Hit1"};
    // This relies on the integer Range leaving out its upper bound: with three names the index has
    // to be 0, 1 or 2.
    Hit = Hits[static_cast<size_t>(Random::Range(0, static_cast<int>(Hits.size())))];
    // A part with multiplier 2 hit for 10 takes 20 off the soldier. Enemy_Health does not read the
    // arguments after attackDir and attackerPos, so fixed values are passed for them.
    health->ApplyDamage(damageMultiplier * damage, Hit, attackDir, attackerPos, attacker, false, false, nullptr, 0);
}

// ------------------------------------------------------------------ impact field

void Enemy_CollisionField::OnEnabled() {
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/true);
    // Without the flag a second enable would add the handler twice.
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&Enemy_CollisionField::DisableThis>(this);
        subscribed_ = true;
    }
}

void Enemy_CollisionField::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_)
        hub->EventEnemyDie -= EnemyHandler<&Enemy_CollisionField::DisableThis>(this);
    // Cleared even when the hub has gone, so that the next enable can subscribe again.
    subscribed_ = false;
}

// Switches off the whole object, not just this component.
void Enemy_CollisionField::DisableThis() { gameObject().SetActive(false); }

void Enemy_CollisionField::OnTriggerEnter(Collider& other) {
    RigidBody* body = other.attachedRigidbody();
    // Colliders without a rigid body, such as plain scenery, are ignored; a mass equal to
    // massRequirement counts.
    if (!body || body->mass < massRequirement) return;
    rigidBodyStrikingMe = body;
    // With factor 0.1, a body of mass 80 at speed 6 gives 48. The cast drops the fraction, so a
    // slow strike can come to 0 and the event is still raised.
    damageToApply = static_cast<int>(damageFactor * body->mass * glm::length(body->velocity()));
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyDeductHealth(static_cast<float>(damageToApply));
}

// ------------------------------------------------------------------ navigation pause

void Enemy_NavPause::OnEnabled() {
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/false);
    agent = gameObject().Find<NavMeshAgent>();
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&Enemy_NavPause::DisableThis>(this);
        hub->EventEnemyDeductHealth += EnemyHandler<&Enemy_NavPause::PauseMavMeshAgent>(this);
        subscribed_ = true;
    }
}

void Enemy_NavPause::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_) {
        hub->EventEnemyDie -= EnemyHandler<&Enemy_NavPause::DisableThis>(this);
        hub->EventEnemyDeductHealth -= EnemyHandler<&Enemy_NavPause::PauseMavMeshAgent>(this);
    }
    subscribed_ = false;
}

void Enemy_NavPause::PauseMavMeshAgent(float /*dummy*/) {
    NavMeshAgent* a = agent.get();
    // Leaves before the flag is set, so a soldier without a working agent is not marked as paused.
    if (!a || !a->enabled()) return;
    a->ResetPath();
    if (Enemy_Master* hub = enemyMaster.get()) hub->isNavPaused = true;
    StartRoutine("NavPause", ResumeAfterPause());
}

// Lifts the flag after pauseTime seconds. It does not restore the path dropped by ResetPath; a new
// one has to be set elsewhere.
Routine Enemy_NavPause::ResumeAfterPause() {
    co_await WaitSeconds(pauseTime);
    if (Enemy_Master* hub = enemyMaster.get()) hub->isNavPaused = false;
}

void Enemy_NavPause::DisableThis() { StopAllRoutines(); }

// ------------------------------------------------------------------ ragdoll parts

void Enemy_RagdollActivation::OnEnabled() {
    enemyMaster = FindEnemyMaster(*this, /*onRoot=*/true);
    myCollider = gameObject().Find<Collider>();
    myRigidbody = gameObject().Find<RigidBody>();
    if (Enemy_Master* hub = enemyMaster.get(); hub && !subscribed_) {
        hub->EventEnemyDie += EnemyHandler<&Enemy_RagdollActivation::ActivateRagdoll>(this);
        subscribed_ = true;
    }
}

void Enemy_RagdollActivation::OnDisabled() {
    if (Enemy_Master* hub = enemyMaster.get(); hub && subscribed_)
        hub->EventEnemyDie -= EnemyHandler<&Enemy_RagdollActivation::ActivateRagdoll>(this);
    subscribed_ = false;
}

void Enemy_RagdollActivation::ActivateRagdoll() {
    if (RigidBody* b = myRigidbody.get()) {
        // A kinematic body ignores gravity and forces, so both settings have to change before the
        // part can fall.
        b->isKinematic = false;
        b->useGravity = true;
    }
    if (Collider* c = myCollider.get()) {
        // As a trigger the part would sink through the ground; it has to be solid and enabled to
        // come to rest on it.
        c->isTrigger = false;
        c->SetEnabled(true);
    }
}

}  // namespace sortie
