// The start scene and the main menu scene as they are authored: consent,
// the screens and their back history, level selection, the weapon and
// medikit stores, popups, the menu tutorial, UI animation, and the whole
// loop driven by clicks where the buttons are drawn.
#include <gtest/gtest.h>

#include "MenusTestSupport.h"
#include "ads/UltimatePluginManager.h"
#include "menus/AnimationHandler.h"
#include "menus/GenericPopUp.h"
#include "menus/MainMenuAutoWalk.h"
#include "menus/MainMenuTutorial.h"
#include "menus/GraphicsQualityChoice.h"
#include "menus/MainUIController.h"
#include "menus/MenuLinks.h"
#include "menus/MissionManager.h"
#include "menus/MissionManagerUI.h"
#include "menus/MissionSelectionUI.h"
#include "menus/PrefKeys.h"
#include "menus/StarterGameScene.h"
#include "menus/StoreController.h"
#include "menus/StoreManager.h"
#include "menus/StoreWeaponPicture.h"
#include "menus/WeaponSelectionUI.h"
#include "menus/WeaponUIController.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/analytics/AnalyticsEventLog.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

// The fixed step used by Frames and by the click driver, so a wait written in seconds always comes
// to the same number of frames.
constexpr double kFrame = 1.0 / 60;

// No ad network fills and the menus' pages have addresses, so every path
// that asks for a video takes its "no video" branch and nothing holds time.
ads_sim::AdSettings MenuAdSettings() {
    // The tests that open the store listing expect the address given here with an id query added
    // at the end, so the listing must be set without a query of its own.
    ads_sim::AdSettings s = ads_sim::NoAdSettings();
    s.links[menu_links::kPrivacyPolicy] = "https://example.com/privacy";
    s.links[menu_links::kStoreListing] = "https://example.com/store/details";
    s.links[menu_links::kDeveloperPage] = "https://example.com/store/developer";
    return s;
}

// LoadMenu fills in the menu pointer and must run before a test uses it. Each load builds a new
// scene, so pointers to components of the previous one have to be looked up again afterwards.
struct MainMenuTest : MenusTest {
    MainUIController* menu = nullptr;

