/*
 * Plays a full round through the menus by clicking buttons: start scene, main menu, campaign,
 * level, mission and home again. Walk runs these stages in order, and each relies on the screen
 * the one before it left up. Stages advance the engine themselves through Step, Frames and Until,
 * so waiting is measured in game time. They share result_, which gathers the visited screens, the
 * mission's outcome, the slowest menu frame and the reason for stopping.
 */
#include "menus/MainMenuAutoWalk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ads/CustomAdsController.h"
#include "menus/MainMenuTutorial.h"
#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/StarterGameScene.h"
#include "menus/StoreManager.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "platform/core/Engine.h"
#include "platform/kits/ads/TestAdScreen.h"
#include "platform/ui/Button.h"
#include "platform/ui/UITestDriver.h"

namespace sortie {

namespace {

class MenuWalk {
public:
    MenuWalk(Engine& engine, const MenuWalkSettings& settings, const MissionCourseReport& report)
        : engine_(engine), settings_(settings), report_(report), ui_(engine, settings.frameSeconds) {}

    MenuWalkResult Walk() {
        // The first stage to return false skips the rest. The result still holds the screens seen
        // up to then, with error set by Fail.
        if (!Start() || !MainMenu() || !Campaign() || !Level() || !Mission() || !Home()) return result_;
        Say("went round: " + Visited());
        char worst[64];
        std::snprintf(worst, sizeof worst, "%.1f", result_.worstMenuFrameMs);
        Say(std::string("worst menu frame (game logic, scene loads included): ") + worst + " ms");
        return result_;
    }

private:
    void Say(const std::string& line) const {
        if (report_) report_(line);
    }
    void Visit(const std::string& where, const std::string& line) {
        result_.visited.push_back(where);
        Say(line);
    }
    // Returns false so that a stage can record the reason and stop in one return statement.
    bool Fail(const std::string& why) {
        result_.error = why;
        Say("stopped: " + why);
        return false;
    }
    // Joins the names in order, as in "Start > MainMenu > MissionSelection", with no separator
    // before the first.
    std::string Visited() const {
        std::string all;
        for (const std::string& v : result_.visited) all += (all.empty() ? "" : " > ") + v;
        return all;
    }

    // One frame; while a menu scene is up, its wall time counts towards the
    // worst menu frame (scene loads included).
    void Step() {
        // Read before stepping, because the step may switch scenes: the frame that leaves a menu
        // still counts as a menu frame.
        const bool menu = engine_.ActiveSceneName() == "Start" || engine_.ActiveSceneName() == "MainMenuUI";
        const auto began = std::chrono::steady_clock::now();
        engine_.Step(settings_.frameSeconds);
        if (!menu) return;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        result_.worstMenuFrameMs = std::max(result_.worstMenuFrameMs, ms);
    }
    void Frames(double seconds) {
        // Counts game time, so 0.8 s at 1/60 is about 48 frames however long they take to compute.
        // The frame length must be above zero or the loop would not end.
        for (double t = 0; t < seconds; t += settings_.frameSeconds) Step();
    }
    template <class F>
    bool Until(F done) {
        // The condition is tested before each step, so one that already holds costs no frame. With
        // the default 60 s and 1/60 frames it gives up after about 3600 steps.
        for (double t = 0; t < settings_.waitSeconds; t += settings_.frameSeconds) {
            if (done()) return true;
            Step();
        }
        // One last test, since the final step may have been the one that fulfilled the condition.
        return done();
    }
    // A click where the button is drawn, once its screen has come in (the
    // buttons slide and grow into place).
    bool Click(const std::string& button) {
        Frames(0.8);
        // A full-screen ad covers the menus until it closes (headless, by
        // itself); a house ad is closed with its own button, as a person would.
        if (!Until([&] { return !engine_.FindInScene<ads_sim::TestAdScreen>(); }))
            return Fail("an ad stayed up over \"" + button + "\"");
        // At most three attempts, so an ad that will not close cannot hold the walk here; the
        // click below then decides whether it goes on.
        for (int tries = 0; tries < 3 && engine_.FindInScene<CustomAdsURL>(); ++tries) {
            Say("a house ad is up: close it");
            ui_.ClickButton("CloseButton");
            Frames(0.2);
        }
        if (ui_.ClickButton(button)) return true;
        return Fail("could not click \"" + button + "\"");
    }
    MainUIController* Menu() const { return engine_.FindInScene<MainUIController>(); }
    std::string Screen() const {
        // Looked up afresh on each call, because scene loads replace the menu's objects. With no
        // menu up the name is empty, which matches no screen a stage waits for.
        MainUIController* menu = Menu();
        return menu ? menu->CurrentScreenName() : std::string();
    }
    bool OnScreen(const std::string& screen) {
        if (Until([&] { return Screen() == screen; })) return true;
        return Fail("the screen \"" + screen + "\" did not open (\"" + Screen() + "\" is up)");
    }

    bool Start() {
        std::string error;
        if (!engine_.LoadSceneNow("Start", &error)) return Fail("scene \"Start\" not loaded: " + error);
        // One frame lets the new scene run before its consent panel is examined.
        Step();
        StarterGameScene* start = engine_.FindInScene<StarterGameScene>();
        if (!start) return Fail("the start scene has no StarterGameScene");
        if (start->panel && start->panel->activeInHierarchy()) {
            Visit("Consent", "start: the privacy-policy consent panel asks; accept");
            if (!Click("AcceptButton")) return false;
        } else {
            Visit("Start", "start: consent given on an earlier run; the main menu loads");
        }
        // Does not wait for the menu scene to load; MainMenu does that first.
        return true;
    }

