// The HUD and its screens in the real gameplay scene: the typed objective
// and tap to play, the end screens and their delays, the result sequence
// that pays and counts up, pause and resume, and the screens' buttons.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "support/TempDir.h"
#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "mission/BaseUI.h"
#include "mission/HudReadouts.h"
#include "mission/MissionDemoPilot.h"
#include "mission/InGameUIController.h"
#include "mission/InputControl.h"
#include "platform/kits/fps/KitInput.h"
#include "mission/MissionAutoPlay.h"
#include "platform/kits/ads/AdSettings.h"
#include "mission/MissionServices.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Each step the tests take is one sixtieth of a second, so waits are whole frames and a time is
// met to within a frame or so, not exactly.
constexpr double kFrame = 1.0 / 60;

// Copies the messages out of the sink in the order they were logged. The sink is shared by the
// process, so the result covers everything since it was last cleared, not just the last call.
std::vector<std::string> ErrorsLogged() {
    std::vector<std::string> errors;
    for (const LogEntry& e : LogSink::Instance().Entries())
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    return errors;
}

// A soldier that counts its resets.
class ResettableSoldier : public Component, public MissionSoldier {
public:
    // Public so that a test can read it straight after the call that should have reset the
    // soldier, with no frame in between.
    int resets = 0;
    // The odd spelling belongs to the MissionSoldier interface. It has to match, or override fails
    // to compile.
    void SetEnemytoDefualtState() override { ++resets; }
};

// Loads a mission into the fixture's engine and drives it frame by frame. Load fills mission and
// hud with plain pointers into the loaded scene, so after another scene change they are out of
// date until Load runs again.
struct HudTest : MissionTest {
    InGameController* mission = nullptr;
    InGameUIController* hud = nullptr;

    // No ad network fills: an interstitial at the end of one case's result
    // sequence would otherwise hold game time into the next case.
    HudTest() { ads_sim::InstallAdSettings(ads_sim::NoAdSettings()); }
    // Puts the test ad settings back, so that the setting without fills does not carry over into
    // tests that run later in the same process.
    ~HudTest() override { ads_sim::InstallAdSettings(ads_sim::TestAdSettings()); }