    MainMenuTest() { ads_sim::InstallAdSettings(MenuAdSettings()); }
    // The ad settings are installed for the whole process, so the usual test settings are put back
    // for whichever test runs next.
    ~MainMenuTest() override { ads_sim::InstallAdSettings(ads_sim::TestAdSettings()); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Adding a half rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose a frame to the cast. For 0.3 seconds that is 18 + 0.5, cut to 18 frames.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    // The main menu scene, on its first frame, opening `currentMenu`.
    void LoadMenu(const std::string& currentMenu = "MainMenu") {
        std::string error;
        ASSERT_TRUE(engine.LoadSceneNow("MainMenuUI", &error)) << error;
        // This has to happen between the load and the first frame. The manager exists as soon as
        // the scene is loaded, and the menu decides which screen to open on its first frame, so a
        // later write would come too late.
        MissionManager::Instance()->CurrentMenu = currentMenu;
        Frames(1);
        menu = engine.FindInScene<MainUIController>();
        ASSERT_NE(menu, nullptr);
    }
    // Writes the stored balance directly, without going through the store or the menu. Tests set
    // it before loading the scene, or before an action that reads the balance again.
    void SetCash(int cash) { prefs().SetInt(PrefKeys::kTotalCoins, cash); }
    int Cash() { return prefs().GetInt(PrefKeys::kTotalCoins); }
    template <class T>
    T* Find() {
        T* found = engine.FindInScene<T>(true);
        // ASSERT_NE cannot be used here because it returns without a value, which gtest allows
        // only in void functions. The test is marked as failed and the null is handed back to the
        // caller.
        EXPECT_NE(found, nullptr);
        return found;
    }
    std::vector<std::string> PopUpTitles() {
        std::vector<std::string> titles;
        // A popup without a title text is listed as "?", so a comparison fails with a readable
        // list instead of following a null reference.
        for (GenericPopUp* p : menu->OpenPopUps()) titles.push_back(p->popUpTitleText ? p->popUpTitleText->text : "?");
        return titles;
    }
    GameObject* Named(const std::string& name) {
        GameObject* found = nullptr;
        engine.ForEachObject([&](GameObject* o) {
            if (!found && o->name == name) found = o;
        }, true);
        return found;
    }
};

// ------------------------------------------------------------------ start scene

TEST_F(MainMenuTest, TheFirstRunAsksForConsentAndALaterRunGoesStraightToTheMenu) {
    // Nothing is stored on a first run. One frame is enough for the start scene to record that
    // consent is required and to show its panel.
    ASSERT_TRUE(engine.LoadSceneNow("Start"));
    Frames(1);
    EXPECT_EQ(prefs().GetString(PrefKeys::kPrivacyPolicy), "consentRequired");
    auto* start = Find<StarterGameScene>();
    ASSERT_TRUE(start->panel);
    EXPECT_TRUE(start->panel->activeSelf());
    // Three seconds is longer than the two that loading needs further down, so still being on
    // "Start" shows that loading has not begun and is not merely slow.
    Seconds(3);
    EXPECT_EQ(engine.ActiveSceneName(), "Start") << "nothing loads before the player answers";

    // Reading the policy opens its page but does not count as an answer, so the stored state must
    // still be "consentRequired" afterwards.
    start->ReadBtnClicked();
    ASSERT_FALSE(Application::OpenedURLs().empty());
    EXPECT_EQ(Application::OpenedURLs().back(), "https://example.com/privacy");
    EXPECT_EQ(prefs().GetString(PrefKeys::kPrivacyPolicy), "consentRequired");

    start->AcceptBtnClicked();
    start->AcceptBtnClicked();  // a second press starts nothing more
    EXPECT_EQ(prefs().GetString(PrefKeys::kPrivacyPolicy), "Consented");
    EXPECT_TRUE(start->loadingPanel->activeSelf());
    Seconds(2);
    EXPECT_EQ(engine.ActiveSceneName(), "MainMenuUI");

    // The next run: no panel, straight to loading.
    ASSERT_TRUE(engine.LoadSceneNow("Start"));
    Frames(1);
    // The scene was loaded anew, so the old pointer is no longer valid. The preferences carried
    // over, and the stored "Consented" is what keeps the panel hidden this time.
    start = Find<StarterGameScene>();
    EXPECT_FALSE(start->panel->activeSelf());
    EXPECT_TRUE(start->loading());
    Seconds(2);
    EXPECT_EQ(engine.ActiveSceneName(), "MainMenuUI");
}

// ------------------------------------------------------------------ screens and history

TEST_F(MainMenuTest, BackStepsThroughTheHistoryAndEndsAtTheQuitConfirmation) {
    struct Case {
        const char* opensWith;                // CurrentMenu when the scene loads
        std::vector<const char*> thenOpened;  // OpenMenu calls
        std::vector<const char*> history;     // LastVisitScreens after them
        std::vector<const char*> backs;       // the screen after each Back ("quit": the confirmation)
    };
    // Opening a deep screen directly fills in the screens above it. LevelSelection starts with
    // three entries, so Back gives MissionSelection, then MainMenu, and then the quit confirmation
    // because nothing is left above. Opening MainMenu cuts the history down to that one entry, so
    // the next Back already asks to quit.
    const Case cases[] = {
        {"LevelSelection", {}, {"MainMenu", "MissionSelection", "LevelSelection"}, {"MissionSelection", "MainMenu", "quit"}},
        {"MainMenu", {"MissionSelection"}, {"MainMenu", "MissionSelection"}, {"MainMenu", "quit"}},
        {"MissionSelection", {}, {"MainMenu", "MissionSelection"}, {"MainMenu", "quit"}},
        {"MainMenu", {"WeaponStore"}, {"MainMenu", "WeaponStore"}, {"MainMenu", "quit"}},
        {"LevelSelection", {"CashStore"}, {"MainMenu", "MissionSelection", "LevelSelection", "CashStore"},
         {"LevelSelection", "MissionSelection"}},
        {"MainMenu", {"MissionSelection", "MainMenu"}, {"MainMenu"}, {"quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opensWith);
        // Every case loads the scene again, so the history starts from the case's own opening
        // screen and not from where the previous case ended.
        LoadMenu(c.opensWith);
        for (const char* m : c.thenOpened) menu->OpenMenu(m);
        EXPECT_EQ(menu->LastVisitScreens, std::vector<std::string>(c.history.begin(), c.history.end()));
        for (const char* expected : c.backs) {
            menu->BackButtonPressed();
            // The quit confirmation is a panel and not an entry in the history, so it is checked
            // through ExitPanel. Answering no must close it again.
            if (std::string(expected) == "quit") {
                EXPECT_TRUE(menu->ExitPanel->activeSelf());
                menu->NoBtnPressed();
                EXPECT_FALSE(menu->ExitPanel->activeSelf());
            } else {
                EXPECT_EQ(menu->CurrentScreenName(), expected);
            }
        }
    }
}

TEST_F(MainMenuTest, OpeningTheSameMenuTwiceDoesNothingUntilBackEmptiedIt) {
    LoadMenu("MainMenu");
    menu->OpenMenu("WeaponStore");
    // The count is taken after the first opening, so that click is already included. No frame runs
    // before the second call, so any growth could only come from that call.
    const size_t clicks = recorder().events().size();
    menu->OpenMenu("WeaponStore");
    EXPECT_EQ(recorder().events().size(), clicks) << "no click";
    EXPECT_EQ(menu->LastVisitScreens.size(), 2u);
    // Back takes WeaponStore off the history, which is why the same name is accepted again on the
    // next call. A guard that only remembered the last name asked for would refuse it.
    menu->BackButtonPressed();
    menu->OpenMenu("WeaponStore");
    EXPECT_EQ(menu->CurrentScreenName(), "WeaponStore");

    // A menu name that does not exist: one warning, nothing changes.
    LogSink::Instance().Clear();
    menu->OpenMenu("NoSuchScreen");
    EXPECT_EQ(menu->CurrentScreenName(), "WeaponStore");
    bool warned = false;
    for (const auto& e : LogSink::Instance().Entries()) warned = warned || e.message.find("NoSuchScreen") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(MainMenuTest, EveryMenuOpenedIsReportedAsAScreenVisitAndAMissingVideoAsAFailure) {
    // The expected list starts with this scene's own first visit, so an event left over from
    // before the load would make the comparison fail.
    analytics::InstallAnalyticsLog(nullptr);
    LoadMenu();
    menu->OpenMenu("WeaponStore");
    menu->OpenMenu("WeaponStore");  // not again
    menu->BackButtonPressed();      // Back reports nothing
    menu->OpenMenu("Settings");
    menu->ShowVideoIFAvailble();    // no network fills
    // Each event becomes one line, its name followed by " key=value" for each parameter, such as
    // "WatchVideo FreeCash=Failed". Comparing whole lists checks the order and also that the
    // repeated opening and the Back added nothing.
    std::vector<std::string> lines;
    for (const auto& e : analytics::InstalledAnalyticsLog().Recent()) {
        std::string line = e.event;
        for (const auto& [k, v] : e.parameters) line += " " + k + "=" + v;
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"screen_visit screen_name=MainMenuScreen",
                                               "screen_visit screen_name=WeaponStoreScreen",
                                               "screen_visit screen_name=SettingsScreen", "WatchVideo FreeCash=Failed"}));
    EXPECT_TRUE(menu->FreeCashVideoFailedPanel->activeSelf());
}

TEST_F(MainMenuTest, TheAdvancedCampaignOpensOnlyAfterTheTutorial) {
    LoadMenu("MissionSelection");
    EXPECT_FALSE(menu->secondMissionBtn->interactable());
    // The call skips the button, which is already disabled, so the method has to check the
    // tutorial's progress itself.
    menu->SelectAndLoadAdvancedMission();
    EXPECT_EQ(menu->CurrentScreenName(), "MissionSelection") << "refused from code too";
    prefs().SetInt("Mission 1", 1);
    // The progress is stored while the old scene is still up. Loading again shows the button in
    // the state a returning player would see.
    LoadMenu("MissionSelection");
    EXPECT_TRUE(menu->secondMissionBtn->interactable());
    menu->SelectAndLoadAdvancedMission();
    EXPECT_EQ(menu->CurrentScreenName(), "LevelSelection");
    EXPECT_EQ(MissionManager::Instance()->GetSelectedMission(), "Mission 2");
}

TEST_F(MainMenuTest, MusicAndSoundTogglesStoreTheSettingAndShowIt) {
    // A stored 1 means off and 0 means on, for both settings. The sprites come in pairs: 0 and 1
    // are music on and off, 2 and 3 are sound on and off.
    prefs().SetInt(PrefKeys::kMusic, 1);  // switched off on an earlier run
    LoadMenu();
    EXPECT_EQ(menu->Music->sprite, menu->onOffSprite[1]) << "the icon shows the stored setting from the start";
    EXPECT_EQ(menu->Sound->sprite, menu->onOffSprite[2]);
    menu->MusicClicked();
    EXPECT_EQ(prefs().GetInt(PrefKeys::kMusic), 0);
    EXPECT_EQ(menu->Music->sprite, menu->onOffSprite[0]);
    menu->SoundClicked();
    EXPECT_EQ(prefs().GetInt(PrefKeys::kSound), 1);
    EXPECT_EQ(menu->Sound->sprite, menu->onOffSprite[3]);
}

TEST_F(MainMenuTest, TheGraphicsButtonsStoreTheQualityTheWindowDrawsAt) {
    // The quality is set through a static call and is not part of the scene, so it is fixed before
    // the load. The lit button then does not depend on what ran earlier.
    GraphicsQualitySetting::Set(GraphicsQuality::High);
    LoadMenu();
    UITestDriver ui(engine, kFrame);
    ASSERT_TRUE(ui.ClickButton("SettingsButton"));
    Seconds(0.5);
    auto* choice = Find<GraphicsQualityChoice>();
    EXPECT_EQ(choice->high->color(), choice->chosenColor) << "the quality being drawn is lit";
    EXPECT_EQ(choice->low->color(), choice->otherColor);
    ASSERT_TRUE(ui.ClickButton("QualityLow"));
    EXPECT_EQ(GraphicsQualitySetting::Current(), GraphicsQuality::Low);
    EXPECT_EQ(prefs().GetString(PrefKeys::kGraphicsQuality), "low");
    EXPECT_EQ(choice->low->color(), choice->chosenColor);
    EXPECT_EQ(choice->high->color(), choice->otherColor);
    ASSERT_TRUE(ui.ClickButton("QualityMedium"));
    EXPECT_EQ(prefs().GetString(PrefKeys::kGraphicsQuality), "medium");
    // The range has to be checked before anything is stored or applied. The quality chosen just
    // before, medium, must stay in force.
    choice->Choose(9);  // no such level: nothing changes
    EXPECT_EQ(GraphicsQualitySetting::Current(), GraphicsQuality::Medium);
}

TEST_F(MainMenuTest, TheStoredQualityIsReadAndABadOneFallsBackToHighWithAWarning) {
    struct Case {
        const char* stored;  // null: nothing stored
        GraphicsQuality expected;
        bool warns;
    };
    // Having nothing stored is normal and gives High without a warning. A stored word has to match
    // exactly, so "Low" with a capital is refused like "ultra": the result is High, with a
    // warning.
    for (const Case& c : {Case{nullptr, GraphicsQuality::High, false}, Case{"low", GraphicsQuality::Low, false},
                          Case{"medium", GraphicsQuality::Medium, false}, Case{"high", GraphicsQuality::High, false},
                          Case{"ultra", GraphicsQuality::High, true}, Case{"Low", GraphicsQuality::High, true},
                          Case{"", GraphicsQuality::High, true}}) {
        SCOPED_TRACE(c.stored ? c.stored : "(nothing)");
        // The key is removed first so that the case with a null really has nothing stored, and no
        // case can read the value of another.
        prefs().DeleteKey(PrefKeys::kGraphicsQuality);
        if (c.stored) prefs().SetString(PrefKeys::kGraphicsQuality, c.stored);
        std::string warning;
        EXPECT_EQ(ReadStoredGraphicsQuality(prefs(), warning), c.expected);
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
    // A number under this key is not taken as a level, even one that looks like an index. It is
    // handled like an unknown word: High, and a warning that lists the accepted words.
    prefs().SetInt(PrefKeys::kGraphicsQuality, 2);  // the right key with the wrong type
    std::string warning;
    EXPECT_EQ(ReadStoredGraphicsQuality(prefs(), warning), GraphicsQuality::High);
    EXPECT_NE(warning.find("not low, medium or high"), std::string::npos) << warning;
}

TEST_F(MainMenuTest, TipsRotateAndStartGameLoadsTheSelectedLevelOnce) {
    LoadMenu();
    // The first tip is up after 1.1 seconds and the second by 6.1 seconds, so each check falls
    // inside the time its tip is shown.
    Seconds(1.1);
    EXPECT_EQ(menu->tipsText->text, menu->tips[0]);
    Seconds(5);
    EXPECT_EQ(menu->tipsText->text, menu->tips[1]);

    menu->OpenMenu("StartGame");
    menu->OpenMenu("StartGame");
    EXPECT_TRUE(menu->LoadingPanle->activeSelf());
    // Loading takes several frames, so the loop steps until a mission controller exists. It gives
    // up after 300 frames, which is 5 seconds of game time, so that a load that never ends fails
    // the test instead of hanging it.
    for (int i = 0; i < 300 && !InGameController::Instance(); ++i) Frames(1);
    ASSERT_NE(InGameController::Instance(), nullptr);
    EXPECT_EQ(InGameController::Instance()->levelNo, 0);
}

// ------------------------------------------------------------------ level selection

TEST_F(MainMenuTest, OnlyUnlockedLevelsCanBeChosenAndTheBriefingFollows) {
    // The stored number is the highest open level index, counted from 0. With 3 stored, buttons 0
    // to 3 can be pressed and 4 to 8 cannot, and the newest open level, index 3, is preselected as
    // "LEVEL 4".
    prefs().SetInt("Mission 1", 3);
    LoadMenu("LevelSelection");
    auto* grid = Find<MissionSelectionUI>();
    auto* briefing = Find<MissionManagerUI>();
    ASSERT_EQ(grid->SelectionButtons.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(grid->SelectionButtons[i]->interactable(), i <= 3) << i;
    EXPECT_EQ(grid->LevelNoText->text, "LEVEL 4");

    // Called directly, so it gets past the disabled button. The grid must refuse by itself and
    // leave the selection at index 3.
    grid->LevelSelectionPressed(5);  // locked
    EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 3);
    // Choosing in the grid also updates the briefing, which is a separate component. Index 1 is
    // "LEVEL 2" in one and "2/9" in the other, since both count from 1 on screen.
    grid->LevelSelectionPressed(1);
    EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 1);
    EXPECT_EQ(grid->LevelNoText->text, "LEVEL 2");
    EXPECT_EQ(grid->CashText->text, "150");
    EXPECT_EQ(briefing->LevelNoText->text, "2/9");
    EXPECT_EQ(briefing->XPText->text, "75");
    // The objective is typed out over time, so the full sentence can only be compared after a
    // wait.
    Seconds(3);
    EXPECT_EQ(grid->MSG->text, "Eliminate all hostiles in the compound.") << "typed out in full";

    // From index 1 the three calls give 2, then 3, then 3 again, because index 4 is still locked.
    // The grid's label must follow the briefing's selection.
    briefing->SelectNextLevel();
    briefing->SelectNextLevel();
    briefing->SelectNextLevel();  // stops at the unlock index
    EXPECT_EQ(MissionManager::Instance()->SelectedLevel, 3);
    EXPECT_EQ(grid->LevelNoText->text, "LEVEL 4");

    // The advanced campaign has a level fewer: its last button is hidden.
    grid->SelectedMission("Mission 2");
    // The grid has nine buttons and this campaign has eight levels, so index 8 is hidden and index
    // 7 is the last one shown.
    EXPECT_FALSE(grid->SelectionButtons[8]->gameObject().activeSelf());
    EXPECT_TRUE(grid->SelectionButtons[7]->gameObject().activeSelf());
}

// Log lines of the carousel's pictures.
int PictureWarnings() {
    // Comparing rfind(..., 0) with 0 accepts only messages that begin with the name, so a line
    // that merely mentions it further on is not counted.
    int n = 0;
    for (const LogEntry& e : LogSink::Instance().Entries())
        if (e.message.rfind("StoreWeaponPicture", 0) == 0) ++n;
    return n;
}

TEST_F(MainMenuTest, TheGridNumbersEachCampaignsLevelsAndMarksOnlyTheTutorial) {
    struct Case {
        std::string campaign;
        std::vector<std::string> labels;  // of the shown buttons, in grid order
    };
    const Case cases[] = {
        {"Mission 1", {"T", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"Mission 2", {"1", "2", "3", "4", "5", "6", "7", "8"}},  // level 0 is a fight
    };
    prefs().SetInt("Mission 1", 2);
    LoadMenu("LevelSelection");
    auto* grid = Find<MissionSelectionUI>();
    // Back and forth, so each campaign's labels replace the other's.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.campaign + " round " + std::to_string(round));
            grid->SelectedMission(c.campaign);
            std::vector<std::string> labels;
            for (const Ref<Button>& button : grid->SelectionButtons) {
                // Hidden buttons are left out, so comparing the labels also checks how many levels
                // each campaign shows.
                if (!button->gameObject().activeSelf()) continue;
                const Text* label = nullptr;
                // The label is looked up among the button's direct children by its name, so
                // another text on the button cannot be mistaken for it.
                for (Transform* child : button->transform().children())
                    if (child->gameObject().name == "Label") label = child->gameObject().Find<Text>();
                ASSERT_NE(label, nullptr);
                labels.push_back(label->text);
            }
            EXPECT_EQ(labels, c.labels);
            // The briefing's level number is the number on the selected level's button.
            const int selected = MissionManager::Instance()->SelectedLevel;
            // The tutorial's button reads "T" and not a number, so level 0 of "Mission 1" is
            // skipped. Elsewhere the two must agree: index 2 of "Mission 1" has the label "3", so
            // the briefing must say "LEVEL 3".
            if (selected > 0 || c.campaign == "Mission 2") {
                EXPECT_EQ(grid->LevelNoText->text, "LEVEL " + c.labels[static_cast<size_t>(selected)]);
            }
        }
}

TEST_F(MainMenuTest, EveryCatalogueWeaponShowsItsModelPictureInTheCarousel) {
    LoadMenu("WeaponStore");
    Frames(1);
    auto* carousel = Find<WeaponUIController>();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    ASSERT_NE(weapons, nullptr);
    // The carousel needs one model for each weapon in the catalogue. The sizes are compared first
    // because a weapon without a model could not be shown in the loop below.
    ASSERT_EQ(weapons->AllWeapons.size(), carousel->AlWeapons.size());
    for (const WeaponsStoreController::Weapons& w : weapons->AllWeapons) {
        SCOPED_TRACE(w.WeaponName);
        carousel->UpdateWeaponUI(w.WeaponName);
        // The carousel's models are searched for the active one instead of being picked by index,
        // so the check also fails if the wrong model was switched on.
        GameObject* shown = nullptr;
        for (const Ref<GameObject>& model : carousel->AlWeapons)
            if (model->activeSelf()) shown = model.get();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->name, w.WeaponName);
        auto* picture = shown->Find<StoreWeaponPicture>();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->showsModel());
        // The picture's file name is the weapon's name without spaces, so "Rifle MP5" must lead to
        // textures/ui/store/RifleMP5.png. A new weapon needs a file named by the same rule.
        std::string stem = w.WeaponName;
        std::erase(stem, ' ');
        const Image* image = shown->Find<Image>();
        ASSERT_TRUE(image->sprite);
        EXPECT_EQ(image->sprite->image, "textures/ui/store/" + stem + ".png");
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(SORTIE_CONTENT_DIR) + "/" + image->sprite->image));
    }
    EXPECT_EQ(PictureWarnings(), 0);
}

