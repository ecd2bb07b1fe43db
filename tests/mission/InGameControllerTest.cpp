// The mission controller: which level it loads, the tutorial level, the
// auto-fire setting, the weapon rule of two levels, the target preview, and
// the two ways a mission ends.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "menus/PrefKeys.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"

using namespace sortie;
using namespace sortie::mission_test;

// ------------------------------------------------------------------ level resources

TEST(LevelResourceName, FollowsEachCampaignsNumbering) {
    // The two campaigns count differently. "Mission 1" uses its level number as it stands, so
    // level 3 gives Mission_3, while "Mission 2" counts from zero and adds one, so level 3 gives
    // A_Mission_4. That is why level 0 yields a real resource in "Mission 2" but an empty name in
    // "Mission 1".
    struct Case {
        const char* mission;
        int level;
        const char* resource;
    };
    const Case cases[] = {
        {"Mission 1", 0, ""},  // the tutorial level has no resource
        {"Mission 1", 1, "Mission_1"},
        {"Mission 1", 3, "Mission_3"},
        {"Mission 1", 8, "Mission_8"},
        {"Mission 2", 0, "A_Mission_1"},
        {"Mission 2", 3, "A_Mission_4"},
        {"Mission 2", 7, "A_Mission_8"},
        {"Survival Mission", 2, "Mission_2"},  // any campaign but the advanced one numbers like the basic one
    };
    for (const Case& c : cases)
        EXPECT_EQ(InGameController::LevelResourceName(c.mission, c.level), c.resource) << c.mission << " " << c.level;
}

