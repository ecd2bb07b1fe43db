// The in-game tutorial: steps that wait for one control each, the tint,
// completion and skipping, on the real gameplay scene.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "mission/InGameTutorial.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Loads the real gameplay scene on level 0 of "Mission 1", the tutorial level, and keeps plain
// pointers to its two singletons. They belong to that scene, so a test that loads another must
// fetch them again.
struct TutorialTest : MissionTest {
    InGameTutorial* tutorial = nullptr;
    InGameController* mission = nullptr;

    TutorialTest() {
        std::string error;
        // The level is selected before the load, since the scene name is asked from the mission
        // manager. GoogleTest's ASSERT macros cannot be used in a constructor, so a failure here
        // is recorded but does not stop the set-up.
        EXPECT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
        EXPECT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        mission = InGameController::Instance();
        tutorial = InGameTutorial::Instance();
        Time::SetTimeScale(1);
        engine.Step(0.02);
    }
    // The tutorial is told of a used control by the name of its object, so this name is what the
    // tests pass to EventTutorialCalled.
    std::string Control(int step) const { return tutorial->buttons[static_cast<size_t>(step)]->gameObject().name; }
    bool PanelShown(int step) const { return tutorial->TutorialPanels[static_cast<size_t>(step)]->activeSelf(); }
    // Runs game time in frames of 0.02 s; 1.9 s is 95 frames. The small tolerance absorbs the
    // rounding of repeated addition, which could otherwise add one frame too many.
    void Seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += 0.02) engine.Step(0.02);
    }
};

}  // namespace

TEST_F(TutorialTest, EachStepWaitsForItsOwnControlAndTheLastCompletesTheMission) {
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(tutorial->running());
    ASSERT_GE(tutorial->StepCount(), 3);
    EXPECT_TRUE(tutorial->skipBtn->activeSelf());
    EXPECT_TRUE(PanelShown(0));
    // Step 0 tints its control red at a fifth, and gives its colour back when used.
    Image* first = tutorial->buttons[0].get();
    // The colour the control had before the tint, kept by the tutorial; it is read now to compare
    // once the step is done.
    const Color own = tutorial->preColor;
    EXPECT_EQ(first->color(), Color(1, 0, 0, 0.2f));

    tutorial->EventTutorialCalled(Control(1));  // the next step's control: nothing
    // Longer than the 2 s between steps, so a wrongly accepted control would have moved the index
    // by now.
    Seconds(3);
    EXPECT_EQ(tutorial->tutorialIndex, 0);

    for (int step = 0; step < tutorial->StepCount(); ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(PanelShown(step));
        tutorial->EventTutorialCalled(Control(step));
        tutorial->EventTutorialCalled(Control(step));  // a second use in the delay is ignored
        if (step == 0) {
            EXPECT_EQ(first->color(), own);
        }
        // The two waits bracket the delay: after 1.9 s the index still stands at this step, and
        // 0.2 s later the next one is due. The last step waits just as long before it completes
        // the mission.
        Seconds(1.9);
        EXPECT_EQ(tutorial->tutorialIndex, step) << "the next step comes 2 s later";
        EXPECT_FALSE(mission->isMissionComplete);
        Seconds(0.2);
    }
    EXPECT_TRUE(tutorial->isTutorialComplete);
    EXPECT_TRUE(mission->isMissionComplete);
    EXPECT_EQ(prefs().GetString(PrefKeys::kTutorialCompleted), "Completed");
    for (int step = 0; step < tutorial->StepCount(); ++step) EXPECT_FALSE(PanelShown(step));
}

TEST_F(TutorialTest, SkippingAtAnyStepLoadsLevelOneOnceAndWritesNothing) {
    const int steps = tutorial->StepCount();
    for (int at = 0; at < steps; ++at) {
        SCOPED_TRACE(at);
        // Round 0 uses the tutorial the fixture loaded. Later rounds need new preferences and a
        // new scene, because the skip before them selected level 1 and replaced the tutorial's
        // scene.
        if (at > 0) {
            // A fresh tutorial, played up to step `at`.
            InstallPreferences(PreferenceStore::OpenInMemory());
            std::string error;
            ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
            ASSERT_TRUE(engine.LoadSceneNow("GamePlay", &error)) << error;
            tutorial = InGameTutorial::Instance();
            mission = InGameController::Instance();
            Time::SetTimeScale(1);
            engine.Step(0.02);
            for (int step = 0; step < at; ++step) {
                tutorial->EventTutorialCalled(Control(step));
                Seconds(2.1);
            }
            ASSERT_EQ(tutorial->tutorialIndex, at);
        }
        // Read before the skip, as the balance is compared after the next level has loaded.
        const int cash = prefs().GetInt(PrefKeys::kTotalCoins);
        tutorial->SkipTutorial();
        tutorial->SkipTutorial();  // twice: one advance, one load
        // The skip moves the selection from 0 to 1 at once, before the new scene is there; a
        // second advance would make it 2.
        EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 1);
        EXPECT_EQ(MissionManager::Instance()->GetunLockedLevels("Mission 1"), 1);
        EXPECT_TRUE(tutorial->LoadingPanel->activeSelf());
        tutorial->EventTutorialCalled(Control(at));
        EXPECT_EQ(tutorial->tutorialIndex, at) << "a skipped tutorial hears nothing";
        // The reference turns false when its object is destroyed, which the plain pointer could
        // not tell. The loop ends as soon as that happens and gives up after 200 frames, 4 s of
        // steps.
        Ref<InGameController> old(mission);
        for (int i = 0; i < 200 && old; ++i) engine.Step(0.02);
        EXPECT_FALSE(old) << "the next level's scene replaced the tutorial's";
        InGameController* next = InGameController::Instance();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->levelNo, 1);
        EXPECT_FALSE(prefs().HasKey(PrefKeys::kTutorialCompleted));
        EXPECT_EQ(prefs().GetInt(PrefKeys::kTotalCoins), cash) << "no reward";
    }
}

TEST_F(TutorialTest, OnOtherLevelsTheControlsTellTheTutorialNothing) {
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 1, error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow("GamePlay", &error)) << error;
    InGameTutorial* idle = InGameTutorial::Instance();
    ASSERT_NE(idle, nullptr);
    engine.Step(0.02);
    // The scene holds the tutorial on level 1 too, but it is not running. Reporting the very
    // control step 0 would wait for, then waiting past the 2 s delay, must leave it at step 0.
    idle->EventTutorialCalled(idle->buttons[0]->gameObject().name);
    Seconds(3);
    EXPECT_EQ(idle->tutorialIndex, 0);
    EXPECT_FALSE(idle->TutorialPanels[1]->activeSelf());
    EXPECT_FALSE(idle->running());
}
