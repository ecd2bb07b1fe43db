/*
 * Registers HubLog as a component type and connects its recording methods to the hub's events.
 * Attach must come before the events a test cares about, since earlier ones are not recorded.
 */
#include "SoldierTestScene.h"
#include "platform/core/Reflection.h"

namespace sortie::soldier_test {

SORTIE_REGISTER(HubLog) {}

void HubLog::Attach(Enemy_Master& hub) {
    hub.EventEnemyFire += EnemyHandler<&HubLog::Fire>(this);
    hub.EventEnemyCrouching += EnemyHandler<&HubLog::Crouching>(this);
    hub.EventEnemyEngage += EnemyHandler<&HubLog::Engage>(this);
    hub.EventSetDisengage += EnemyHandler<&HubLog::Disengage>(this);
    hub.EventEnemyReload += EnemyHandler<&HubLog::Reload>(this);
    hub.EventEnemyHit += EnemyHandler<&HubLog::Hit>(this);
    hub.EventEnemyIdle += EnemyHandler<&HubLog::Idle>(this);
}

}  // namespace sortie::soldier_test