    // The ASSERT macros need a function that returns void, and a failed one leaves just this
    // helper. The failure is recorded, but the calling test goes on to its next line.
    void Load(const std::string& campaign, int level) {
        std::string error;
        ASSERT_TRUE(SelectMissionLevel(engine, campaign, level, error)) << error;
        // The level has to be selected first, because the scene to load is asked of
        // MissionManager, which answers for the current selection.
        ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        mission = InGameController::Instance();
        ASSERT_NE(mission, nullptr);
        hud = engine.FindInScene<InGameUIController>();
        ASSERT_NE(hud, nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Rounds to the nearest whole frame: 1.9 s is 114 frames and 0.2 s is 12. Without the added
    // half, a quotient just under a whole number would lose a frame. The frames are stepped
    // whatever the time scale is, so with a scale of 0 they pass no game time.
    void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
    void TapWhenOffered() {
        // The bound of 6000 frames is 100 s, so a button that is not offered fails the test
        // instead of hanging it.
        for (int i = 0; i < 6000 && !hud->waitingForTap(); ++i) engine.Step(kFrame);
        ASSERT_TRUE(hud->waitingForTap());
        hud->objectiveBtn->Find<Button>()->Press();
    }
    // Null while no screen is open, which is why callers test it before they ask for more.
    BaseUI* Screen() const { return hud->currentScreen(); }
    // An empty name means that no panel is open. The tests compare with it to show that a screen
    // has not come yet.
    std::string ScreenName() const { return hud->currentPanel ? hud->currentPanel->name : ""; }
    void RunSequence() {
        // Waits for two things in one loop: the screen to open, during which Screen() is null, and
        // its sequence to finish. A test may therefore call this right after the mission ends,
        // provided game time is running, since the delay before the screen is in game time.
        for (int i = 0; i < 6000 && !(Screen() && Screen()->sequenceDone()); ++i) engine.Step(kFrame);
        ASSERT_TRUE(Screen() && Screen()->sequenceDone());
    }
};

}  // namespace

TEST_F(HudTest, TheObjectiveTypesInRealTimeThenTapToPlayStartsTheLevelOnce) {
    Load("Mission 1", 1);
    MissionManager* missions = MissionManager::Instance();
    // Changed after Load but before the first frame, so the typing starts with the new text. Index
    // 0 is the campaign and index 1 the level that was loaded.
    missions->TotalMissions[0].MSG[1] = "0123456789";  // ten letters: the button after 1.1 s
    Time::SetTimeScale(0);                               // real time: typing runs while paused
    const double start = engine.clock().realTime;
    for (int i = 0; i < 600 && !hud->waitingForTap(); ++i) engine.Step(kFrame);
    // Allows from 1.1 s less one frame to 1.1 s plus three, about 1.083 to 1.15 s, since the
    // button can appear only on a frame.
    EXPECT_NEAR(engine.clock().realTime - start, 1.1 + kFrame, 2 * kFrame);
    EXPECT_EQ(hud->objectiveText->text, "0123456789");
    // The tap is what releases the first wave, so the enemy total stays 0 however long the
    // objective has been up.
    EXPECT_EQ(mission->_levelManager->totalEnemies, 0) << "nothing is released before the tap";
    ASSERT_TRUE(mission->GameControls);
    EXPECT_FLOAT_EQ(mission->GameControls->alpha(), hud->controlsAlphaBeforePlay)
        << "the controls fade behind the objective";

    Button* tap = hud->objectiveBtn->Find<Button>();
    tap->Press();
    tap->Press();  // a second tap in the same frame does not release the first wave again
    // The test stopped time itself, so the tap must start it again, or the level would stand
    // still.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(hud->objectivePanel->activeSelf());
    EXPECT_FLOAT_EQ(mission->GameControls->alpha(), 1.0f) << "and come back with play";
    _LevelManager& level = *mission->_levelManager;
    // Waves count from 0. Still being on the first wave, with all of its enemies left, shows that
    // two presses acted as one.
    EXPECT_EQ(level.currentWave, 0);
    EXPECT_GT(level.totalEnemies, 0);
    EXPECT_EQ(level.totalEnemiesLeft, level.totalEnemies);
}

TEST_F(HudTest, CompletionShowsItsScreenTwoSecondsLaterAndNeverTheFailureScreen) {
    Load("Mission 1", 1);
    TapWhenOffered();
    Frames(1);
    // The first result wins. LevelFailed comes in the same frame, before any screen is up, so the
    // mission has to remember that it is over from the call itself and not from an open screen.
    mission->MissionComplete();
    mission->LevelFailed();  // too late: the mission is over
    Run(1.9);
    EXPECT_EQ(ScreenName(), "") << "not before 2 s";
    Time::SetTimeScale(0);
    // Sixty frames pass with time stopped. Added to the 1.9 s already run they would go well past
    // 2 s, so a wait in real time would open the screen here.
    Run(1.0);
    EXPECT_EQ(ScreenName(), "") << "the wait is in game time";
    Time::SetTimeScale(1);
    // Brings the game time to 2.1 s, just past the delay; the stopped second does not count.
    Run(0.2);
    EXPECT_EQ(ScreenName(), "MissionCompleted");
    RunSequence();
    EXPECT_EQ(Time::timeScale(), 0) << "the sequence freezes the game behind the screen";
    int screens = 0;
    // Counts the screens in the whole scene, not just the current one, so a failure screen opened
    // behind the completion screen would be found too.
    for (const auto* ui : engine.FindAllInScene<BaseUI>(true)) screens += ui ? 1 : 0;
    EXPECT_EQ(screens, 1);
}

TEST_F(HudTest, FailureResetsSoldiersAtOnceAndShowsItsScreenAfterOneAndAHalfSeconds) {
    Load("Mission 1", 1);
    // Added after Load, so that it belongs to the scene being played when the mission looks for
    // its soldiers.
    auto* soldier = engine.New("Soldier")->Add<ResettableSoldier>();
    TapWhenOffered();
    Frames(1);
    mission->LevelFailed();
    // The reverse of the completion test: once failed, a mission can't be completed, and the
    // screen that follows is still the failure one.
    mission->MissionComplete();
    // Checked with no frame stepped, so the reset has to happen inside LevelFailed and not with
    // the delayed screen.
    EXPECT_EQ(soldier->resets, 1);
    EXPECT_EQ(hud->MapCanvas->alpha(), 0);
    // 84 frames reach 1.4 s, just short of the delay; the next 12 reach 1.6 s, just past it.
    Run(1.4);
    EXPECT_EQ(ScreenName(), "");
    Run(0.2);
    EXPECT_EQ(ScreenName(), "MissionFailed");
    RunSequence();
    EXPECT_EQ(ErrorsLogged(), std::vector<std::string>{});
}

TEST_F(HudTest, TheResultSequencePaysAndCountsUp) {
    // Reward and xp are what the level offers; the paid values are what the store should gain. The
    // shown reward is the paid sum, not the offered one.
    struct Case {
        const char* what;
        bool complete;
        int reward, xp;
        int paidCash, paidXp;
        const char* shownReward;
    };
    // A fifth of 150 is 30 and a fifth of 40 is 8. The case with nothing to pay still has to run
    // its sequence to the end and show a 0.
    const Case cases[] = {
        {"completion pays in full", true, 150, 40, 150, 40, "150"},
        {"failure pays a fifth", false, 150, 40, 30, 8, "30"},
        {"nothing to pay", true, 0, 0, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load("Mission 1", 1);
        // Set after Load and before the mission ends, since the reward is read when it is paid.
        // Each case writes its own values over those of the case before.
        MissionManager::Instance()->TotalMissions[0].reward[1] = c.reward;
        MissionManager::Instance()->TotalMissions[0].Xp[1] = c.xp;
        StoreManager* store = StoreManager::Instance();
        // Balances carry over from case to case, so the test compares the gain since this point
        // and not the totals.
        const int cash = store->GetTotalCoins(), xp = store->GetTotalXP();
        TapWhenOffered();
        Frames(1);
        if (c.complete)
            mission->MissionComplete();
        else
            mission->LevelFailed();
        // Long enough for both delays, 2 s after completion and 1.5 s after failure. The screen is
        // up by then, and the payment must be made already.
        Run(2.05);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(store->GetTotalCoins() - cash, c.paidCash) << "paid before anything shows";
        EXPECT_EQ(store->GetTotalXP() - xp, c.paidXp);
        RunSequence();
        EXPECT_EQ(Screen()->TotalRewardText->text, c.shownReward);
        EXPECT_EQ(Screen()->TotalKillText->text, "0");
        // The counting is for show. Once it has ended, the balance must be the same as before it
        // began.
        EXPECT_EQ(store->GetTotalCoins() - cash, c.paidCash) << "paid once";
        // The sequence leaves the time scale at 0, and the scale is shared, so it is put back
        // before the next case loads its level.
        Time::SetTimeScale(1);
    }
}

// Calls the star rule directly, without a scene, so that the edges of its ranges can be checked
// one by one.
TEST(ResultStars, ComeFromHitPointsOnCompletionAndKillsOnFailure) {
    struct Case {
        bool completed;
        float hitPoints;
        int kills;
        int stars;
    };
    // On completion, more than 60 hit points give three stars, more than 30 give two, and the rest
    // give one, even at 0. Both limits belong to the lower band: 60.5 gives three, 60 gives two.
    // On failure hit points don't count: 3 kills earn the single star and 2 earn none.
    const Case cases[] = {
        {true, 100, 0, 3}, {true, 75, 0, 3}, {true, 60.5f, 0, 3}, {true, 60, 0, 2}, {true, 31, 0, 2},
        {true, 30, 0, 1},  {true, 0, 9, 1},  {false, 100, 3, 1},  {false, 100, 2, 0}, {false, 0, 40, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultStars(c.completed, c.hitPoints, c.kills), c.stars)
            << (c.completed ? "complete" : "failed") << " hp " << c.hitPoints << " kills " << c.kills;
}

TEST_F(HudTest, TheCashCountsUpInAboutFiftyFramesShowingRoundedSteps) {
    struct Case {
        int reward;
        // A reward of 150 moves in steps of 3, so it begins 3, 6. A reward of 75 moves in steps of
        // 1.5, so it begins 2, 3.
        const char* first;  // the first step shown: a fiftieth, rounded halves to even
        const char* second;
        // Counts changes of the text, not steps. With a reward of 25, several of the fifty steps
        // round to the same number, so just the 26 values from 0 to 25 can appear.
        size_t fewest, most;  // changes of the shown number
    };
    const Case cases[] = {
        {150, "3", "6", 45, 52},
        {25, "0", "1", 20, 30},   // steps of 0.5: 0.5 shows 0, 1.5 shows 2, 2.5 shows 2
        {75, "2", "3", 45, 52},   // steps of 1.5: 1.5 shows 2, 3 shows 3, 4.5 shows 4
        {0, "0", "", 1, 1},       // nothing to count: the total at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reward " + std::to_string(c.reward));
        Load("Mission 1", 1);
        MissionManager::Instance()->TotalMissions[0].reward[1] = c.reward;
        TapWhenOffered();
        Frames(1);
        mission->MissionComplete();
        // Holds each text once for as long as it stays up. A frame that shows the same number
        // again adds nothing.
        std::vector<std::string> shown;
        // Stepped by hand instead of through RunSequence, because the text must be looked at after
        // each frame to catch the steps in between.
        for (int i = 0; i < 3000 && !(Screen() && Screen()->sequenceDone()); ++i) {
            engine.Step(kFrame);
            if (Screen() && Screen()->TotalRewardText && !Screen()->TotalRewardText->text.empty() &&
                (shown.empty() || shown.back() != Screen()->TotalRewardText->text))
                shown.push_back(Screen()->TotalRewardText->text);
        }
        // Has to be an ASSERT: the lines below read the first and last entries, which don't exist
        // if nothing was shown.
        ASSERT_GE(shown.size(), c.fewest);
        EXPECT_LE(shown.size(), c.most);
        EXPECT_EQ(shown[0], c.first);
        // A reward of 0 shows its total at once and has no second entry to compare.
        if (shown.size() > 1) {
            EXPECT_EQ(shown[1], c.second);
        }
        EXPECT_EQ(shown.back(), std::to_string(c.reward));
        EXPECT_EQ(Screen()->starsShown(), 3) << "the player is unhurt";
        Time::SetTimeScale(1);
    }
}

TEST_F(HudTest, CompletionMovesTheSelectionOnAndChoosesTheMenuToOpen) {
    // Progress becomes the larger of the old value and the level after the one played, and stops
    // at 8. Playing level 2 with 5 unlocked selects level 3, while progress stays 5, the larger of
    // 5 and 3.
    struct Case {
        int unlockedBefore;
        int level;
        const char* menu;
        int selectedAfter;
        int unlockedAfter;
    };
    const Case cases[] = {
        {0, 0, "MissionSelection", 1, 1},  // the very first tutorial run
        {1, 1, "LevelSelection", 2, 2},
        {8, 8, "LevelSelection", 8, 8},    // the campaign's last level: nothing past it
        {5, 2, "LevelSelection", 3, 5},    // an earlier level replayed: progress stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Progress is kept in the preferences under the campaign's name. It is written before Load
        // and again for each case, as the case before has moved it on.
        prefs().SetInt("Mission 1", c.unlockedBefore);
        Load("Mission 1", c.level);
        TapWhenOffered();
        Frames(1);
        mission->MissionComplete();
        // Just past the 2 s delay. The selection, the menu and the saved progress must be settled
        // by the time the screen is up, without waiting for its sequence.
        Run(2.1);
        MissionManager* missions = MissionManager::Instance();
        EXPECT_EQ(missions->CurrentMenu, std::string(c.menu));
        EXPECT_EQ(missions->SelectedLevel, c.selectedAfter);
        EXPECT_EQ(prefs().GetInt("Mission 1"), c.unlockedAfter);
        Time::SetTimeScale(1);
    }
}

TEST_F(HudTest, PauseFreezesTheGameAndFreesTheMouseAndResumeRestoresBoth) {
    Load("Mission 1", 1);
    TapWhenOffered();
    Frames(2);
    EXPECT_TRUE(hud->WantsMouseLook());
    hud->pauseClicked();
    // Pressed again before a frame has run. The second press must neither open another panel nor
    // work as a resume.
    hud->pauseClicked();  // one screen at a time
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(ScreenName(), "PausePanel");
    EXPECT_TRUE(Screen()->PanelRoot->activeSelf());
    EXPECT_FALSE(hud->WantsMouseLook());
    EXPECT_EQ(hud->MapCanvas->alpha(), 0);
    EXPECT_FALSE(hud->player->crosshair->activeSelf());
    // Frames go on while time is stopped, and the pause must hold through them before Resume is
    // called.
    Frames(2);
    Screen()->Resume();
    // The panel, the map and the crosshair are looked at one frame after Resume.
    Frames(1);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(ScreenName(), "");
    EXPECT_EQ(hud->MapCanvas->alpha(), 1);
    EXPECT_TRUE(hud->MapCanvas->interactable());
    EXPECT_TRUE(hud->player->crosshair->activeSelf());
    EXPECT_TRUE(hud->WantsMouseLook());
}

TEST_F(HudTest, ReplayPressedTwiceChangesSceneOnce) {
    Load("Mission 1", 1);
    TapWhenOffered();
    Frames(1);
    // Replay is pressed on the pause screen, so it starts with time stopped and has to set it
    // going again as well as change the scene.
    hud->PauseMenu();
    BaseUI* screen = Screen();
    screen->Replay();
    screen->Replay();
    EXPECT_TRUE(screen->isLoadingStart);
    // The second press comes while the first one's routine is still waiting to run. A second
    // routine would load the scene twice.
    EXPECT_EQ(screen->RoutineCount(), 1) << "one scene change under way";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(mission->Player->activeSelf());
    Frames(30);
    InGameController* reloaded = InGameController::Instance();
    ASSERT_NE(reloaded, nullptr);
    // The mission pointer still holds the address from before the reload. It is compared here but
    // not followed, since its scene has been replaced.
    EXPECT_NE(reloaded, mission) << "the level's scene was loaded again";
}

TEST_F(HudTest, AutoFireToggleAndSensitivityAreSaved) {
    Load("Mission 1", 1);
    TapWhenOffered();
    Frames(1);
    hud->PauseMenu();
    Frames(1);
    BaseUI* screen = Screen();
    const bool before = mission->isAutoFire;
    // The first object shows that auto fire is on and the second that it is off, so exactly one of
    // them is active at a time.
    ASSERT_EQ(screen->AutoFireObjects.size(), 2u);
    // Toggles twice, so both directions are checked whichever way the setting starts.
    for (int i = 0; i < 2; ++i) {
        screen->IsAutoFire();
        EXPECT_EQ(prefs().GetInt(PrefKeys::kIsAutoFireOn), mission->isAutoFire ? 1 : 0);
        EXPECT_NE(screen->AutoFireObjects[0]->activeSelf(), screen->AutoFireObjects[1]->activeSelf());
        EXPECT_EQ(screen->AutoFireObjects[0]->activeSelf(), mission->isAutoFire);
    }
    EXPECT_EQ(mission->isAutoFire, before) << "twice ends where it started";

    EXPECT_FLOAT_EQ(screen->SensitivityBar->value(), 1.1f) << "the first-run value";
    // Moving the slider has to do two things at once: save the value for later runs and change the
    // mouse look that is already in play.
    screen->SensitivityBar->SetValue(2.0f);
    EXPECT_FLOAT_EQ(prefs().GetFloat(PrefKeys::kSensitivity), 2.0f);
    EXPECT_FLOAT_EQ(hud->mouseLook->sensitivity, 2.0f);
}

TEST_F(HudTest, WeaponImagesFollowTheWeaponAndTheTutorialHasItsOwnSet) {
    struct Case {
        const char* campaign;
        int level;
        // Only level 0 of Mission 1 counts as the tutorial here; level 0 of Mission 2 uses the
        // ordinary images.
        bool tutorialSet;
    };
    const Case cases[] = {{"Mission 1", 1, false}, {"Mission 1", 0, true}, {"Mission 2", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campaign) + " " + std::to_string(c.level));
        Load(c.campaign, c.level);
        const auto& used = c.tutorialSet ? hud->tutorial_wpChangeImages : hud->wpChangeImages;
        const auto& other = c.tutorialSet ? hud->wpChangeImages : hud->tutorial_wpChangeImages;
        // A weapon is matched to its image by the image object's name, so renaming either one
        // breaks the link.
        hud->UpdateWeaponBtnImage("Rifle MP5");
        for (const auto& image : used) EXPECT_EQ(image->activeSelf(), image->name == "Rifle MP5") << image->name;
        // Cleared so that the count below sees only what the unknown name logs.
        LogSink::Instance().Clear();
        hud->UpdateWeaponBtnImage("No Such Weapon");
        // The same unknown name again must not warn a second time. Each case expects one warning
        // of its own, so what has been warned about does not outlast a reload of the HUD.
        hud->UpdateWeaponBtnImage("No Such Weapon");
        for (const auto& image : used) EXPECT_FALSE(image->activeSelf()) << image->name;
        int warnings = 0;
        for (const LogEntry& e : LogSink::Instance().Entries())
            warnings += e.message == "InGameUIController: no weapon image named \"No Such Weapon\"";
        EXPECT_EQ(warnings, 1);
        // The set not in use must stay dark, or two images would overlap on the button.
        for (const auto& image : other) EXPECT_FALSE(image->activeSelf()) << image->name;
    }
}

// Builds its own engine instead of using HudTest, because the content folder has to be empty and
// no scene can be loaded from it.
TEST(HudScreens, AScreenTemplateThatCannotLoadIsOneClearErrorAndTheGameGoesOn) {
    sortie::testing::TempDir empty("sortie-no-screens");
    EngineConfig config;
    // The temporary folder exists but holds nothing, so the pause screen's template cannot be
    // found.
    config.contentRoot = empty.Path();
    Engine engine(config);
    InstallPreferences(PreferenceStore::OpenInMemory());
    LogSink::Instance().Clear();
    GameObject* canvas = engine.New("Canvas");
    auto* hud = engine.New("HUD")->Add<InGameUIController>();
    // Wired by hand, as there is no scene file here to do it.
    hud->Canvas_Ref = canvas;
    // One step lets the new HUD start up before it is asked for a screen.
    engine.Step(kFrame);
    hud->PauseMenu();
    const std::vector<std::string> errors = ErrorsLogged();
    ASSERT_EQ(errors.size(), 1u);
    // The error must name the template that failed, so that a missing file can be traced from the
    // log.
    EXPECT_NE(errors[0].find("PrefabUI/PausePanel"), std::string::npos) << errors[0];
    EXPECT_FALSE(hud->currentPanel);
    EXPECT_EQ(Time::timeScale(), 0) << "still paused: the player resumes with the pause key";
    // The preferences are installed for the whole process, so the store in memory is taken away
    // again before another test runs.
    InstallPreferences(nullptr);
}

TEST_F(HudTest, PlantingWithoutABombSiteOnlyLogs) {
    Load("Mission 1", 1);
    hud->CallEventPlanting(true);
    bool logged = false;
    // Searches all the entries, because loading the level logs lines of its own.
    for (const LogEntry& e : LogSink::Instance().Entries()) logged = logged || e.message == "isToDefuse True";
    EXPECT_TRUE(logged);
}

TEST_F(HudTest, AThrownGrenadeIsUsedUpOnlyInTheBasicCampaignAfterItsTutorial) {
    struct Case {
        const char* campaign;
        int level;
        bool unlockedAll;
        int after;  // from a stock of 3
    };
    const Case cases[] = {
        {"Mission 1", 1, false, 2},
        {"Mission 1", 0, false, 3},  // the tutorial
        {"Mission 2", 2, false, 3},
        {"Mission 1", 3, true, 3},   // every weapon bought at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campaign) + " " + std::to_string(c.level));
        // Written in each case, true or not, since the preference would otherwise carry over from
        // the case before.
        prefs().SetString(PrefKeys::kUnlockedAll, c.unlockedAll ? "true" : "");
        Load(c.campaign, c.level);
        prefs().SetInt(PrefKeys::kTotalGrenades, 3);  // after the first-run stock was set
        Frames(1);
        // Calls the hook the kit uses to report a throw, so the stock is tested without playing
        // the throw itself.
        KitHooksInstalled().GrenadeThrown();
        EXPECT_EQ(prefs().GetInt(PrefKeys::kTotalGrenades), c.after);
        // No frame is stepped after the throw, so the hook must update the label itself.
        EXPECT_EQ(hud->GrandeCount->text, std::to_string(c.after));
    }
}

TEST_F(HudTest, NextGoesThroughTheMainMenuWhichPlaysTheFollowingLevel) {
    prefs().SetInt("Mission 1", 1);
    Load("Mission 1", 1);
    TapWhenOffered();
    Frames(1);
    mission->MissionComplete();
    // Also covers the 2 s before the screen opens, and leaves time stopped, which is why the time
    // scale is checked after the next call.
    RunSequence();
    Screen()->LoadNextLevel();
    EXPECT_EQ(Time::timeScale(), 1);
    Frames(10);
    ASSERT_EQ(engine.ActiveSceneName(), "MainMenuUI");
    auto* menu = engine.FindInScene<MainUIController>();
    ASSERT_NE(menu, nullptr);
    // The menu opens on the screen that completion chose, not on its first page, so that choice
    // has to survive the scene change.
    EXPECT_EQ(menu->CurrentScreenName(), "LevelSelection");
    EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 2);
    menu->OpenMenu("StartGame");
    // There is no InGameController in the menu, so one appearing means that the gameplay scene is
    // up. The wait is at most 600 frames, or 10 s.
    for (int i = 0; i < 600 && !InGameController::Instance(); ++i) Frames(1);
    InGameController* next = InGameController::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->levelNo, 2);
    // Finding the text at position 0 means the name begins with it; whatever follows is allowed.
    EXPECT_EQ(next->currentLevelObj->name.find("Mission_2"), 0u) << next->currentLevelObj->name;
}