TEST_F(MainMenuTest, AMissingModelPictureLeavesTheDrawnPictureWithOneWarning) {
    struct Case {
        std::string modelPicture;
        std::string warning;
    };
    // There are three ways to have no picture: none is named, the named asset does not exist, or
    // the asset exists but is of another type. Each has its own reason in the warning, and all of
    // them keep the drawn picture.
    const Case cases[] = {
        {"", "StoreWeaponPicture: no model picture for \"Rifle MP5\" (none is named); the store shows its drawn picture"},
        {"ui/store/RayGun",
         "StoreWeaponPicture: no model picture for \"Rifle MP5\" (missing asset \"ui/store/RayGun\" "
         "(content/assets/ui/store/RayGun.json)); the store shows its drawn picture"},
        {"sounds/TypeTick",
         "StoreWeaponPicture: no model picture for \"Rifle MP5\" (content/assets/sounds/TypeTick.json is not a "
         "picture); the store shows its drawn picture"},
    };
    AssetRef<Sprite> drawn = engine.content().Load<Sprite>("ui/weapons/RifleMP5");
    ASSERT_TRUE(drawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelPicture);
        LogSink::Instance().Clear();
        GameObject* slot = engine.New("Rifle MP5");
        // The slot is kept inactive while its parts are added, so the drawn sprite and the
        // picture's name are both set before the component starts working at SetActive(true).
        slot->SetActive(false);
        slot->Add<Image>()->sprite = drawn;
        slot->Add<StoreWeaponPicture>()->modelPicture = c.modelPicture;
        slot->SetActive(true);
        EXPECT_EQ(slot->Find<Image>()->sprite, drawn);
        EXPECT_FALSE(slot->Find<StoreWeaponPicture>()->showsModel());
        // The log was cleared at the top of the case, so this counts the warnings of one slot
        // only.
        ASSERT_EQ(PictureWarnings(), 1);
        EXPECT_TRUE(LogSink::Instance().Contains(c.warning)) << LogSink::Instance().Entries().back().message;
    }
}

