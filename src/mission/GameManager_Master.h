#pragma once
// The game-wide event hub on the scene object named "GameManager": menu
// toggle, inventory screen toggle, restart, go to the menu scene and game
// over, and the listeners that scene content puts beside it:
//
//   GameManager_ToggleMenu    shows and hides a menu on Escape and at game over
//   GameManager_TogglePause   stops game time while the menu or inventory is up
//   GameManager_References    publishes the player and enemy tags and the player
#include <string>

#include "enemies/EnemyEvent.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class GameManager_Master : public Component {
    SORTIE_TYPE(GameManager_Master)
public:
    EnemyEvent<> MenuToggleEvent;
    EnemyEvent<> InventoryUIToggleEvent;
    EnemyEvent<> RestartLevelEvent;
    EnemyEvent<> GoToMenuSceneEvent;
    EnemyEvent<> GameOverEvent;

    bool isGameOver = false;
    bool isInventoryUIOn = false;
    bool isMenuOn = false;

    void CallEventMenuToggle() { MenuToggleEvent.Raise(); }
    void CallEventInventoryUIToggle() { InventoryUIToggleEvent.Raise(); }
    void CallEventRestartLevel() { RestartLevelEvent.Raise(); }
    void CallEventGoToMenuScene() { GoToMenuSceneEvent.Raise(); }
    // Game over is remembered only when somebody listens for it.
    void CallEventGameOver();

    // The hub on the scene object named "GameManager", or null.
    static GameManager_Master* OnGameManager();
};

class GameManager_ToggleMenu : public Component {
    SORTIE_TYPE(GameManager_ToggleMenu)
public:
    Ref<GameObject> menu;  // set in the scene

    void ToggleMenu();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Ref<GameManager_Master> master_;
};

class GameManager_TogglePause : public Component {
    SORTIE_TYPE(GameManager_TogglePause)
public:
    bool isPause = false;

    void TogglePause();

    void OnEnabled() override;
    void OnDisabled() override;

private:
    Ref<GameManager_Master> master_;
};

class GameManager_References : public Component {
    SORTIE_TYPE(GameManager_References)
public:
    std::string playerTag = "Player";
    std::string enemyTag = "Enemy";

    static inline SessionStatic<std::string> _playerTag{std::string()};
    static inline SessionStatic<std::string> _enemyTag{std::string()};
    static inline SessionStatic<Ref<GameObject>> _player{Ref<GameObject>()};

    void OnEnabled() override;
};

}  // namespace sortie
