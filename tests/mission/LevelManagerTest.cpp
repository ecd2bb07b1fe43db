// Waves, deaths, special tasks and the extraction point: when the level
// releases the next wave and when it completes the mission.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "mission/LevelComponents.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

struct LevelTest : MissionTest {
    ControllerInScene scene;
    InGameController& controller() { return *scene.controller; }

    // The first list gives the size of each wave, the second the number of deaths that releases
    // the following one. Tests that need an objective in place before the start make these three
    // calls themselves and set it after BuildLevel.
    _LevelManager* Start(const std::vector<int>& groups, const std::vector<int>& nextWave) {
        _LevelManager* level = BuildLevel(groups, nextWave);
        UseLevel(controller(), *level);
        controller().StartGameLevel();
        return level;
    }
    // Reports deaths straight to the level without touching any enemy object, so a test may report
    // more deaths than the level has enemies.
    void Kill(_LevelManager& level, int count, bool special = false) {
        for (int i = 0; i < count; ++i) level.EnemyDead(special);
    }
};

}  // namespace

// ------------------------------------------------------------------ waves

TEST_F(LevelTest, TappingToPlayCountsEveryWaveAndShowsOnlyTheFirst) {
    _LevelManager* level = Start({3, 2, 4}, {3, 2, 4});
    // 3 + 2 + 4: the hidden waves are counted from the start, which keeps the mission from ending
    // when only the first is wiped out.
    EXPECT_EQ(level->GetTotalEnemies(), 9);
    EXPECT_EQ(level->GetTotalEnemyLeft(), 9);
    EXPECT_EQ(level->totalWaves, 3);
    EXPECT_EQ(level->currentWave, 0);
    EXPECT_EQ(level->totalWaveEnemy, 3);
    EXPECT_TRUE(WaveShown(*level, 0));
    EXPECT_FALSE(WaveShown(*level, 1));
    EXPECT_FALSE(WaveShown(*level, 2));
    EXPECT_FALSE(scene.beginPanel->activeSelf()) << "without a target to preview the begin panel goes";
}

struct WaveCase {
    const char* what;
    std::vector<int> groups;
    std::vector<int> nextWave;
    // Counted from the start of the level, starting at 1.
    int deathThatReleasesWave2;
};

TEST_F(LevelTest, TheSecondWaveComesAtItsCountAndTheMissionEndsOnlyWithTheLastEnemy) {
    const WaveCase cases[] = {
        {"the first wave's whole size", {3, 2}, {3, 2}, 3},
        {"fewer than the first wave's size", {3, 2}, {2, 2}, 2},
        {"a single death", {3, 2}, {1, 2}, 1},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one controller and HUD. A flag left over from the case before would make
        // the mission look complete from the first death; the HUD's count is reset at the end of
        // the round for the same reason.
        controller().isMissionComplete = false;
        _LevelManager* level = Start(c.groups, c.nextWave);
        int total = 0;
        for (int size : c.groups) total += size;
        for (int death = 1; death <= total; ++death) {
            level->EnemyDead(false);
            // Checked after every death, so a wave that comes early fails as well as one that
            // comes late. With sizes 3 and 2 and a release count of 1, the second wave shows from
            // death 1 on, yet the mission ends only at death 5.
            EXPECT_EQ(WaveShown(*level, 1), death >= c.deathThatReleasesWave2) << "after death " << death;
            EXPECT_EQ(controller().isMissionComplete, death == total) << "after death " << death;
        }
        EXPECT_EQ(level->GetTotalEnemiesKilled(), total);
        EXPECT_EQ(level->GetTotalEnemyLeft(), 0);
        EXPECT_EQ(scene.hud->completedStarts, 1);
        scene.hud->completedStarts = 0;
    }
}

TEST_F(LevelTest, DeathsBeyondAWavesCountAreNotCarriedIntoTheNextWave) {
    // Three waves; the first releases the second after one death, and the
    // two further deaths of the first wave do not count toward the second.
    _LevelManager* level = Start({3, 2, 2}, {1, 3, 2});
    Kill(*level, 1);
    ASSERT_TRUE(WaveShown(*level, 1));
    // The new count comes from the release list, 3, not from the wave's size, which is 2.
    EXPECT_EQ(level->totalWaveEnemy, 3);
    // Two deaths bring the count from 3 to 1, so the third wave stays hidden; the next one uses it
    // up. The death that released the second wave is not among these three.
    Kill(*level, 2);
    EXPECT_FALSE(WaveShown(*level, 2));
    Kill(*level, 1);
    EXPECT_TRUE(WaveShown(*level, 2));
}

TEST_F(LevelTest, PastTheLastWaveFurtherDeathsOnlyCount) {
    _LevelManager* level = Start({2, 3}, {1, 1});
    Kill(*level, 3);  // second wave out after the first death; then its own count runs out
    // Death 1 moves to wave index 1 and death 2 uses up that wave's count too, which puts the
    // index at or past the number of waves. Death 3 must then release nothing, and two of the five
    // enemies are still left.
    EXPECT_GE(level->currentWave, level->totalWaves);
    EXPECT_FALSE(controller().isMissionComplete);
    Kill(*level, 2);
    EXPECT_TRUE(controller().isMissionComplete);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 5);
}