TEST_F(MainMenuTest, TheRateUsPromptComesOnceAtLevelsFiveAndEight) {
    prefs().SetInt("Mission 1", 8);
    LoadMenu("LevelSelection");
    auto* briefing = Find<MissionManagerUI>();
    // With 8 stored, level index 8 is the one preselected, so the first prompt is raised by
    // loading the screen and not by a press.
    EXPECT_EQ(PopUpTitles(), std::vector<std::string>{"RATE US"}) << "level index 8 shown first";
    EXPECT_TRUE(prefs().HasKey(PrefKeys::kLevel8RateUs));
    menu->OpenPopUps()[0]->PopUpAction();
    Frames(1);
    ASSERT_FALSE(Application::OpenedURLs().empty());
    EXPECT_EQ(Application::OpenedURLs().back(), "https://example.com/store/details?id=com.sortie.game");
    // Three steps back go from index 8 to 5. The first popup closed after its action, so the
    // single popup found now is the one for index 5.
    for (int i = 0; i < 3; ++i) briefing->SelectPreLevel();
    EXPECT_EQ(PopUpTitles().size(), 1u) << "level index 5";
    menu->OpenPopUps()[0]->ClosePopUp();
    Frames(1);
    // Goes to index 6 and back to 5. The level is shown a second time, but its prompt has already
    // been used.
    briefing->SelectNextLevel();
    briefing->SelectPreLevel();
    EXPECT_TRUE(PopUpTitles().empty()) << "once only";
    // Whole minutes come first and the seconds are padded to two digits: 65 is 1 minute and 5
    // seconds, written 1:05 and not 1:5.
    EXPECT_EQ(MissionManagerUI::SurvivalObjective(45, "x"), "SURVIVE 0:45 MIN x");
    EXPECT_EQ(MissionManagerUI::SurvivalObjective(120, "x"), "SURVIVE 2:00 MIN x");
    EXPECT_EQ(MissionManagerUI::SurvivalObjective(65, "x"), "SURVIVE 1:05 MIN x");
}

