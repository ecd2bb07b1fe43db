// The player's input from the on-screen controls, and the player and game
// event hubs with their listeners.
#include <gtest/gtest.h>

#include "mission/GameManager_Master.h"
#include "mission/InputControl.h"
#include "mission/Player_Master.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/ui/Text.h"

using namespace sortie;

namespace {

// Fixture for the tests of on-screen input. One player object carries the kit's player and input,
// the device reader and the InputControl under test, and the tests look only at what ends up in
// KitInput. MoveStick has to exist before a test steers it by name, and one frame is stepped so
// that each test starts on a running set-up.
class InputControlTest : public ::testing::Test {
protected:
    InputControlTest() {
        player = engine.New("Player");
        kitPlayer = player->Add<KitPlayer>();
        input = player->Add<KitInput>();
        player->Add<KitInputFromDevices>();
        control = player->Add<InputControl>();
        engine.Service<TouchControls>().AddStick("MoveStick", {200, 200}, 100);
        engine.Step(1.0 / 60);
    }
    Engine engine;
    GameObject* player = nullptr;
    KitPlayer* kitPlayer = nullptr;
    KitInput* input = nullptr;
    InputControl* control = nullptr;
};

}  // namespace

TEST_F(InputControlTest, TheMoveStickHasARadialDeadZoneAndAlwaysRuns) {
    struct Case {
        Vec2 stick;
        Vec2 move;
        bool sprint;
    };
    const Case cases[] = {
        {{0.15f, 0}, {0, 0}, false},     // inside the dead zone
        {{0.6f, 0}, {0.5f, 0}, true},    // (0.6 - 0.2) / 0.8
        {{0, 1}, {0, 1}, true},          // full deflection
        {{0, -0.6f}, {0, -0.5f}, true},
    };
    // The cases share one player and run in order, so each one also checks that the stick's new
    // position replaces the last one. The step matters: KitInput is read after a whole frame, not
    // straight after Steer.
    for (const Case& c : cases) {
        engine.Service<TouchControls>().Steer("MoveStick", c.stick);
        engine.Step(1.0 / 60);
        EXPECT_NEAR(input->moveX, c.move.x, 1e-5f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(input->moveY, c.move.y, 1e-5f) << c.stick.x << "," << c.stick.y;
        EXPECT_EQ(input->sprintHold, c.sprint);
    }
    // Direction buttons add to the stick, within -1 ... 1.
    control->SetMoveXButton(1);
    // Button and stick both push fully right here, so their sum of 2 has to be held to 1.
    engine.Service<TouchControls>().Steer("MoveStick", {1, 0});
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(input->moveX, 1);
}

// Presses last one frame while holds last until the release. SetButtonDown is called once per
// button, so the second step sees a button that is still down but no longer new.
TEST_F(InputControlTest, NamedButtonsBecomeTheKitsPressesAndHolds) {
    CrossInput::SetButtonDown("Jump");
    CrossInput::SetButtonDown("Use");
    engine.Step(1.0 / 60);
    EXPECT_TRUE(input->jumpPress);
    EXPECT_TRUE(input->jumpHold);
    EXPECT_TRUE(input->usePress);
    engine.Step(1.0 / 60);
    EXPECT_FALSE(input->jumpPress) << "a press lasts one frame";
    EXPECT_TRUE(input->jumpHold);
    // Only Use is let go. Its release shows as usePressUp on the next frame, the same frame in
    // which its hold drops.
    CrossInput::SetButtonUp("Use");
    engine.Step(1.0 / 60);
    EXPECT_TRUE(input->usePressUp);
    EXPECT_FALSE(input->useHold);

    // A player about to start over holds nothing.
    input->fireHold = true;
    // fireHold was set by hand, with no button behind it, so the frame has to clear it because of
    // the restarting flag.
    kitPlayer->restarting = true;
    engine.Step(1.0 / 60);
    EXPECT_FALSE(input->fireHold);
}

// The result keeps the sign of the input: 0.5 * 0.5 = 0.25, and -1 * 1 = -1. The response scales
// with frame time, so the engine first runs half a second of equal 1/60 s frames, which makes that
// factor one.
TEST(InputControlCurve, TheLookSticksResponseIsXTimesItsSizePerSixtiethOfASecond) {
    Engine engine;
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    EXPECT_NEAR(InputControl::AccelerateInput(0.5f), 0.25f, 1e-3f);
    EXPECT_NEAR(InputControl::AccelerateInput(-1), -1, 1e-3f);
}

// ------------------------------------------------------------------ hubs

namespace {

class OverCounter : public Component {
    SORTIE_TYPE(OverCounter)
public:
    int overs = 0;
    void Over() { ++overs; }
};

// Fixture with a game manager hub and a player hub. The menu starts hidden, and the player is
// tagged because GameManager_References finds it that way. Tests add the game manager's listeners
// themselves, so each test has only those it needs.
class HubsTest : public ::testing::Test {
protected:
    HubsTest() {
        gameManager = engine.New("GameManager");
        master = gameManager->Add<GameManager_Master>();
        menu = engine.New("Menu");
        menu->SetActive(false);
        player = engine.New("Player");
        player->tag = "Player";
        playerMaster = player->Add<Player_Master>();
        health = player->Add<Player_Health>();
        label = engine.New("Health")->Add<Text>();
        health->healthText = label;
    }
    Engine engine;
    GameObject* gameManager = nullptr;
    GameManager_Master* master = nullptr;
    GameObject* menu = nullptr;
    GameObject* player = nullptr;
    Player_Master* playerMaster = nullptr;
    Player_Health* health = nullptr;
    Text* label = nullptr;
};

}  // namespace

SORTIE_REGISTER(OverCounter) {}

TEST_F(HubsTest, HealthStaysWithinZeroAndAHundredAndRaisesGameOverOnceAtZero) {
    health->SetEnabled(false);
    health->playerHealth = 20;
    health->SetEnabled(true);  // subscribes now that there is a game manager
    auto* toggle = gameManager->Add<GameManager_ToggleMenu>();
    toggle->menu = menu;
    auto* counter = gameManager->Add<OverCounter>();
    // The counter must be subscribed before the deduction: no frame is stepped in this test, so
    // the event reaches its listeners inside the call.
    master->GameOverEvent += EnemyHandler<&OverCounter::Over>(counter);

    // 20 - 30 would be -10 and is held to 0, which raises the game over. Below, 80 + 50 = 130 is
    // held to 100.
    playerMaster->CallEventPlayerHealthDeduction(30);
    EXPECT_EQ(health->playerHealth, 0);
    EXPECT_EQ(label->text, "0");
    EXPECT_TRUE(master->isGameOver);
    EXPECT_EQ(counter->overs, 1);
    EXPECT_TRUE(menu->activeSelf()) << "the menu shows at game over";

    health->playerHealth = 80;
    playerMaster->CallEventPlayerHealthIncrease(50);
    EXPECT_EQ(health->playerHealth, 100);
    EXPECT_EQ(label->text, "100");
}

TEST_F(HubsTest, TheMenuTogglesOnEscapeExceptOverTheInventoryAndPausesTheGame) {
    auto* toggle = gameManager->Add<GameManager_ToggleMenu>();
    toggle->menu = menu;
    auto* pause = gameManager->Add<GameManager_TogglePause>();
    engine.Step(1.0 / 60);  // the first frame flips the menu once: shown, paused
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_TRUE(master->isMenuOn);
    EXPECT_TRUE(pause->isPause);
    EXPECT_EQ(Time::timeScale(), 0);

    InputSource& keys = engine.Service<InputSystem>().source();
    // The tap is read although the time scale is 0, otherwise a paused game could not be resumed.
    // Two frames follow it, and the menu must flip in just one of them: a second flip would show
    // it again.
    keys.TapKey("escape");
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(pause->isPause);
    EXPECT_EQ(Time::timeScale(), 1);

    master->isInventoryUIOn = true;
    keys.TapKey("escape");
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_FALSE(menu->activeSelf()) << "Escape does nothing over the inventory";

    // With no menu assigned only a warning: the flags and the pause stay.
    toggle->menu = Ref<GameObject>();
    // The log is emptied first, so the warning found below can only come from this call.
    LogSink::Instance().Clear();
    toggle->ToggleMenu();
    EXPECT_FALSE(master->isMenuOn);
    EXPECT_FALSE(pause->isPause);
    EXPECT_TRUE(LogSink::Instance().Contains("GameManager_ToggleMenu: no menu object is assigned"));
}

TEST_F(HubsTest, TheReferencesPublishTheTagsAndThePlayer) {
    auto* refs = gameManager->Add<GameManager_References>();
    // No frame is stepped after the component is added, so the shared references are filled as
    // soon as it is enabled. The test sets neither tag, so these are the component's defaults.
    EXPECT_EQ(GameManager_References::_playerTag.get(), "Player");
    EXPECT_EQ(GameManager_References::_enemyTag.get(), "Enemy");
    EXPECT_EQ(GameManager_References::_player->get(), player);
    // Switching the component off and on runs its set-up again, this time with an empty player
    // tag.
    refs->SetEnabled(false);
    refs->playerTag.clear();
    LogSink::Instance().Clear();
    refs->SetEnabled(true);
    EXPECT_TRUE(LogSink::Instance().Contains("Please type in the name of the player tag in the GameManager_Reference"));
}