    bool MainMenu() {
        // Both are required: the scene's name alone does not show that its controller can be
        // found.
        if (!Until([&] { return engine_.ActiveSceneName() == "MainMenuUI" && Menu(); }))
            return Fail("the main menu scene did not load");
        Step();
        StoreManager* store = StoreManager::Instance();
        Visit("MainMenu", "main menu: \"" + Screen() + "\" screen, cash " +
                              std::to_string(store ? store->GetTotalCoins() : 0) + ", experience " +
                              std::to_string(store ? store->GetTotalXP() : 0));
        Frames(0.5);
        if (MainMenuTutorial* tutorial = engine_.FindInScene<MainMenuTutorial>())
            if (tutorial->TutorialPanel && tutorial->TutorialPanel->activeInHierarchy()) {
                Say("main menu: the menu tutorial shows; skip it");
                if (!Click("Skip")) return false;
            }
        if (Screen() != "MainMenu") {
            Say("main menu: back to the main screen");
            // Goes back one screen per click. It also stops when one visited screen or none is
            // left; if that is not the main screen, Campaign's own click or wait reports the
            // trouble.
            while (Screen() != "MainMenu" && Menu() && Menu()->LastVisitScreens.size() > 1)
                if (!Click("BackButton")) return false;
        }
        return true;
    }

    bool Campaign() {
        if (!Click("PlayButton") || !OnScreen("MissionSelection")) return false;
        Visit("MissionSelection", "mission selection: choose \"" + settings_.campaign + "\"");
        // Any campaign name other than "Mission 2" picks the basic card.
        const std::string card = settings_.campaign == "Mission 2" ? "AdvancedMission" : "BasicMission";
        if (!Click(card) || !OnScreen("LevelSelection")) return false;
        return true;
    }

    bool Level() {
        MissionManager* missions = MissionManager::Instance();
        if (!missions) return Fail("no mission catalogue");
        // Read before the click, which may change SelectedLevel.
        const int level = settings_.level >= 0 ? settings_.level : missions->SelectedLevel;
        // Levels count from 0 but the buttons from 1, so level 0 presses "Level1".
        if (!Click("Level" + std::to_string(level + 1))) return false;
        // The click itself can succeed on a locked level, so the selection is compared afterwards:
        // if it did not move to the wanted level, the walk stops.
        if (missions->SelectedLevel != level) return Fail("level " + std::to_string(level) + " is locked");
        const std::string campaign = missions->GetSelectedMission();
        // The total is lowered by one to match the zero-based number beside it: level 2 of a
        // ten-level campaign reads "level 2 of 9".
        Visit("LevelSelection", "level selection: \"" + campaign + "\" level " + std::to_string(level) + " of " +
                                    std::to_string(missions->GetTotalLevel(campaign) - 1) + ", unlocked up to " +
                                    std::to_string(missions->GetunLockedLevels(campaign)) + ": \"" +
                                    missions->GetCurrentObjective(campaign, level) + "\"");
        return Click("StartButton");
    }

    bool Mission() {
        // Waits for the controller rather than a scene name, as levels may load differently named
        // scenes.
        if (!Until([&] { return InGameController::Instance() != nullptr; }))
            return Fail("the level's scene did not load");
        Visit("Mission", "loading done: scene \"" + engine_.ActiveSceneName() + "\"");
        MissionRunSettings run;
        // The menus have already loaded the level, so the mission player is told the scene is in
        // place.
        run.sceneLoaded = true;
        run.frameSeconds = settings_.frameSeconds;
        run.maxSeconds = settings_.maxMissionSeconds;
        // The mission's own lines are indented by two spaces to set them apart from the walk's.
        result_.mission = PlayMissionAutomatically(engine_, run, [this](const std::string& line) { Say("  " + line); });
        if (!result_.mission.ran()) return Fail(result_.mission.error);
        if (!result_.mission.screen.shown) {
            // Nothing ended the level (a tutorial level with no tutorial to follow):
            // home through the pause screen instead.
            Say("no result screen: home through the pause screen");
            if (!Click("PauseButton")) return false;
            Visit("Pause", "pause screen");
            // Still a success: Home looks for a button named "Home", on the pause screen here or
            // on the result screen otherwise.
            return true;
        }
        Visit("Result", std::string("result screen: ") + (result_.mission.completed ? "completed" : "failed"));
        return true;
    }

    bool Home() {
        if (!Click("Home")) return false;
        // Also waits for a screen name, so that the closing line reports an opened screen and not
        // an empty one.
        if (!Until([&] { return engine_.ActiveSceneName() == "MainMenuUI" && Menu() && !Screen().empty(); }))
            return Fail("the result screen's home did not reach the main menu");
        StoreManager* store = StoreManager::Instance();
        Visit("Home", "home: the main menu opens \"" + Screen() + "\", cash " +
                          std::to_string(store ? store->GetTotalCoins() : 0) + ", experience " +
                          std::to_string(store ? store->GetTotalXP() : 0));
        return true;
    }

    Engine& engine_;
    // Settings and report are held by reference and must outlive the walk. WalkTheMenus ensures
    // this by building the object and running it within one expression.
    const MenuWalkSettings& settings_;
    const MissionCourseReport& report_;
    UITestDriver ui_;
    MenuWalkResult result_;
};

}  // namespace

MenuWalkResult WalkTheMenus(Engine& engine, const MenuWalkSettings& settings, const MissionCourseReport& report) {
    return MenuWalk(engine, settings, report).Walk();
}

}  // namespace sortie
