#pragma once
// The damage side of a soldier's body:
//   Enemy_DamageHandler      on each body-part collider (layer 22): the entry
//                            point for a hit on that part, scaled by the part
//                            and given a hit reaction;
//   Enemy_CollisionField     on a trigger child: a heavy body striking the
//                            soldier raises EventEnemyDeductHealth;
//   Enemy_NavPause           on the root: navigation pauses after such a strike;
//   Enemy_RagdollActivation  on ragdoll parts: the part goes limp on EventEnemyDie;
//   EnemyChar                a marker with no behaviour.
#include <string>
#include <vector>

#include "mission/MissionSoldiers.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Collider;
class Enemy_Health;
class Enemy_Master;
class NavMeshAgent;
class RigidBody;

class Enemy_DamageHandler : public Component, public MissionBodyPart {
    SORTIE_TYPE(Enemy_DamageHandler)
public:
    float damageMultiplier = 1;
    Ref<Enemy_Health> EnemyHealth;
    std::vector<std::string> Hits{"Hit1", "Hit2", "Hit3"};
    std::string Hit;
    float damageForce = 2.75f;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                     bool isExplosion) override;
    float DamageMultiplier() const override { return damageMultiplier; }
    // Content named in a damage message: a plain amount from nowhere in particular.
    void ApplyDamageAmount(float damage) { ApplyDamage(damage, Vec3(0), Vec3(0), nullptr, false, false); }

    void OnCreated() override;

private:
    bool warned_ = false;
};

class Enemy_CollisionField : public Component {
    SORTIE_TYPE(Enemy_CollisionField)
public:
    float massRequirement = 50;
    float damageFactor = 0.1f;
    float speedRequirement = 5;  // kept for content; a strike of any speed counts
    int damageToApply = 0;
    Ref<RigidBody> rigidBodyStrikingMe;
    Ref<Enemy_Master> enemyMaster;

    void DisableThis();
    void OnEnabled() override;
    void OnDisabled() override;
    void OnTriggerEnter(Collider& other) override;

private:
    bool subscribed_ = false;
};

class Enemy_NavPause : public Component {
    SORTIE_TYPE(Enemy_NavPause)
public:
    float pauseTime = 1;
    Ref<Enemy_Master> enemyMaster;
    Ref<NavMeshAgent> agent;

    void PauseMavMeshAgent(float dummy);
    void DisableThis();
    void OnEnabled() override;
    void OnDisabled() override;

private:
    Routine ResumeAfterPause();
    bool subscribed_ = false;
};

class Enemy_RagdollActivation : public Component {
    SORTIE_TYPE(Enemy_RagdollActivation)
public:
    Ref<Enemy_Master> enemyMaster;
    Ref<Collider> myCollider;
    Ref<RigidBody> myRigidbody;

    void ActivateRagdoll();
    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool subscribed_ = false;
};

class EnemyChar : public Component {
    SORTIE_TYPE(EnemyChar)
};

}  // namespace sortie