TEST_F(LevelTest, AKillCountSurvivesARestartOfTheLevelButTheOtherCountersStartAfresh) {
    _LevelManager* level = Start({2}, {2});
    Kill(*level, 1);
    // Setting the level up again refills the enemies left and the wave's count to 2, but the one
    // kill stays on record.
    level->SetIntialReference();
    EXPECT_EQ(level->GetTotalEnemyLeft(), 2);
    EXPECT_EQ(level->totalWaveEnemy, 2);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 1);
}

TEST_F(LevelTest, AGroupWithoutItsReleaseCountIsReportedAndReleasesAfterItsWholeSize) {
    // With an empty release list the size of the group stands in, so the second wave needs both
    // deaths. The log line names the wave and the fallback count.
    _LevelManager* level = Start({2, 1}, {});
    EXPECT_TRUE(LogSink::Instance().Contains(
        "_LevelManager \"Level\": wave 0 has no nextWave entry; the next wave comes once it is wiped out (2 enemies)"));
    Kill(*level, 1);
    EXPECT_FALSE(WaveShown(*level, 1));
    Kill(*level, 1);
    EXPECT_TRUE(WaveShown(*level, 1));
}

// ------------------------------------------------------------------ objectives

TEST_F(LevelTest, ASpecialTargetEndsASpecialTaskLevelWhileOrdinaryEnemiesRemain) {
    _LevelManager* level = BuildLevel({4}, {4});
    // The task settings go in before the level starts. Of four enemies, one ordinary death leaves
    // three and the special one leaves two, and the mission ends there because the task count has
    // reached zero.
    level->currentLevel.isSpecialTask = true;
    level->currentLevel.totalSpecialTask = 1;
    UseLevel(controller(), *level);
    controller().StartGameLevel();

    Kill(*level, 1, /*special=*/false);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1) << "an ordinary death is no special task";
    Kill(*level, 1, /*special=*/true);
    EXPECT_TRUE(controller().isMissionComplete);
    EXPECT_EQ(level->GetTotalEnemyLeft(), 2);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 2) << "the special target counts as a kill too";
}

TEST_F(LevelTest, KillingEveryOrdinaryEnemyOfASpecialTaskLevelDoesNotCompleteIt) {
    _LevelManager* level = BuildLevel({2, 2}, {2, 2});
    level->currentLevel.isSpecialTask = true;
    level->currentLevel.totalSpecialTask = 2;
    UseLevel(controller(), *level);
    controller().StartGameLevel();
    // Four ordinary deaths use up both waves, yet the task count stays at 2. On such a level that
    // count decides the end, not the number of enemies left.
    Kill(*level, 4);
    EXPECT_FALSE(controller().isMissionComplete);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 2);
    EXPECT_EQ(scene.hud->completedStarts, 0);
}

TEST_F(LevelTest, TwoSpecialTasksNeedTwoSpecialDeaths) {
    _LevelManager* level = BuildLevel({3}, {3});
    level->currentLevel.isSpecialTask = true;
    level->currentLevel.totalSpecialTask = 2;
    UseLevel(controller(), *level);
    controller().StartGameLevel();
    // The task count goes from 2 to 1, which is not enough; the second special death brings it to
    // 0 while one enemy is still left.
    Kill(*level, 1, true);
    EXPECT_FALSE(controller().isMissionComplete);
    Kill(*level, 1, true);
    EXPECT_TRUE(controller().isMissionComplete);
}

// The isSpecialTask flag decides, not the argument of the report or the task count. The count
// stays at 1 and the level ends as usual when its two enemies are dead.
TEST_F(LevelTest, ASpecialReportOnAPlainLevelCountsAsAnOrdinaryDeath) {
    _LevelManager* level = Start({2}, {2});
    level->currentLevel.totalSpecialTask = 1;  // ignored: not a special-task level
    Kill(*level, 1, true);
    EXPECT_FALSE(controller().isMissionComplete);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1);
    EXPECT_EQ(level->GetTotalEnemyLeft(), 1);
    Kill(*level, 1, true);
    EXPECT_TRUE(controller().isMissionComplete);
}

TEST_F(LevelTest, WithAnExtractionPointTheLastDeathLeavesTheMissionRunning) {
    _LevelManager* level = BuildLevel({2}, {2});
    // With this object set, reaching zero enemies no longer completes the mission; it waits for an
    // explicit call to MissionComplete.
    level->currentLevel.GoToExractionPoint = engine.New("Extraction", &level->gameObject());
    UseLevel(controller(), *level);
    controller().StartGameLevel();
    Kill(*level, 2);
    EXPECT_EQ(level->GetTotalEnemyLeft(), 0);
    EXPECT_FALSE(controller().isMissionComplete);
    EXPECT_EQ(scene.hud->completedStarts, 0);
    controller().MissionComplete();  // what the level's own content does at the extraction point
    EXPECT_TRUE(controller().isMissionComplete);
}

