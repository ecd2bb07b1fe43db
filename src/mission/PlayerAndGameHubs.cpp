// Player_Master, Player_Health, GameManager_Master and its listeners.
#include "mission/GameManager_Master.h"
#include "mission/Player_Master.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(Player_Master) {
    t.method("CallEventInventoryChanged", &Player_Master::CallEventInventoryChanged)
        .method("CallEventHandsEmpty", &Player_Master::CallEventHandsEmpty)
        .method("CallEventAmmoChanged", &Player_Master::CallEventAmmoChanged)
        .method("CallEventPlayerHealthDeduction", &Player_Master::CallEventPlayerHealthDeduction)
        .method("CallEventPlayerHealthIncrease", &Player_Master::CallEventPlayerHealthIncrease);
}

SORTIE_REGISTER(Player_Health) {
    t.field("playerHealth", &Player_Health::playerHealth)
        .field("healthText", &Player_Health::healthText)
        .method("DeductHealth", &Player_Health::DeductHealth)
        .method("IncreaseHealth", &Player_Health::IncreaseHealth);
}

SORTIE_REGISTER(GameManager_Master) {
    t.field("isGameOver", &GameManager_Master::isGameOver)
        .field("isInventoryUIOn", &GameManager_Master::isInventoryUIOn)
        .field("isMenuOn", &GameManager_Master::isMenuOn)
        .method("CallEventMenuToggle", &GameManager_Master::CallEventMenuToggle)
        .method("CallEventInventoryUIToggle", &GameManager_Master::CallEventInventoryUIToggle)
        .method("CallEventRestartLevel", &GameManager_Master::CallEventRestartLevel)
        .method("CallEventGoToMenuScene", &GameManager_Master::CallEventGoToMenuScene)
        .method("CallEventGameOver", &GameManager_Master::CallEventGameOver);
}

SORTIE_REGISTER(GameManager_ToggleMenu) {
    t.field("menu", &GameManager_ToggleMenu::menu).method("ToggleMenu", &GameManager_ToggleMenu::ToggleMenu);
}

SORTIE_REGISTER(GameManager_TogglePause) {
    t.field("isPause", &GameManager_TogglePause::isPause).method("TogglePause", &GameManager_TogglePause::TogglePause);
}

SORTIE_REGISTER(GameManager_References) {
    t.field("playerTag", &GameManager_References::playerTag).field("enemyTag", &GameManager_References::enemyTag);
}

// ------------------------------------------------------------------ the game hub

void GameManager_Master::CallEventGameOver() {
    // With nobody listening the call has no effect at all: isGameOver stays as it was.
    if (GameOverEvent.HandlerCount() == 0) return;
    // Set before the event is raised, so listeners already see the game as over.
    isGameOver = true;
    GameOverEvent.Raise();
}

// Relies on the scene object being named exactly "GameManager"; null when there is no engine, no
// such object, or no hub on it.
GameManager_Master* GameManager_Master::OnGameManager() {
    Engine* engine = Engine::CurrentOrNull();
    GameObject* o = engine ? engine->FindByName("GameManager") : nullptr;
    return o ? o->Find<GameManager_Master>() : nullptr;
}

// ------------------------------------------------------------------ player health

void Player_Health::OnEnabled() {
    // Both hubs are looked up afresh at each enabling. Without the game hub, health still falls to
    // zero but no game over is raised.
    gameManagerMaster_ = GameManager_Master::OnGameManager();
    playerMaster_ = gameObject().Find<Player_Master>();
    SetUI();
    // From here damage and healing arrive as events of the player hub on this same object;
    // OnDisabled must take off exactly these two handlers, or a second enabling would count each
    // hit twice.
    if (Player_Master* p = playerMaster_.get()) {
        p->EventPlayerHealthDeduction += EnemyHandler<&Player_Health::DeductHealth>(this);
        p->EventPlayerHealthIncerase += EnemyHandler<&Player_Health::IncreaseHealth>(this);
    }
}

void Player_Health::OnDisabled() {
    // Uses the hub remembered at enabling instead of a new search, so the handlers come off the
    // same events they were put on.
    if (Player_Master* p = playerMaster_.get()) {
        p->EventPlayerHealthDeduction -= EnemyHandler<&Player_Health::DeductHealth>(this);
        p->EventPlayerHealthIncerase -= EnemyHandler<&Player_Health::IncreaseHealth>(this);
    }
}

void Player_Health::SetUI() {
    if (Text* t = healthText.get()) t->text = std::to_string(playerHealth);
}

