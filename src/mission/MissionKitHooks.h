#pragma once
// The game's side of the kits' calls during a mission. The mission
// controller installs one for its scene and takes it away when it goes, so
// the kits' player and characters reach the mission without knowing it:
//   - the player takes no damage once the mission is complete;
//   - the player's death fails the mission;
//   - every kit character's death counts toward the level;
//   - the player's auto-fire follows the setting;
//   - a hit on a soldier's body part is that part's damage.
// The other calls (bombs, hostages, weapons, markers) keep the kits' do-
// nothing defaults until the objectives and screens that answer them exist.
#include "platform/kits/KitHooks.h"

namespace sortie {

class InGameController;

class MissionKitHooks : public KitHooks {
public:
    explicit MissionKitHooks(InGameController& controller);

    bool IsMissionComplete() override;
    void PlayerDied() override;
    bool IsAutoFireOn() override;
    void EnemyDied(GameObject& enemy, bool isSpecialEnemy) override;
    // Shots and blasts on a soldier's body part (layer 22) go to that part.
    bool Hit(const KitHit& hit) override;

private:
    // Its off-screen marker goes with the character (once markers exist).
    void RemoveOffScreenMarker(GameObject& enemy);

    Ref<InGameController> controller_;
};

}  // namespace sortie
