#pragma once
// Companions a soldier may carry next to its hub. Each works only through
// the hub's events and shared fields and switches itself off when the hub's
// EventEnemyDie fires:
//   Enemy_Detection              looks for the player now and then and sets or
//                                loses the hub's navigation target;
//   Enemy_NavPursue              drives the agent toward that target;
//   Enemy_NavWander              picks random reachable points while there is none;
//   Enemy_NavDestinationReached  notices arrival;
//   Enemy_TakeDamage             on a body part: scales a hit into a deduction.
// The four timed ones check when the game time has passed their next check
// time, at intervals drawn at random when they are enabled, so many
// soldiers spread their work over different frames.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Enemy_Master;
class NavMeshAgent;

// Shared by the timed companions.
class EnemyTimedCompanion : public Component {
public:
    float checkRate = 1;
    double nextCheck = 0;
    Ref<Enemy_Master> enemyMaster;

    void DisableThis() { SetEnabled(false); }
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

protected:
    virtual void DrawCheckRate() = 0;
    virtual void Check() = 0;

private:
    bool subscribed_ = false;
};

class Enemy_Detection : public EnemyTimedCompanion {
    SORTIE_TYPE(Enemy_Detection)
public:
    Ref<GameObject> head;
    int playerLayer = 1 << 8;
    int sightLayer = 1 | (1 << 8);
    float detectionRadius = 80;

    bool CanPotentialTargetBeSeen(GameObject& target);

protected:
    void DrawCheckRate() override;
    void Check() override;
};

class Enemy_NavPursue : public EnemyTimedCompanion {
    SORTIE_TYPE(Enemy_NavPursue)
public:
    Ref<NavMeshAgent> agent;
    void DisableAgentAndThis();

    void OnEnabled() override;

protected:
    void DrawCheckRate() override;
    void Check() override;
};

class Enemy_NavWander : public EnemyTimedCompanion {
    SORTIE_TYPE(Enemy_NavWander)
public:
    float wanderRange = 15;
    Ref<NavMeshAgent> agent;
    Vec3 wanderTarget{0};

    void OnEnabled() override;

protected:
    void DrawCheckRate() override;
    void Check() override;
};

class Enemy_NavDestinationReached : public EnemyTimedCompanion {
    SORTIE_TYPE(Enemy_NavDestinationReached)
public:
    Ref<NavMeshAgent> agent;

    void OnEnabled() override;

protected:
    void DrawCheckRate() override;
    void Check() override;
};

class Enemy_TakeDamage : public Component {
    SORTIE_TYPE(Enemy_TakeDamage)
public:
    bool shouldRemoveCollider = false;
    int damageMultipler = 1;
    Ref<Enemy_Master> enemyMaster;

    void ProcessDamage(int damage);
    void RemoveThis();

    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool subscribed_ = false;
};

}  // namespace sortie