// Health never stays below zero: 30 less 50 gives -20, stored as 0. Game over is raised after that
// clamp but before the label is refreshed, so its listeners read 0 while the text still shows the
// old number.
void Player_Health::DeductHealth(int amount) {
    playerHealth -= amount;
    if (playerHealth <= 0) {
        playerHealth = 0;
        if (GameManager_Master* gm = gameManagerMaster_.get()) gm->CallEventGameOver();
    }
    SetUI();
}

void Player_Health::IncreaseHealth(int amount) {
    // (Summed in 64 bits: a huge increase from content must not wrap round.)
    playerHealth = static_cast<int>(std::min<long long>(static_cast<long long>(playerHealth) + amount, 100));
    SetUI();
}

// ------------------------------------------------------------------ menu and pause

void GameManager_ToggleMenu::OnEnabled() {
    master_ = gameObject().Find<GameManager_Master>();
    // Game over brings up the menu through the same toggle as the key, so it flips the menu and
    // does not force it open.
    if (GameManager_Master* m = master_.get()) m->GameOverEvent += EnemyHandler<&GameManager_ToggleMenu::ToggleMenu>(this);
}

void GameManager_ToggleMenu::OnDisabled() {
    if (GameManager_Master* m = master_.get()) m->GameOverEvent -= EnemyHandler<&GameManager_ToggleMenu::ToggleMenu>(this);
}

// Flips the menu once at the start, so the authored active state of the menu object is the
// opposite of what the player first sees.
void GameManager_ToggleMenu::OnFirstFrame() { ToggleMenu(); }

void GameManager_ToggleMenu::OnFrame() {
    GameManager_Master* m = master_.get();
    // Acts on release, giving one toggle per press. The key is ignored after game over, and while
    // the inventory is up, because menu and inventory flip the same pause flag and a second toggle
    // would resume the game under an open inventory. Without a hub the key still works.
    if (!Input::GetKeyUp("escape") || (m && (m->isGameOver || m->isInventoryUIOn))) return;
    ToggleMenu();
}

void GameManager_ToggleMenu::ToggleMenu() {
    GameObject* shown = menu.get();
    if (!shown) {
        LogWarning("GameManager_ToggleMenu: no menu object is assigned");
        return;
    }
    shown->SetActive(!shown->activeSelf());
    if (GameManager_Master* m = master_.get()) {
        // Flipped alongside the object, not read from it, so the two agree only if they start out
        // matching. The flag changes before the hub is told, so listeners see the new value.
        m->isMenuOn = !m->isMenuOn;
        m->CallEventMenuToggle();
    }
}

void GameManager_TogglePause::OnEnabled() {
    master_ = gameObject().Find<GameManager_Master>();
    if (GameManager_Master* m = master_.get()) {
        // Menu and inventory drive one handler; each opening has to be matched by a closing for
        // the pause to end.
        m->MenuToggleEvent += EnemyHandler<&GameManager_TogglePause::TogglePause>(this);
        m->InventoryUIToggleEvent += EnemyHandler<&GameManager_TogglePause::TogglePause>(this);
    }
}

void GameManager_TogglePause::OnDisabled() {
    if (GameManager_Master* m = master_.get()) {
        m->MenuToggleEvent -= EnemyHandler<&GameManager_TogglePause::TogglePause>(this);
        m->InventoryUIToggleEvent -= EnemyHandler<&GameManager_TogglePause::TogglePause>(this);
    }
}

// Works by flipping, so an even number of calls leaves the pause as it began. Resuming sets the
// time scale to 1 outright, replacing whatever scale was in force before the pause.
void GameManager_TogglePause::TogglePause() {
    isPause = !isPause;
    Time::SetTimeScale(isPause ? 0.0f : 1.0f);
}

// ------------------------------------------------------------------ references

void GameManager_References::OnEnabled() {
    if (playerTag.empty()) LogWarning("Please type in the name of the player tag in the GameManager_Reference");
    if (enemyTag.empty()) LogWarning("Please type in the name of the enemy tag in the GameManager_Reference");
    // Copies are taken at enabling; a tag changed afterwards is not seen until the component is
    // enabled again.
    _playerTag = playerTag;
    _enemyTag = enemyTag;
    Engine* engine = Engine::CurrentOrNull();
    // An empty tag is not searched for, and the player reference is then null, as it is without an
    // engine. The lookup happens only here, so a player created later is not picked up until the
    // next enabling.
    _player = Ref<GameObject>(engine && !playerTag.empty() ? engine->FindWithTag(playerTag) : nullptr);
}

}  // namespace sortie