TEST_F(HudTest, AGrenadeNeedsOneInStockOrElseTheVideoOfferOpens) {
    struct Case {
        const char* campaign;
        int level;
        // A grenade in stock is enough anywhere. With none, the throw is still allowed in Mission
        // 1 if everything is unlocked, and in its level 0; level 0 of Mission 2 gets no such
        // exception.
        int stock;
        bool unlockedAll;
        bool allowed;
    };
    const Case cases[] = {
        {"Mission 1", 1, 1, false, true},
        {"Mission 1", 1, 0, false, false},
        {"Mission 1", 1, 0, true, true},   // every weapon bought at once
        {"Mission 1", 0, 0, false, true},  // the tutorial
        {"Mission 2", 0, 0, false, false},
        {"Mission 2", 3, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.campaign) + " " + std::to_string(c.level) + " stock " + std::to_string(c.stock));
        prefs().SetString(PrefKeys::kUnlockedAll, c.unlockedAll ? "true" : "");
        Load(c.campaign, c.level);
        // Set after Load, as the first run puts its own stock into the preferences and would
        // overwrite this one.
        prefs().SetInt(PrefKeys::kTotalGrenades, c.stock);
        Frames(1);
        // The grenade button goes down, then up again.
        InputControl* control = mission->Player->Find<InputControl>();
        KitInput* input = mission->Player->Find<KitInput>();
        ASSERT_TRUE(control && input);
        control->GrenadeThrow(true);
        EXPECT_EQ(input->grenadeHold, c.allowed);
        // A refused press opens the offer, and an allowed one must leave it closed.
        EXPECT_EQ(hud->GrenadeVideoPanel->activeSelf(), !c.allowed);
        control->GrenadeThrow(false);
        EXPECT_FALSE(input->grenadeHold);
        // True even where the press was refused: the kit's own hook lets throws through, and
        // InputControl alone decides on the stock. Having both decide would mean two rules to keep
        // in step.
        EXPECT_TRUE(KitHooksInstalled().GrenadeThrowAllowed()) << "the button's gate is the one";
        EXPECT_EQ(Time::timeScale(), c.allowed ? 1 : 0) << "the offer stops the game";
        if (!c.allowed) {
            hud->WatchVideoToGetGrenade();  // no network fills: nothing to watch
            EXPECT_TRUE(hud->VideoNotAvaiblePanel->activeSelf());
            EXPECT_FALSE(hud->VideoPanelRoot->activeSelf());
            // Closes the offer and starts time again, though no video was watched.
            hud->ResumeGameAfterVideo();
            EXPECT_FALSE(hud->GrenadeVideoPanel->activeSelf());
            EXPECT_EQ(Time::timeScale(), 1);
        }
    }
}