// ------------------------------------------------------------------ weapon store

TEST_F(MainMenuTest, BuyingAWeaponTakesItsPriceOnceAndEquipsIt) {
    struct Case {
        int cash;
        bool bought;
        int after;
    };
    // The price is 2500. The cases are the exact price, one coin less, and more than enough, where
    // 9000 - 2500 leaves 6500. Having exactly the price must be enough to buy.
    const Case cases[] = {{2500, true, 0}, {2499, false, 2499}, {9000, true, 6500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        // Preferences outlast a scene load, so the weapon bought in the previous case has to be
        // marked as not owned and taken out of hand before the next one.
        prefs().SetString("Rifle MP5", "NON");
        prefs().SetString(PrefKeys::kEquiped, "");
        SetCash(c.cash);
        LoadMenu("WeaponStore");
        Frames(1);
        auto* carousel = Find<WeaponUIController>();
        // The carousel opens on the pistol, so one step forward reaches the MP5.
        carousel->NextWeopon();
        ASSERT_EQ(carousel->CurrentWeaponName, "Rifle MP5");
        carousel->PurchaseWeapon();
        carousel->PurchaseWeapon();  // twice: the second finds it owned
        EXPECT_EQ(Cash(), c.after);
        EXPECT_EQ(prefs().GetString("Rifle MP5"), c.bought ? "Purchase" : "NON");
        EXPECT_EQ(prefs().GetString(PrefKeys::kEquiped), c.bought ? "Rifle MP5" : "");
        EXPECT_EQ(menu->TotalCoins->text, std::to_string(c.after));
        const std::vector<std::string> none, twice = {"NOT ENOUGH CASH", "NOT ENOUGH CASH"};
        // A refused purchase raises its popup on every press, so two presses leave two. After a
        // successful purchase the second press finds the weapon owned, and must neither charge
        // again nor raise anything.
        EXPECT_EQ(PopUpTitles(), c.bought ? none : twice);
    }
}

TEST_F(MainMenuTest, EquipIsOfferedOnlyForABoughtWeaponNotInHand) {
    prefs().SetString("Rifle MP5", "Purchase");
    prefs().SetString("Shotgun M870", "Purchase");
    prefs().SetString(PrefKeys::kEquiped, "Shotgun M870");
    LoadMenu("WeaponStore");
    Frames(1);
    auto* list = Find<WeaponSelectionUI>();
    auto* carousel = Find<WeaponUIController>();
    auto shown = [](const Ref<GameObject>& o) { return o->activeSelf(); };
    // Rows: pistol (not bought), MP5 (bought), shotgun (equipped), sniper (not bought).
    const bool buy[] = {true, false, false, true}, equip[] = {false, true, false, false}, mark[] = {false, false, true, false};
    // Each row shows exactly one of its three controls: buy, equip, or the mark of the weapon in
    // hand.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown(list->WeaponBuyBtn[i]), buy[i]);
        EXPECT_EQ(shown(list->WeaponEquipButton[i]), equip[i]);
        EXPECT_EQ(shown(list->WeaponEquipped[i]), mark[i]);
    }
    // Equipping checks ownership itself, since the call does not go through the row's button,
    // which is hidden for a weapon that is not bought.
    list->EquipWeapon("Sniper M24");  // not bought: refused
    EXPECT_EQ(prefs().GetString(PrefKeys::kEquiped), "Shotgun M870");
    list->EquipWeapon("Rifle MP5");
    EXPECT_EQ(prefs().GetString(PrefKeys::kEquiped), "Rifle MP5");
    EXPECT_TRUE(shown(list->WeaponEquipButton[2])) << "the shotgun can be taken again";
    // The MP5 is now owned and in hand, so both buttons go and only the mark stays. The damage is
    // shown twice from one value, as the text "45%" and as a bar filled to 0.45.
    carousel->UpdateWeaponUI("Rifle MP5");
    EXPECT_FALSE(carousel->WeaponPurchaseButton->gameObject().activeSelf());
    EXPECT_FALSE(carousel->EquipedButton->gameObject().activeSelf());
    EXPECT_TRUE(carousel->Equiped->activeSelf());
    EXPECT_EQ(carousel->WeaponDamageText->text, "45%");
    EXPECT_EQ(carousel->WeaponReloadText->text, "2SEC");
    EXPECT_FLOAT_EQ(carousel->damageBar->fill(), 0.45f);

    // A name the catalogue does not know is not given away.
    SetCash(100);
    // With no price to be found, the purchase must stop before it takes cash or marks the name as
    // owned.
    list->PurchaseWeapon("Golden Cannon");
    EXPECT_EQ(Cash(), 100);
    EXPECT_EQ(prefs().GetString("Golden Cannon"), "");
}

