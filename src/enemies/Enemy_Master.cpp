/*
 * Holds the parts of the event hub that do more than pass an event on, and the lookup by which
 * components find their hub. The two navigation-target calls raise their event first and change
 * myTarget afterwards, so handlers still see the previous target there. FindEnemyMaster is called
 * when a component is enabled, and its null result tells the caller not to subscribe.
 */
#include "enemies/Enemy_Master.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

// Content can set the shared state and raise the events by name; the event lists themselves are
// not registered, so subscribing is done in code.
SORTIE_REGISTER(Enemy_Master) {
    t.field("myTarget", &Enemy_Master::myTarget)
        .field("isOnRoute", &Enemy_Master::isOnRoute)
        .field("isNavPaused", &Enemy_Master::isNavPaused)
        .method("CallEventEnemyDie", &Enemy_Master::CallEventEnemyDie)
        .method("CallEventEnemyIdle", &Enemy_Master::CallEventEnemyIdle)
        .method("CallEventEnemyFire", &Enemy_Master::CallEventEnemyFire)
        .method("CallEventEnemyReload", &Enemy_Master::CallEventEnemyReload)
        .method("CallEventEnemyRocketLauncher", &Enemy_Master::CallEventEnemyRocketLauncher)
        .method("CallEventEnemyEngage", &Enemy_Master::CallEventEnemyEngage)
        .method("CallEventSetDisengage", &Enemy_Master::CallEventSetDisengage)
        .method("CallEventEnemyWalking", &Enemy_Master::CallEventEnemyWalking)
        .method("CallEventEnemyRunning", &Enemy_Master::CallEventEnemyRunning)
        .method("CallEventEnemyReachedNavTarget", &Enemy_Master::CallEventEnemyReachedNavTarget)
        .method("CallEventEnemyAttack", &Enemy_Master::CallEventEnemyAttack)
        .method("CallEventEnemyLostTarget", &Enemy_Master::CallEventEnemyLostTarget)
        .method("CallEventEnemyDeductHealth", &Enemy_Master::CallEventEnemyDeductHealth)
        .method("CallEventEnemyCrouching", &Enemy_Master::CallEventEnemyCrouching)
        .method("CallEventEnemyHit", &Enemy_Master::CallEventEnemyHit)
        .method("CallEventEnemySetNavTarget", &Enemy_Master::CallEventEnemySetNavTarget);
}

void Enemy_Master::CallEventEnemyLostTarget() {
    EventEnemyLostTarget.Raise();
    // Cleared after the event, so a handler can still read which target was lost.
    myTarget = Ref<GameObject>();
}

void Enemy_Master::CallEventEnemySetNavTarget(GameObject* targTransform) {
    // Held by reference first: a handler may destroy the target.
    Ref<GameObject> target(targTransform);
    EventEnemySetNavTarget.Raise(targTransform);
    // Written last, so it replaces whatever a handler may have put in myTarget during the event.
    myTarget = target;
}

Enemy_Master* FindEnemyMaster(Component& subscriber, bool onRoot) {
    // A body part's soldier is the nearest one above it: soldiers stand in
    // wave groups inside their level, so the top of the hierarchy is the level.
    GameObject& where = onRoot ? subscriber.gameObject().root() : subscriber.gameObject();
    // With onRoot the search climbs through the parents; without it only the component's own
    // object is tried. The top object found above serves only to name the place in the error
    // message.
    Enemy_Master* hub = onRoot ? subscriber.gameObject().FindInParents<Enemy_Master>() : where.Find<Enemy_Master>();
    if (hub) return hub;
    // A component without type information is logged as "component", which keeps the message from
    // reading a null type.
    LogError(std::string(subscriber.Type() ? subscriber.Type()->name : "component") + " on \"" +
             subscriber.gameObject().name + "\": no Enemy_Master on \"" + where.name + "\"");
    return nullptr;
}

}  // namespace sortie