TEST_F(HudTest, TheTargetPreviewShowsTheTargetsPlaceWithTheMouseFreeAndNoReadoutsUntilBegin) {
    for (const auto& [campaign, level] : {std::pair{"Mission 1", 6}, std::pair{"Mission 2", 4}}) {
        SCOPED_TRACE(std::string(campaign) + " level " + std::to_string(level));
        Load(campaign, level);  // levels that show their target first
        HudReadouts* readouts = engine.FindInScene<HudReadouts>();
        ASSERT_TRUE(readouts && readouts->group);
        EXPECT_FALSE(hud->WantsMouseLook()) << "the objective is up";
        TapWhenOffered();
        Frames(1);
        ASSERT_TRUE(mission->BeginGamePanel->activeSelf());
        EXPECT_FALSE(hud->WantsMouseLook());
        // The group stays active and is hidden through its alpha, so it can come back without
        // being built again.
        EXPECT_EQ(readouts->group->alpha(), 0.0f) << "no health or rounds while the player is switched off";
        GameObject* preview = mission->_levelManager->currentLevel.ShowTargetOnStart.get();
        ASSERT_NE(preview, nullptr);
        Camera* drawnLast = nullptr;
        // Finds the camera with the greatest depth, which draws last and so ends up on top. On a
        // tie the first one found is kept.
        for (Camera* c : Camera::allCameras())
            if (!drawnLast || c->depth > drawnLast->depth) drawnLast = c;
        ASSERT_NE(drawnLast, nullptr);
        EXPECT_TRUE(drawnLast->transform().IsChildOf(&preview->transform())) << "the preview's own camera ends on top";

        mission->BeginGameBtnPressed();
        Frames(1);
        EXPECT_TRUE(hud->WantsMouseLook());
        EXPECT_EQ(readouts->group->alpha(), 1.0f);
        // Once play begins, no camera of the preview may remain in the list, or it would go on
        // drawing over the player's view.
        for (Camera* c : Camera::allCameras()) EXPECT_FALSE(c->transform().IsChildOf(&preview->transform()));
    }
}

TEST_F(HudTest, TheDemoPilotBeginsAfterALookAtTheTargetPreview) {
    Load("Mission 1", 6);
    // Added after Load, so it lives in the mission's scene. The test does not tap, so reaching the
    // preview shows that the pilot did.
    MissionDemoPilot* pilot = engine.New("Pilot")->Add<MissionDemoPilot>();
    for (int i = 0; i < 6000 && !mission->BeginGamePanel->activeSelf(); ++i) engine.Step(kFrame);
    ASSERT_TRUE(mission->BeginGamePanel->activeSelf()) << "the pilot tapped to play";
    // Stops 0.2 s short of the pilot's preview time; the 0.3 s that follow end 0.1 s past it.
    Run(pilot->previewSeconds - 0.2);
    EXPECT_TRUE(mission->BeginGamePanel->activeSelf()) << "still looking";
    Run(0.3);
    EXPECT_FALSE(mission->BeginGamePanel->activeSelf());
    EXPECT_TRUE(mission->Player->activeSelf());
}
