#pragma once
// A soldier's event hub, on its root object. The soldier's components never
// call each other's behaviour: the controller raises events here, the
// animation driver and the damage-side components subscribe (each when it
// is enabled, and away again when it is disabled). The hub also keeps the
// three pieces of state they share.
#include <string>

#include "enemies/EnemyEvent.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Enemy_Master : public Component {
    SORTIE_TYPE(Enemy_Master)
public:
    using GeneralEventHandler = EnemyEvent<>::Handler;
    using FireEventHandler = EnemyEvent<bool>::Handler;
    using HealthEventHandler = EnemyEvent<float>::Handler;
    using CrouchingEventHandler = EnemyEvent<bool>::Handler;
    using HitEventHandler = EnemyEvent<const std::string&>::Handler;
    using NavTargetEventHandler = EnemyEvent<GameObject*>::Handler;

    // The current navigation target: set by CallEventEnemySetNavTarget,
    // cleared by CallEventEnemyLostTarget.
    Ref<GameObject> myTarget;
    // Travelling to its target (the attack component clears it on attacking).
    bool isOnRoute = false;
    // Navigation is paused after an impact (Enemy_NavPause).
    bool isNavPaused = false;

    EnemyEvent<> EventEnemyDie;
    EnemyEvent<> EventEnemyIdle;
    EnemyEvent<bool> EventEnemyFire;
    EnemyEvent<> EventEnemyReload;
    EnemyEvent<> EventEnemyRocketLauncher;
    EnemyEvent<> EventEnemyEngage;
    EnemyEvent<> EventSetDisengage;
    EnemyEvent<> EventEnemyWalking;
    EnemyEvent<> EventEnemyRunning;
    EnemyEvent<> EventEnemyReachedNavTarget;
    EnemyEvent<> EventEnemyAttack;
    EnemyEvent<> EventEnemyLostTarget;
    EnemyEvent<float> EventEnemyDeductHealth;
    EnemyEvent<bool> EventEnemyCrouching;
    EnemyEvent<const std::string&> EventEnemyHit;
    EnemyEvent<GameObject*> EventEnemySetNavTarget;

    void CallEventEnemyDie() { EventEnemyDie.Raise(); }
    void CallEventEnemyIdle() { EventEnemyIdle.Raise(); }
    void CallEventEnemyFire(bool isFire) { EventEnemyFire.Raise(isFire); }
    void CallEventEnemyReload() { EventEnemyReload.Raise(); }
    void CallEventEnemyRocketLauncher() { EventEnemyRocketLauncher.Raise(); }
    void CallEventEnemyEngage() { EventEnemyEngage.Raise(); }
    void CallEventSetDisengage() { EventSetDisengage.Raise(); }
    void CallEventEnemyWalking() { EventEnemyWalking.Raise(); }
    void CallEventEnemyRunning() { EventEnemyRunning.Raise(); }
    void CallEventEnemyReachedNavTarget() { EventEnemyReachedNavTarget.Raise(); }
    void CallEventEnemyAttack() { EventEnemyAttack.Raise(); }
    void CallEventEnemyLostTarget();
    void CallEventEnemyDeductHealth(float health) { EventEnemyDeductHealth.Raise(health); }
    void CallEventEnemyCrouching(bool crouching) { EventEnemyCrouching.Raise(crouching); }
    void CallEventEnemyHit(std::string Hit) { EventEnemyHit.Raise(Hit); }
    void CallEventEnemySetNavTarget(GameObject* targTransform);
};

// The hub a soldier's component subscribes to: on its own object, or, for
// body parts, on the nearest object above them that has one (the soldier's
// root). A missing hub is a content error,
// logged once per component with the object's name; the caller then skips
// its subscription.
Enemy_Master* FindEnemyMaster(Component& subscriber, bool onRoot);

}  // namespace sortie