TEST_F(LevelTest, ReportsAfterTheEndStillCountButEndNothingTwice) {
    _LevelManager* level = Start({1, 1}, {1, 1});
    Kill(*level, 2);
    ASSERT_TRUE(controller().isMissionComplete);
    Kill(*level, 1);
    EXPECT_EQ(level->GetTotalEnemiesKilled(), 3);
    // Two enemies and three reports: the number left is not held at zero, so code reading it after
    // the end must expect a negative value. The completion screen still starts once.
    EXPECT_EQ(level->GetTotalEnemyLeft(), -1);
    EXPECT_EQ(scene.hud->completedStarts, 1);
}

TEST_F(LevelTest, TheBombSiteIsRevealedOnce) {
    _LevelManager* level = Start({1}, {1});
    GameObject* hint = engine.New("BombHint", &level->gameObject());
    GameObject* site = engine.New("PlantingSite", &level->gameObject());
    site->SetActive(false);
    level->currentLevel.hasBombObj = true;
    // The order matters: the first object is hidden by the reveal, the second is shown.
    level->currentLevel.bombObject = {hint, site};

    level->ShowWhereIsToPlantTheBomb();
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(site->activeSelf());
    // The reveal clears this flag, and that is what turns a second call into one that does
    // nothing.
    EXPECT_FALSE(level->currentLevel.hasBombObj);

    hint->SetActive(true);  // the level shows its hint again; a second reveal leaves it
    level->ShowWhereIsToPlantTheBomb();
    EXPECT_TRUE(hint->activeSelf());
}

// ------------------------------------------------------------------ small level components

TEST_F(MissionTest, TheTransformSetterLinesUpTargetsWithSourcesChildByChild) {
    GameObject* source = engine.New("Source");
    GameObject* target = engine.New("Target");
    for (int i = 0; i < 2; ++i) {
        GameObject* s = engine.New("s" + std::to_string(i), source);
        // Each child gets its own place and angle, (1, 2, 3) at 30 degrees and (2, 2, 3) at 60, so
        // a mix-up of the pairs would be noticed.
        s->transform().SetPositionAndRotation(Vec3(i + 1, 2, 3), math::Euler(Vec3(0, 30.0f * (i + 1), 0)));
        engine.New("t" + std::to_string(i), target);
    }
    auto* setter = engine.New("Setter")->Add<GObjTransformSeter>();
    setter->sourceObject = source;
    setter->targetObject = target;
    setter->CallEventTransformSeter();

    for (int i = 0; i < 2; ++i) {
        Transform* s = source->transform().children()[i];
        Transform* t = target->transform().children()[i];
        EXPECT_NEAR(glm::distance(s->position(), t->position()), 0, 1e-5);
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(s->rotation(), t->rotation())), 1, 1e-5);
    }
    EXPECT_TRUE(LogSink::Instance().Contains("Finish"));
    // After a successful copy the setter lets go of both objects, so another run needs them
    // assigned again.
    EXPECT_FALSE(setter->sourceObject);
    EXPECT_FALSE(setter->targetObject);
}

TEST_F(MissionTest, TheTransformSetterRefusesUnequalChildCounts) {
    GameObject* source = engine.New("Source");
    GameObject* target = engine.New("Target");
    engine.New("s0", source);
    engine.New("s1", source);
    GameObject* lone = engine.New("t0", target);
    auto* setter = engine.New("Setter")->Add<GObjTransformSeter>();
    setter->sourceObject = source;
    setter->targetObject = target;
    // Two children against one: the call logs the mismatch and stops before the references are
    // cleared, so the setter keeps its assignment.
    setter->CallEventTransformSeter();
    EXPECT_TRUE(LogSink::Instance().Contains("Source count is not matched with target count"));
    EXPECT_FALSE(LogSink::Instance().Contains("Finish"));
    EXPECT_EQ(lone->transform().position(), Vec3(0));
    EXPECT_TRUE(setter->sourceObject) << "nothing is cleared when nothing was copied";
}

TEST_F(MissionTest, DestroyThisRemovesItsObjectAfterItsTimeOfGameTime) {
    GameObject* effect = engine.New("Effect");
    effect->Add<DestroyThis>()->DestoryTime = 1;
    // Becomes false once the object is destroyed, so the test never has to touch a pointer that
    // may be dead.
    Ref<GameObject> ref(effect);
    engine.Run(40, 0.02);  // 0.8 s
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0);
    // A whole second of frames at time scale 0. Added to the 0.8 s already run it would pass the
    // limit of 1 s, if it counted.
    engine.Run(50, 0.02);
    EXPECT_TRUE(ref) << "paused game time does not count";
    Time::SetTimeScale(1);
    // Another 0.3 s brings the game time to 1.1 s, just past the limit.
    engine.Run(15, 0.02);
    EXPECT_FALSE(ref);
}