TEST_F(MainMenuTest, TheCarouselWrapsAndTheGrenadePackNeedsAClearedLevel) {
    LoadMenu("WeaponStore");
    Frames(1);
    auto* carousel = Find<WeaponUIController>();
    EXPECT_EQ(carousel->CurrentWeaponName, "Pistol M1911");
    EXPECT_TRUE(carousel->GrenadeLock->activeSelf());
    // Four weapons have the indices 0 to 3. A step back from 0 wraps to 3, and a step forward from
    // 3 wraps to 0.
    carousel->PreWeapon();
    EXPECT_EQ(carousel->CurrentWeaponIndex, 3);
    EXPECT_EQ(carousel->CurrentWeaponName, "Sniper M24");
    EXPECT_TRUE(carousel->AlWeapons[3]->activeSelf());
    EXPECT_FALSE(carousel->AlWeapons[0]->activeSelf());
    carousel->NextWeopon();
    EXPECT_EQ(carousel->CurrentWeaponIndex, 0);

    prefs().SetInt("Mission 1", 1);
    // A pack costs 300. The balance goes from 700 to 400 and then to 100, which is too little for
    // a third, so the last press changes nothing.
    SetCash(700);
    LoadMenu("WeaponStore");
    Frames(1);
    carousel = Find<WeaponUIController>();
    EXPECT_FALSE(carousel->GrenadeLock->activeSelf());
    // The list and the carousel sell the same pack, and buying through the list must also refresh
    // the carousel's total. Only the list raises a congratulation.
    Find<WeaponSelectionUI>()->PurchaseGrenade();
    EXPECT_EQ(Cash(), 400);
    EXPECT_EQ(prefs().GetInt(PrefKeys::kTotalGrenades), 5);
    EXPECT_EQ(carousel->TotalGrenadeText->text, "TOTAL GRENADE 5");
    EXPECT_EQ(PopUpTitles(), std::vector<std::string>{"CONGRATULATIONS"});
    carousel->PurchaseGrenade();
    EXPECT_EQ(Cash(), 100);
    EXPECT_EQ(PopUpTitles().size(), 1u) << "the carousel raises no popup";
    carousel->PurchaseGrenade();
    EXPECT_EQ(Cash(), 100) << "one short";
}

TEST_F(MainMenuTest, UnlockingEveryWeaponAtOnceCostsTenThousandAndStaysDone) {
    SetCash(10000);
    // A weapon is already in hand, so the test can see that unlocking everything leaves the
    // player's choice alone, unlike buying a single weapon, which equips it.
    prefs().SetString(PrefKeys::kEquiped, "Pistol M1911");
    LoadMenu("WeaponStore");
    Frames(1);
    auto* list = Find<WeaponSelectionUI>();
    list->UnlockAllWithCash();
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(prefs().GetString(PrefKeys::kUnlockedAll), "true");
    EXPECT_EQ(prefs().GetString(PrefKeys::kEquiped), "Pistol M1911");
    for (const auto& control : list->UnlockButtons) EXPECT_FALSE(control->activeSelf());
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(list->WeaponBuyBtn[i]->activeSelf());
    // The second load shows that the hidden controls come from the stored flag and not only from
    // the press that just happened.
    LoadMenu("WeaponStore");
    Frames(1);
    for (const auto& control : Find<WeaponSelectionUI>()->UnlockButtons) EXPECT_FALSE(control->activeSelf());
}

// ------------------------------------------------------------------ medikit store

TEST_F(MainMenuTest, MedikitPacksCostTheirPriceAndShortCashShowsThePanel) {
    SetCash(500);
    LoadMenu();
    menu->OpenMenu("Store");
    auto* store = Find<StoreController>();
    EXPECT_EQ(store->mediKitPackPrice[1]->text, "1000");
    EXPECT_EQ(store->mediKitPackCount[2]->text, "5");
    // Packs are numbered from 0. The first costs 500, which is exactly the cash at hand, so the
    // purchase goes through and leaves 0.
    store->MediKitClicked(0);
    EXPECT_EQ(Cash(), 0);
    EXPECT_EQ(prefs().GetInt(PrefKeys::kMediKitPack), 3);
    EXPECT_EQ(store->mediKitTotal->text, "3");
    EXPECT_EQ(menu->TotalCoins->text, "0") << "the menu's label too";
    // One coin short of the second pack's 1000. Neither the balance nor the stock may change, and
    // the panel is shown instead.
    SetCash(999);
    store->MediKitClicked(1);
    EXPECT_EQ(Cash(), 999);
    EXPECT_EQ(prefs().GetInt(PrefKeys::kMediKitPack), 3);
    EXPECT_TRUE(store->NotEnoughCoins->activeSelf());
    // The index is outside the pack list and must be ignored before any price is looked up.
    store->MediKitClicked(7);  // no such pack
    EXPECT_EQ(Cash(), 999);
    store->BackPressed();
    EXPECT_FALSE(menu->StorePanel->activeSelf());
    menu->OpenMenu("Store");
    EXPECT_FALSE(store->NotEnoughCoins->activeSelf()) << "opening again hides what was left open";
    // The store's video paid by the hub shows its panel and the balance.
    UltimatePluginManager::Instance()->OnVideoComplete("StoreCoins");
    // The reward adds 100 to the 999 left over from the refused purchase, giving 1099. The store
    // and the menu each have their own label, and both must show it.
    EXPECT_TRUE(store->rewardedVideoPanel->activeSelf());
    EXPECT_EQ(store->TotalCoins->text, "1099");
    EXPECT_EQ(menu->TotalCoins->text, "1099");
}

// ------------------------------------------------------------------ popups

