// Whole missions played by the automatic player on the real content, and
// the real kit characters' deaths counted by the level.
#include <gtest/gtest.h>

#include "menus/PrefKeys.h"

#include "MissionTestSupport.h"
#include "menus/MissionManager.h"
#include "mission/MissionAutoPlay.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitCharacterHealth.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

struct PlayedMission {
    MissionRunResult result;
    std::vector<std::string> course;
};

PlayedMission Play(Engine& engine, const std::string& campaign, int level, double maxSeconds = 240) {
    PlayedMission played;
    MissionRunSettings settings;
    settings.campaign = campaign;
    settings.level = level;
    settings.maxSeconds = maxSeconds;
    played.result = PlayMissionAutomatically(engine, settings, [&](const std::string& line) {
        played.course.push_back(line);
    });
    return played;
}

int CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST_F(MissionTest, TheFirstLevelIsPlayedToCompletionWaveByWave) {
    PlayedMission played = Play(engine, "Mission 1", 1);
    const MissionRunResult& r = played.result;
    ASSERT_TRUE(r.ran()) << r.error;
    SCOPED_TRACE(Joined(played.course));
    EXPECT_EQ(r.resource, "Mission_1");
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.totalWaves, 2);
    EXPECT_EQ(r.wavesReleased, 2);
    EXPECT_EQ(r.totalEnemies, 8);
    EXPECT_EQ(r.killed, 8);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(CountLinesStartingWith(played.course, "death "), 8);
    EXPECT_EQ(CountLinesStartingWith(played.course, "wave "), 2);
    ASSERT_GE(played.course.size(), 5u);
    EXPECT_EQ(played.course[1], "objective: \"Eliminate all hostiles in the compound.\"");
    EXPECT_EQ(played.course[2], "tap to play: 8 enemies in 2 waves");
    EXPECT_EQ(played.course[3], "wave 1 of 2 released: 5 enemies, the next after 3 deaths");
    // The result screen pays the level's reward and counts it up.
    EXPECT_TRUE(r.screen.shown);
    EXPECT_EQ(r.screen.reward, "150");
    EXPECT_EQ(r.screen.kills, "8");
    EXPECT_EQ(r.screen.cashPaid, 150);
    EXPECT_EQ(r.screen.experiencePaid, 75);
    EXPECT_GE(r.screen.stars, 1);
    // The second wave comes with the third death, before the first wave is gone.
    auto at = [&](const std::string& line) {
        return std::find(played.course.begin(), played.course.end(), line) - played.course.begin();
    };
    EXPECT_EQ(at("wave 2 of 2 released: 3 enemies"), at("death 3 of 8: 5 left") + 1);
    InGameController* controller = InGameController::Instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_FALSE(controller->isGameOver);
}

// Only the tutorial ends the tutorial level: with none in the scene there is
// nothing to play, and the run says so at once instead of waiting out its time.
TEST_F(MissionTest, TheAutomaticPlayerFollowsTheTutorialThroughTheOnScreenControls) {
    PlayedMission played = Play(engine, "Mission 1", 0);
    const MissionRunResult& r = played.result;
    ASSERT_TRUE(r.ran()) << r.error;
    SCOPED_TRACE(Joined(played.course));
    EXPECT_FALSE(r.nothingToPlay);
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.failed);
    EXPECT_LT(r.seconds, 60.0) << "nine steps, two seconds apart after each use";
    EXPECT_TRUE(r.screen.shown);
    EXPECT_EQ(prefs().GetString(PrefKeys::kTutorialCompleted), "Completed");
    EXPECT_EQ(CountLinesStartingWith(played.course, "time limit"), 0);
}

TEST_F(MissionTest, ARunStopsOnTheFrameItsWatchSaysSo) {
    MissionRunSettings settings;
    settings.level = 1;
    int frames = 0;
    settings.keepPlaying = [&] { return ++frames < 30; };
    MissionRunResult r = PlayMissionAutomatically(engine, settings, nullptr);
    ASSERT_TRUE(r.ran()) << r.error;
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(r.seconds, 30 * settings.frameSeconds, 1e-6);
}
