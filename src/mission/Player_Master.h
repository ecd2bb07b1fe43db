#pragma once
// The player's event hub: inventory, ammunition and health events for the
// scene objects that listen on the player. Nothing in the game's own code
// raises them (the mission's health, death and pause run through the kit
// and the HUD); they are wiring for scene content, raised by its bindings.
//
// Player_Health keeps an integer health beside it: deductions take it down
// to 0 at least, and at 0 it raises game over on the "GameManager" object's
// GameManager_Master; increases stop at 100.
#include <string>

#include "enemies/EnemyEvent.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameManager_Master;
class Text;

class Player_Master : public Component {
    SORTIE_TYPE(Player_Master)
public:
    EnemyEvent<> EventInventoryChanged;
    EnemyEvent<> EventHandsEmpty;
    EnemyEvent<> EventAmmoChanged;
    EnemyEvent<std::string, int> EventPickedUpAmmo;
    EnemyEvent<int> EventPlayerHealthDeduction;
    EnemyEvent<int> EventPlayerHealthIncerase;

    void CallEventInventoryChanged() { EventInventoryChanged.Raise(); }
    void CallEventHandsEmpty() { EventHandsEmpty.Raise(); }
    void CallEventAmmoChanged() { EventAmmoChanged.Raise(); }
    void CallEventPickedUpAmmo(std::string ammoName, int quantity) { EventPickedUpAmmo.Raise(std::move(ammoName), quantity); }
    void CallEventPlayerHealthDeduction(int dmg) { EventPlayerHealthDeduction.Raise(dmg); }
    void CallEventPlayerHealthIncrease(int increase) { EventPlayerHealthIncerase.Raise(increase); }
};

class Player_Health : public Component {
    SORTIE_TYPE(Player_Health)
public:
    int playerHealth = 100;  // set in the scene
    Ref<Text> healthText;    // may be absent

    void DeductHealth(int amount);
    void IncreaseHealth(int amount);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    void SetUI();

    Ref<GameManager_Master> gameManagerMaster_;
    Ref<Player_Master> playerMaster_;
};

}  // namespace sortie