// The rule depends on campaign and level together: 7 counts in "Mission 1" and not in "Mission 2",
// where 6 does. As "Mission 2" numbers from zero, both are the level whose resource name ends in
// 7. The neighbours on either side are listed so that an off-by-one, or a rule that ignores the
// campaign, fails.
TEST(WeaponOneOnlyLevels, AreBasicLevelSevenAndAdvancedLevelSix) {
    struct Case {
        const char* mission;
        int level;
        bool weaponOneOnly;
    };
    const Case cases[] = {
        {"Mission 1", 7, true}, {"Mission 1", 6, false}, {"Mission 1", 8, false},
        {"Mission 2", 6, true}, {"Mission 2", 7, false}, {"Mission 2", 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InGameController::StartsWithWeaponOneOnly(c.mission, c.level), c.weaponOneOnly)
            << c.mission << " " << c.level;
}

// ------------------------------------------------------------------ the tutorial level

TEST_F(MissionTest, TheTutorialLevelLoadsNothingStartsTheTutorialAndIgnoresTapToPlay) {
    // The recorder has to exist before the controller: the start is already expected once the
    // scene object is built, with no frame run in between.
    auto* tutorial = engine.New("Tutorial")->Add<RecordingTutorial>();
    ControllerInScene scene;  // no catalogue: campaign "", level 0, the tutorial level
    InGameController& controller = *scene.controller;
    EXPECT_EQ(tutorial->starts, 1);
    EXPECT_FALSE(controller.currentLevelObj);
    EXPECT_FALSE(controller._levelManager);
    // Counting the engine's objects before and after the tap shows that no level was created,
    // whatever its name would have been.
    size_t objects = engine.ObjectCount();
    controller.StartGameLevel();
    EXPECT_EQ(engine.ObjectCount(), objects);
    EXPECT_TRUE(scene.beginPanel->activeSelf()) << "no level manager, so nothing hides the panel";
}

// ------------------------------------------------------------------ auto-fire

TEST_F(MissionTest, AutoFireIsOnUnlessTheSettingSaysZero) {
    struct Case {
        const char* what;
        int stored;  // -1: no key
        bool on;
    };
    const Case cases[] = {{"first run", -1, true}, {"switched off", 0, false}, {"switched on", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from empty preferences, so the value stored by the round before cannot
        // pass for a first run.
        prefs().DeleteAll();
        if (c.stored >= 0) prefs().SetInt(PrefKeys::kIsAutoFireOn, c.stored);
        // The setting must be stored before this line, because the controller's flag is checked
        // straight after construction without a frame.
        ControllerInScene scene;
        EXPECT_EQ(scene.controller->isAutoFire, c.on);
        EXPECT_TRUE(prefs().HasKey(PrefKeys::kIsAutoFireOn));
        // The controller writes its default back: a first run ends with 1 stored, while a stored 0
        // or 1 stays as it was. The fallback of -1 keeps a missing key from looking like either
        // value.
        EXPECT_EQ(prefs().GetInt(PrefKeys::kIsAutoFireOn, -1), c.stored >= 0 ? c.stored : 1);
        // Every round builds its own controller, so the old one is destroyed and a frame is run
        // before the next is made.
        Destroy(&scene.controller->gameObject());
        engine.Step(0.02);
    }
}

// ------------------------------------------------------------------ the end of a mission

struct EndOfMissionTest : MissionTest {
    // Declared before the scene on purpose: members are initialised in this order, and the
    // controller reports its screen visit while it is being set up. The tests share this recorder
    // with the controller.
    RecordingAnalytics* analytics = engine.New("Analytics")->Add<RecordingAnalytics>();
    ControllerInScene scene;
    InGameController& controller() { return *scene.controller; }
    // Without a catalogue the controller comes up with campaign "" and level 0, so the mission is
    // set by hand here. Clearing the calls drops the screen visit, and these tests run no frame,
    // so the lists they compare hold only what the end of the mission reports.
    EndOfMissionTest() {
        controller().SelectedMission = "Mission 1";
        controller().levelNo = 2;
        analytics->calls.clear();
    }
};

TEST_F(EndOfMissionTest, CompletionReportsOnceInOrderAndStartsTheCompletionScreen) {
    controller().MissionComplete();
    controller().MissionComplete();
    EXPECT_TRUE(controller().isMissionComplete);
    EXPECT_FALSE(controller().isGameOver);
    EXPECT_EQ(scene.hud->completedStarts, 1);
    EXPECT_EQ(scene.hud->failedStarts, 0);
    // The comparison covers order, wording and number of calls, so a second report from the
    // repeated call would show. The custom event carries the level plus one, 3 for level 2, while
    // the other three carry levelNo unchanged.
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{
                                    "LevelComplete 2",
                                    "Custom Mission 1 3=Completed",
                                    "LogComplete Mission 1 2",
                                    "Log Mission 1 lvl Completed 2",
                                }));
    EXPECT_TRUE(controller().IsRoutineRunning("MissionCompleted"));
}

// The first outcome wins. Once the failure is recorded, both a later completion and a repeated
// failure return without touching flags, HUD or analytics.
TEST_F(EndOfMissionTest, FailureReportsOnceAndCompletionAfterItDoesNothing) {
    controller().LevelFailed();
    controller().MissionComplete();
    controller().LevelFailed();
    EXPECT_TRUE(controller().isGameOver);
    EXPECT_FALSE(controller().isMissionComplete);
    EXPECT_EQ(scene.hud->failedStarts, 1);
    EXPECT_EQ(scene.hud->completedStarts, 0);
    EXPECT_EQ(analytics->calls, (std::vector<std::string>{
                                    "LevelFailed 2",
                                    "Custom Mission 1 3=Failed",
                                    "LogFailed Mission 1 2",
                                    "Log Mission 1 lvl Failed2",
                                }));
}

TEST_F(EndOfMissionTest, FailureAfterCompletionDoesNothing) {
    controller().MissionComplete();
    controller().LevelFailed();
    EXPECT_FALSE(controller().isGameOver);
    EXPECT_EQ(scene.hud->failedStarts, 0);
    // The four calls are the ones from completion; a failure that got through would have added its
    // own.
    EXPECT_EQ(analytics->calls.size(), 4u);
}

