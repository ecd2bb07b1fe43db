// The hub's analytics: each report reaches its service with the event name
// and parameters the game's analytics expect.
#include "AdsTestSupport.h"

#include "mission/MissionAutoPlay.h"
#include "platform/kits/analytics/AnalyticsEventLog.h"

namespace sortie::ads_test {
namespace {

// Flattens an event to one line so that a whole log can be compared as strings: service "engine",
// event "level_complete" and parameter level_index 3 become "engine level_complete level_index=3".
std::string Line(const analytics::AnalyticsEvent& e) {
    std::string line = e.service + " " + e.event;
    for (const auto& [k, v] : e.parameters) line += " " + k + "=" + v;
    return line;
}

TEST_F(AdsTest, EveryReportReachesItsServiceWithItsNameAndParameters) {
    // The whole log is compared below, so it is installed anew after the fixture's start-up and
    // before the first report.
    analytics::InstallAnalyticsLog(nullptr);
    UltimatePluginManager& h = hub();
    h.AnalyticsScreenVisit("InGameScreen");
    h.Analytics_LevelComplete(3);
    h.Analytics_LevelFailed(0);
    // The second argument becomes the parameter's name and the third its value, hence
    // "4=Completed"; the call with one argument sends no parameters.
    h.Analytics_CustomEvent("Mission 1", "4", "Completed");
    h.Analytics_CustomEvent("WatchVideo");
    h.LogEvent("Mission 2 lvl Failed5");
    // With a mission name the key is built from it, as in "Mission 1_Completed"; the calls with
    // only a number use the fixed keys LevelCompleted and LevelFailed.
    h.LogEventMissionComplete("Mission 1", 3);
    h.LogEventMissionFailed("Mission 2", 5);
    h.LogEventMissionComplete(7);
    h.LogEventMissionFailed(8);
    std::vector<std::string> lines;
    for (const auto& e : analytics::InstalledAnalyticsLog().Recent()) lines.push_back(Line(e));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "engine screen_visit screen_name=InGameScreen",
                         "engine level_complete level_index=3",
                         "engine level_fail level_index=0",
                         "engine Mission 1 4=Completed",
                         "engine WatchVideo",
                         "eventlog Mission 2 lvl Failed5",
                         "eventlog LevelProgression Mission 1_Completed=3",
                         "eventlog LevelProgression Mission 2_Failed=5",
                         "eventlog LevelProgression LevelCompleted=7",
                         "eventlog LevelProgression LevelFailed=8",
                     }));
}

TEST_F(AdsTest, TheHubIsFoundByTheMissionAndIsTheOnlyOne) {
    EXPECT_EQ(MissionAnalytics::Instance(), static_cast<MissionAnalytics*>(&hub()));
    // The fixture has already spawned one hub, so this is the second; the two frames of Run(0.1)
    // let its removal finish.
    Spawn("Managers/UltimatePluginManager");
    Run(0.1);
    EXPECT_EQ(engine->FindAllInScene<UltimatePluginManager>().size(), 1u) << "a later copy goes at creation";
    // Start clears the log before it spawns the managers, so the count covers the fixture's hub
    // and this copy.
    EXPECT_EQ(LogSink::Instance().Count("UltimatePlugin"), 2) << "both copies say so";
}

// The gameplay scene carries the ad managers: a mission played to its end
// sends its start, screen and completion events through the hub.
TEST_F(AdsTest, AMissionInTheGameplaySceneReportsThroughTheHub) {
    // The fixture's session goes first, so its managers cannot stand beside those the gameplay
    // scene brings.
    engine.reset();
    InstallPreferences(PreferenceStore::OpenInMemory());
    analytics::InstallAnalyticsLog(nullptr);
    engine = std::make_unique<Engine>(RealContent());
    MissionRunSettings run;
    run.campaign = "Mission 1";
    run.level = 2;
    MissionRunResult result = PlayMissionAutomatically(*engine, run, nullptr);
    ASSERT_TRUE(result.ran()) << result.error;
    // An unfinished mission would only give a confusing difference in the list below, so the test
    // stops here.
    ASSERT_TRUE(result.completed);
    std::vector<std::string> lines;
    for (const auto& e : analytics::InstalledAnalyticsLog().Recent()) lines.push_back(Line(e));
    // The order is part of the check. The custom event carries 3, one more than run.level, while
    // the other numbered events carry 2.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "engine screen_visit screen_name=InGameScreen",
                         "eventlog Mission 1 lvl Start 2",
                         "engine level_complete level_index=2",
                         "engine Mission 1 3=Completed",
                         "eventlog LevelProgression Mission 1_Completed=2",
                         "eventlog Mission 1 lvl Completed 2",
                     }));
}

}  // namespace
}  // namespace sortie::ads_test