TEST_F(MainMenuTest, EveryPopUpActionKeyDoesItsOwnThing) {
    LoadMenu();
    struct Case {
        const char* key;
        bool closed;        // destroyed
        bool hidden;        // deactivated
        const char* opened;  // address opened, or ""
    };
    const Case cases[] = {
        {"FreeCash", true, false, ""},
        {"WatchVideo", false, false, ""},  // no video: stays with its message
        {"RATEUS", true, false, "https://example.com/store/details?id=com.sortie.game"},
        {"PrivacyPolicy", true, false, "https://example.com/privacy"},
        {"OK", true, false, ""},
        {"Close", false, true, ""},
        {"NoSuchKey", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LogSink::Instance().Clear();
        // The list of opened addresses keeps growing over the cases, so its length beforehand is
        // noted and each case is judged only by what it adds.
        const size_t opened = Application::OpenedURLs().size();
        // The last argument asks for an exit button, which must then be shown with its own text.
        // The key decides what the main button does.
        GenericPopUp* popUp = menu->RaisePopUp(menu->PopUp, "T", "M", "B", c.key, true);
        ASSERT_NE(popUp, nullptr);
        EXPECT_TRUE(popUp->ExitButton->activeSelf());
        EXPECT_EQ(popUp->ExitButtonText->text, "CLOSE");
        // Closing destroys the popup's object at the end of the frame. The Ref shows whether that
        // happened, while the raw popUp pointer may only be used afterwards in the case that keeps
        // the popup open.
        Ref<GameObject> object(&popUp->popUpObject());
        popUp->PopUpAction();
        Frames(1);
        EXPECT_EQ(!object, c.closed);
        // "Close" only switches the popup off, so the object must still exist before its active
        // state can be read.
        if (object) {
            EXPECT_EQ(!object->activeSelf(), c.hidden);
        }
        if (std::string(c.key) == "WatchVideo") {
            EXPECT_EQ(popUp->MsgText->text, "VIDEO ADS ARE NOT AVAILABLE PLEASE TRY LATER");
        }
        if (std::string(c.key) == "FreeCash") {
            EXPECT_TRUE(menu->FreeCashPanel->activeSelf()) << "no video: the failed state";
            EXPECT_TRUE(menu->FreeCashVideoFailedPanel->activeSelf());
            // The panel belongs to the menu and not to the popup, so it would stay open into the
            // next case if it were not closed here.
            menu->DisablFreeCashPopUp();
        }
        if (*c.opened) {
            ASSERT_EQ(Application::OpenedURLs().size(), opened + 1);
            EXPECT_EQ(Application::OpenedURLs().back(), c.opened);
        } else {
            EXPECT_EQ(Application::OpenedURLs().size(), opened);
        }
        // An unknown key still closes the popup, so the player is not stuck behind it, and it logs
        // one error. The other keys must log none.
        EXPECT_EQ(LoggedErrors().size(), std::string(c.key) == "NoSuchKey" ? 1u : 0u);
        // Popups that were kept or only hidden are removed here, so they do not pile up under the
        // menu for the cases that follow.
        if (object) engine.Destroy(object.get());
        Frames(1);
    }
    // A popup raised under the menu leaves the menu in place when it closes.
    EXPECT_NE(engine.FindInScene<MainUIController>(), nullptr);
}

TEST_F(MainMenuTest, EscapeClosesTheNewestPopUpThenOverlaysThenGoesBack) {
    LoadMenu("LevelSelection");
    // Three things are now stacked: a popup, the settings panel and the level screen. Each Escape
    // must take away one of them, in that order.
    menu->ShowRewardVideos();
    menu->OpenMenu("Settings");
    menu->EscapePressed();
    // The popup disappears only at the end of the frame, so a frame is needed before counting. The
    // settings panel is just switched off and can be checked at once.
    Frames(1);
    EXPECT_TRUE(PopUpTitles().empty());
    EXPECT_TRUE(menu->SoundSettingPanel->activeSelf());
    menu->EscapePressed();
    EXPECT_FALSE(menu->SoundSettingPanel->activeSelf());
    menu->EscapePressed();
    EXPECT_EQ(menu->CurrentScreenName(), "MissionSelection");
    // The key itself, through the frame loop.
    Input::Source().PressKey("escape");
    // The key has to be down while a frame runs, because the menu reads it there. It is then
    // released with one more frame so it does not stay held.
    Frames(1);
    Input::Source().ReleaseKey("escape");
    Frames(1);
    EXPECT_EQ(menu->CurrentScreenName(), "MainMenu");
}

// ------------------------------------------------------------------ tutorial and animation

TEST_F(MainMenuTest, TheMenuTutorialStepsThroughItsHighlightsForANewPlayer) {
    LoadMenu();
    auto* tutorial = Find<MainMenuTutorial>();
    ASSERT_EQ(tutorial->AllButtons.size(), 3u);
    EXPECT_TRUE(tutorial->TutorialPanel->activeSelf());
    // The highlight appears after a short delay, so each step is given 0.3 seconds before its
    // button is checked.
    Seconds(0.3);
    EXPECT_TRUE(tutorial->AllButtons[0]->activeSelf());
    // The highlight carries a real button: pressing it opens the weapon store and also moves the
    // tutorial on to its second step.
    tutorial->AllButtons[0]->Find<Button>()->Press();
    EXPECT_EQ(menu->CurrentScreenName(), "WeaponStore");
    Seconds(0.3);
    EXPECT_FALSE(tutorial->AllButtons[0]->activeSelf());
    EXPECT_TRUE(tutorial->AllButtons[1]->activeSelf());
    EXPECT_EQ(Find<WeaponUIController>()->CurrentWeaponName, "Rifle MP5");
    // The tutorial stands at index 1. The first call moves it to 2, the last of three, and the
    // second must not run past the end of the list.
    tutorial->ShowNextStep();
    tutorial->ShowNextStep();  // past the last: the last stays
    Seconds(0.3);
    EXPECT_TRUE(tutorial->AllButtons[2]->activeSelf());
    EXPECT_EQ(tutorial->index, 2);
    tutorial->AllButtons[2]->Find<Button>()->Press();
    EXPECT_FALSE(tutorial->TutorialPanel->activeSelf());
    EXPECT_EQ(menu->CurrentScreenName(), "MainMenu");

    // A player with a weapon in hand does not see it.
    prefs().SetString(PrefKeys::kEquiped, "Pistol M1911");
    LoadMenu();
    EXPECT_FALSE(Find<MainMenuTutorial>()->TutorialPanel->activeSelf());

    // The balance stands at 10000 afterwards with every weapon unlocked, and the menu's label has
    // to be refreshed too.
    Find<MainMenuTutorial>()->ForVideoUnlockAll();
    EXPECT_EQ(Cash(), 10000);
    EXPECT_EQ(prefs().GetString("Sniper M24"), "Purchase");
    EXPECT_EQ(prefs().GetString(PrefKeys::kUnlockedAll), "true");
    EXPECT_EQ(menu->TotalCoins->text, "10000");
}

TEST_F(MainMenuTest, ASlideRunsInRealTimeWhileTheGameIsPaused) {
    GameObject* canvas = engine.New("Canvas");
    canvas->Add<RectTransform>();
    canvas->Add<Canvas>();
    GameObject* element = engine.New("Element", canvas);
    auto* rect = element->Add<RectTransform>();
    // The element stays inactive until the start, end, delay and duration are set, because
    // switching it on is what puts it at the start position and begins the slide.
    element->SetActive(false);
    auto* slide = element->Add<AnimationHandler>();
    slide->start = Vec3(-500, 0, 0);
    slide->end = Vec3(0, 0, 0);
    slide->delay = 1;
    slide->timeAnim = 0.3f;
    // A scale of 0 stops scaled time completely, so the slide can only finish if it counts
    // unscaled time.
    Time::SetTimeScale(0);
    element->SetActive(true);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -500);
    // At 0.9 seconds the delay of 1 second is not over. At 1.4 seconds both the delay and the 0.3
    // seconds of movement, 1.3 in total, have passed.
    Seconds(0.9);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -500) << "the delay runs first";
    Seconds(0.5);
    EXPECT_NEAR(rect->anchoredPosition().x, 0, 1e-3) << "slid in while paused";
    // The time scale is static and would otherwise stay at 0 for later tests.
    Time::SetTimeScale(1);
}