TEST_F(EndOfMissionTest, TheEndStopsTheMissionsOwnRoutinesAndTheHuds) {
    // Both routines wait 100 seconds and no time passes in this test, so they can only be gone if
    // the end of the mission stopped them. The lambdas capture nothing, so the coroutines may
    // outlive them.
    controller().StartRoutine("ReloadRocketLauncher", []() -> Routine { co_await WaitSeconds(100); }());
    scene.hud->StartRoutine("StartTypingTheObjective", []() -> Routine { co_await WaitRealtime(100); }());
    controller().LevelFailed();
    EXPECT_FALSE(controller().IsRoutineRunning("ReloadRocketLauncher"));
    EXPECT_FALSE(scene.hud->IsRoutineRunning("StartTypingTheObjective"));
    EXPECT_TRUE(controller().IsRoutineRunning("LevelFailed")) << "the failure screen runs on the controller";
}

// The controller is added on its own here, not through ControllerInScene, so it finds neither HUD
// nor analytics. The mission still counts as complete, but no completion routine is started.
TEST_F(MissionTest, AMissionEndsWithoutHudOrAnalytics) {
    GameObject* object = engine.New("InGameController");
    auto* controller = object->Add<InGameController>();
    controller->MissionComplete();
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_EQ(controller->RoutineCount(), 0);
}

TEST_F(MissionTest, TheFirstFrameLogsTheStartOfTheLevel) {
    auto* analytics = engine.New("Analytics")->Add<RecordingAnalytics>();
    ControllerInScene scene;
    EXPECT_EQ(analytics->calls, std::vector<std::string>{"ScreenVisit InGameScreen"});
    // Set after construction and before the first frame: the start is logged with the values found
    // on that frame, not with those from set-up. The second step then shows that it is logged only
    // once.
    scene.controller->SelectedMission = "Mission 2";
    scene.controller->levelNo = 3;
    engine.Step(0.02);
    EXPECT_EQ(analytics->calls.back(), "Log Mission 2 lvl Start 3");
    engine.Step(0.02);
    EXPECT_EQ(analytics->calls.size(), 2u);
}

// ------------------------------------------------------------------ target preview

TEST_F(MissionTest, TheTargetPreviewHidesThePlayerAndControlsAndTheBeginButtonBringsThemBack) {
    ControllerInScene scene;
    InGameController& controller = *scene.controller;
    GameObject* player = engine.New("Player");
    Camera* cameras[2] = {engine.New("Camera", player)->Add<Camera>(), engine.New("WeaponCamera", player)->Add<Camera>()};
    // The two distances differ so that each camera must get its own back; one shared saved value
    // would fail the last checks.
    cameras[0]->farClipPlane = 500;
    cameras[1]->farClipPlane = 50;
    auto* controls = engine.New("Controls")->Add<CanvasGroup>();
    controller.Player = player;
    controller.PlayerCameras = {cameras[0], cameras[1]};
    controller.GameControls = controls;
    // Hidden first, so that finding it shown later proves the preview opened it.
    scene.beginPanel->SetActive(false);

    _LevelManager* level = BuildLevel({1}, {1});
    GameObject* target = engine.New("Target", &level->gameObject());
    // The preview target must be set before StartGameLevel, which chooses by it: with a target the
    // begin panel is shown, without one it is hidden.
    level->currentLevel.ShowTargetOnStart = target;
    UseLevel(controller, *level);
    controller.StartGameLevel();

    EXPECT_TRUE(scene.beginPanel->activeSelf());
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(controls->interactable());
    EXPECT_EQ(controls->alpha(), 0);
    EXPECT_EQ(cameras[0]->farClipPlane, 2);
    EXPECT_EQ(cameras[1]->farClipPlane, 2);

    // The button undoes each change of the preview: far planes go from 2 back to 500 and 50,
    // player and controls return, and the target itself disappears.
    controller.BeginGameBtnPressed();
    EXPECT_FALSE(scene.beginPanel->activeSelf());
    EXPECT_TRUE(player->activeSelf());
    EXPECT_TRUE(controls->interactable());
    EXPECT_EQ(controls->alpha(), 1);
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(cameras[0]->farClipPlane, 500);
    EXPECT_EQ(cameras[1]->farClipPlane, 50);
}
