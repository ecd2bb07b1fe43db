#include "mission/MissionKitHooks.h"

#include "mission/InGameController.h"
#include "mission/MissionSoldiers.h"
#include "mission/_LevelManager.h"
#include "platform/core/GameObject.h"

namespace sortie {

MissionKitHooks::MissionKitHooks(InGameController& controller) : controller_(&controller) {}

bool MissionKitHooks::IsMissionComplete() { return controller_ && controller_->isMissionComplete; }

void MissionKitHooks::PlayerDied() {
    if (controller_) controller_->LevelFailed();
}

bool MissionKitHooks::IsAutoFireOn() { return controller_ && controller_->isAutoFire; }

void MissionKitHooks::EnemyDied(GameObject& enemy, bool isSpecialEnemy) {
    RemoveOffScreenMarker(enemy);
    if (!controller_) return;
    if (_LevelManager* level = controller_->_levelManager.get()) level->EnemyDead(isSpecialEnemy);
}

bool MissionKitHooks::Hit(const KitHit& hit) { return mission_soldiers::DeliverToBodyPart(hit); }

void MissionKitHooks::RemoveOffScreenMarker(GameObject& /*enemy*/) {
    // The hostage and marker work takes the character's off-screen marker
    // away here (RemoveObjectFromScreenAfterDead), before the death counts.
}

}  // namespace sortie