TEST_F(MainMenuTest, TheLayoutStaysWholeOnScreensOfEveryShape) {
    LoadMenu();
    Canvas* canvas = menu->gameObject().Find<Canvas>();
    ASSERT_NE(canvas, nullptr);
    const int sizes[][2] = {{1280, 720}, {1024, 768}, {2340, 1080}, {854, 480}, {720, 1280}};
    // The layout is made for 1280 by 720 and may only grow. At 1024x768 the width stays 1280 and
    // the height becomes 960; at 2340x1080 the height stays 720 and the width becomes 1560.
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        Screen::SetSize(size[0], size[1]);
        Frames(1);
        EXPECT_GE(canvas->size().x, 1280 - 0.5f);
        EXPECT_GE(canvas->size().y, 720 - 0.5f);
        // Together with the two checks above, this means that one side matches the layout and the
        // other has room to spare, so nothing is cut off or shrunk more than needed.
        EXPECT_TRUE(canvas->size().x < 1281 || canvas->size().y < 721) << "one side keeps the layout's size";
    }
    // The screen size is static as well, so the usual size is put back.
    Screen::SetSize(1280, 720);
}

// ------------------------------------------------------------------ the whole loop by clicks

TEST_F(MainMenuTest, APlayerClicksThroughALevelBuysAWeaponAndTakesItIntoTheNextMission) {
    // With consent already stored, the walk passes the start scene without an answer to give.
    prefs().SetString(PrefKeys::kPrivacyPolicy, "Consented");
    prefs().SetInt("Mission 1", 1);
    // The level played pays 150, so 2400 becomes 2550. That is just enough for the MP5 at 2500 and
    // leaves the 50 checked further down.
    SetCash(2400);
    std::vector<std::string> lines;
    MenuWalkSettings settings;
    MenuWalkResult walk = WalkTheMenus(engine, settings, [&](const std::string& l) { lines.push_back(l); });
    ASSERT_TRUE(walk.ok()) << walk.error;
    const std::vector<std::string> visited = {"Start", "MainMenu", "MissionSelection", "LevelSelection", "Mission",
                                              "Result", "Home"};
    EXPECT_EQ(walk.visited, visited);
    ASSERT_TRUE(walk.mission.completed);
    EXPECT_EQ(Cash(), 2550);

    // Home: to the weapon store and buy the MP5 with the cash earned.
    UITestDriver ui(engine, kFrame);
    // The waits between clicks let a newly opened screen settle, because the driver clicks a
    // button at the place where it is drawn.
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("Skip"));  // the tutorial, still for a player with nothing equipped
    ASSERT_TRUE(ui.ClickButton("WeaponsButton"));
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("NextWeapon"));
    ASSERT_TRUE(ui.ClickButton("BuyWeapon"));
    EXPECT_EQ(prefs().GetString(PrefKeys::kEquiped), "Rifle MP5");
    EXPECT_EQ(Cash(), 50);
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("BackButton"));
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("PlayButton"));
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("BasicMission"));
    Seconds(1);
    ASSERT_TRUE(ui.ClickButton("StartButton"));
    // The limit is 600 frames, 10 seconds of game time, after which the null check below fails the
    // test.
    for (int i = 0; i < 600 && !InGameController::Instance(); ++i) Frames(1);
    InGameController* mission = InGameController::Instance();
    ASSERT_NE(mission, nullptr);
    // The stored progress was 1 and the walk completed that level, so the next mission must start
    // at index 2 without a level being chosen.
    EXPECT_EQ(mission->levelNo, 2);
    ASSERT_TRUE(mission->ref_PlayerWeapon);
    // The weapon bought in the menu must be the one the mission starts with. The index is looked
    // up by name, so the order of the player's weapons may change.
    EXPECT_EQ(mission->ref_PlayerWeapon->firstWeapon, mission->ref_PlayerWeapon->IndexOf("Rifle MP5"));
}

}  // namespace

namespace {

TEST(MenuContent, APriceBelowZeroIsAContentError) {
    struct Case {
        const char* component;
        const char* where;
    };
    // The second entry is the place the error has to name: the field inside the component, with
    // the index for a list. In [500, -1, 1500] the bad value is at index 1.
    const Case cases[] = {
        {R"({"type": "WeaponsStoreController", "AllWeapons": [{"WeaponName": "Pistol M1911", "Price": -5}]})",
         "/AllWeapons/0/Price"},
        {R"({"type": "WeaponsStoreController", "GrenadePrice": -300})", "/GrenadePrice"},
        {R"({"type": "StoreManager", "mediKitItemPrice": [500, -1, 1500]})", "/mediKitItemPrice/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        InstallPreferences(PreferenceStore::OpenInMemory());
        // The folder is declared before the engine, so it is deleted after the engine that reads
        // from it is gone.
        ScratchDir root;
        // The component is wrapped in the smallest possible scene, with one object and one
        // component, so nothing else can be the cause of a failed load.
        root.Write("scenes/Shop.json", std::string(R"({"objects": [{"name": "Shop", "components": [)") + c.component + "]}]}");
        EngineConfig config;
        config.contentRoot = root.Path();
        Engine engine(config);
        std::string error;
        EXPECT_FALSE(engine.LoadSceneNow("Shop", &error));
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        // The message must also state the allowed range. Zero is part of it, so a free item is
        // valid content.
        EXPECT_NE(error.find("from 0 up"), std::string::npos) << error;
        InstallPreferences(nullptr);
    }
}

}  // namespace
