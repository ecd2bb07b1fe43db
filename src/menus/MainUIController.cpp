/*
 * Runs the main menu: OpenMenu takes a name and either switches to a full screen, opens or closes
 * an overlay, or starts an action such as loading the selected level. LastVisitScreens and
 * LastMenu are the state behind this: opening a screen pushes its name, BackButtonPressed pops it,
 * and LastMenu blocks a repeat of the screen opened last. EscapePressed deals with popups and
 * overlays before it touches that history. Two routines run beside the frame calls, one rotating
 * the tips and one loading the level. Labels and icons are filled from StoreManager and
 * SoundManager.
 */
#include "menus/MainUIController.h"

#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "menus/MenuLinks.h"
#include "menus/MissionManager.h"
#include "menus/MissionSelectionUI.h"
#include "menus/SoundController.h"
#include "menus/SoundManager.h"
#include "menus/StoreController.h"
#include "menus/StoreManager.h"
#include "platform/core/Application.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MainUIController) {
    t.field("MenuScreens", &MainUIController::MenuScreens)
        .field("SoundSettingPanel", &MainUIController::SoundSettingPanel)
        .field("StorePanel", &MainUIController::StorePanel)
        .field("ExitPanel", &MainUIController::ExitPanel)
        .field("tips", &MainUIController::tips)
        .field("tipsText", &MainUIController::tipsText)
        .field("TotalCoins", &MainUIController::TotalCoins)
        .field("TotalXP", &MainUIController::TotalXP)
        .field("Music", &MainUIController::Music)
        .field("Sound", &MainUIController::Sound)
        .field("onOffSprite", &MainUIController::onOffSprite)
        .field("FreeCashPanel", &MainUIController::FreeCashPanel)
        .field("FreeCashVideoFailedPanel", &MainUIController::FreeCashVideoFailedPanel)
        .field("FreeCashVideoCompletePanel", &MainUIController::FreeCashVideoCompletePanel)
        .field("secondMissionBtn", &MainUIController::secondMissionBtn)
        .field("PopUp", &MainUIController::PopUp)
        .field("PopUp2", &MainUIController::PopUp2)
        .field("LoadingPanle", &MainUIController::LoadingPanle)
        .field("LoadingBar", &MainUIController::LoadingBar)
        .field("ref_SelectionUI", &MainUIController::ref_SelectionUI)
        .method("OpenMenu", &MainUIController::OpenMenu)
        .method("BackButtonPressed", &MainUIController::BackButtonPressed)
        .method("SelectAndLoadBasicMission", &MainUIController::SelectAndLoadBasicMission)
        .method("SelectAndLoadAdvancedMission", &MainUIController::SelectAndLoadAdvancedMission)
        .method("ShowRewardVideos", &MainUIController::ShowRewardVideos)
        .method("DisablFreeCashPopUp", &MainUIController::DisablFreeCashPopUp)
        .method("ShowRewardSecuessPopUp", &MainUIController::ShowRewardSecuessPopUp)
        .method("MusicClicked", &MainUIController::MusicClicked)
        .method("SoundClicked", &MainUIController::SoundClicked)
        .method("YesBtnPressed", &MainUIController::YesBtnPressed)
        .method("NoBtnPressed", &MainUIController::NoBtnPressed)
        .method("PrivacyPolicyURL", &MainUIController::PrivacyPolicyURL)
        .method("updateTotalCoinsText", &MainUIController::updateTotalCoinsText)
        .method("ButtonClickMusic", &MainUIController::ButtonClickMusic)
        .method("EscapePressed", &MainUIController::EscapePressed);
}

namespace {

// These five are waits in seconds.
constexpr float kFirstTip = 1;
constexpr float kTipInterval = 5;
constexpr float kBeforeLevelLoad = 0.5f;
constexpr float kProgressPoll = 0.2f;
constexpr float kAfterLoad = 0.1f;

// Accepts an unset reference, so callers need not check whether the scene has the panel.
void Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

bool Shown(const Ref<GameObject>& object) { return object && object->activeSelf(); }

// The result is also the position in MenuScreens, so that list must keep the order of
// kScreenNames. OpenMenu takes -1 to mean an overlay, an action or an unknown name.
int ScreenIndex(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == MainUIController::kScreenNames[i]) return i;
    return -1;
}

}  // namespace

// ------------------------------------------------------------------ lifecycle

void MainUIController::OnCreated() {
    if (!ref_SelectionUI) ref_SelectionUI = Ref<MissionSelectionUI>(Engine::Current().FindInScene<MissionSelectionUI>(true));
    Time::SetTimeScale(1);
    StartRoutine("TipsRoutine", TipsRoutine());
}

void MainUIController::OnFirstFrame() {
    if (SoundManager::isSoundOn())
        if (SoundController* sound = SoundController::Instance()) sound->PlayMainMenuMusic();
    MissionManager* missions = MissionManager::Instance();
    // CurrentMenu decides where the menu opens, which may be deeper than the main screen; without
    // a MissionManager it is "MainMenu".
    OpenMenu(missions ? missions->CurrentMenu : std::string(kScreenNames[0]));
    updateTotalCoinsText();
    ShowXP();
    ShowMusicAndSoundIcons();
}

void MainUIController::OnFrame() {
    if (Input::GetButtonDown("Cancel")) EscapePressed();
}

Routine MainUIController::TipsRoutine() {
    co_await WaitSeconds(kFirstTip);
    size_t next = 0;
    for (;;) {
        // The modulo is repeated because the list may have shrunk during the wait. With 3 tips the
        // order is 0, 1, 2, 0.
        if (tipsText && !tips.empty()) tipsText->text = tips[next % tips.size()];
        // An empty list resets the position, which avoids a modulo by zero; the loop goes on, so
        // tips added later still appear.
        next = tips.empty() ? 0 : (next + 1) % tips.size();
        co_await WaitSeconds(kTipInterval);
    }
}

// ------------------------------------------------------------------ screens

void MainUIController::HideAllScreens() {
    // Overlays are not in this list, so they stay as they are when the screen changes.
    for (const Ref<GameObject>& screen : MenuScreens) Show(screen, false);
}

void MainUIController::ShowScreen(int index) {
    // The range check also drops the -1 from ScreenIndex.
    if (index >= 0 && index < static_cast<int>(MenuScreens.size())) Show(MenuScreens[static_cast<size_t>(index)], true);
}

std::string MainUIController::CurrentScreenName() const {
    for (size_t i = 0; i < MenuScreens.size() && i < 5; ++i)
        if (Shown(MenuScreens[i])) return kScreenNames[i];
    return {};
}

// The level grid and the briefing panel beside it.
void MainUIController::RefreshLevelSelection() { RefreshSelectionScreens(); }

void MainUIController::ReportScreenVisit(const std::string& menuName) {
    // OpenMenu reports before it looks the name up, so overlays and actions are counted too:
    // "Store" is sent as "StoreScreen".
    if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->AnalyticsScreenVisit(menuName + "Screen");
}

void MainUIController::OpenMenu(const std::string& menuName) {
    // LastMenu is set for full screens and not for overlays, so an overlay can be opened
    // repeatedly, while a repeat of the last opened screen adds no second history entry.
    if (menuName == LastMenu) return;
    ButtonClickMusic();
    ReportScreenVisit(menuName);

    const int screen = ScreenIndex(menuName);
    if (screen >= 0) {
        HideAllScreens();
        switch (screen) {
            case 0:
                // The main screen is the root: the push below leaves it as the one entry in the
                // history.
                LastVisitScreens.clear();
                break;
            case 1:
                // The menu can open straight on this screen with no history, so the steps leading
                // here are filled in. After the push below it holds MainMenu, MissionSelection,
                // LevelSelection, and the back control walks through them in reverse.
                if (LastVisitScreens.empty()) LastVisitScreens = {kScreenNames[0], kScreenNames[4]};
                RefreshLevelSelection();
                break;
            case 4:
                if (LastVisitScreens.empty()) LastVisitScreens = {kScreenNames[0]};
                if (secondMissionBtn)
                    if (MissionManager* missions = MissionManager::Instance(); missions && !missions->TotalMissions.empty()) {
                        // The second campaign opens once the first one's unlocked level is above
                        // 0; at 0 the button is dimmed. SelectAndLoadAdvancedMission tests the
                        // same condition, so change both together.
                        const bool open = missions->GetunLockedLevels(missions->TotalMissions[0].MissionName) > 0;
                        secondMissionBtn->SetInteractable(open);
                        // A lock drawn over the button, when it has one.
                        for (Transform* child : secondMissionBtn->gameObject().transform().children())
                            if (child->gameObject().name == "Lock") child->gameObject().SetActive(!open);
                    }
                break;
            default:
                break;
        }
        // Pushed after the switch, because the cases above may clear or seed the history and the
        // new screen must come last.
        LastVisitScreens.push_back(menuName);
        LastMenu = menuName;
        ShowScreen(screen);
        return;
    }

    // From here on the name is an overlay or an action. The history and LastMenu stay untouched,
    // so the screen underneath remains the current one.
    if (menuName == "Settings") {
        Show(SoundSettingPanel, true);
    } else if (menuName == "ExitSettings") {
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->ShowSettingMenuAd();
        Show(SoundSettingPanel, false);
    } else if (menuName == "Store") {
        Show(StorePanel, true);
    } else if (menuName == "QuitGamePanel") {
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->ShowPauseMenuAd();
        Show(ExitPanel, true);
    } else if (menuName == "StartGame") {
        // A second press during loading is ignored. LevelLoadingRoutine clears the flag where it
        // gives up.
        if (isLoadingStart) return;
        isLoadingStart = true;
        Show(LoadingPanle, true);
        StartRoutine("LevelLoadingRoutine", LevelLoadingRoutine());
    } else if (menuName == "RateUs") {
        menu_links::OpenStoreListing();
    } else if (menuName == "MoreGames") {
        menu_links::OpenDeveloperPage();
    } else {
        LogWarning("MainUIController: there is no menu \"" + menuName + "\"");
    }
}

Routine MainUIController::LevelLoadingRoutine() {
    if (UltimatePluginManager::Instance()) AdsOnMissionStatus::LevelLoadingAd();
    if (LoadingBar) LoadingBar->SetFillAmount(0);
    co_await WaitSeconds(kBeforeLevelLoad);
    MissionManager* missions = MissionManager::Instance();
    const std::string scene = missions ? missions->GetSceneName() : std::string();
    // A selection with no scene would leave the player under a loading
    // panel for ever; the menu stays usable instead.
    if (scene.empty()) {
        LogError("MainUIController: the selected level has no scene to load");
        // Both failure paths undo what "StartGame" did, the flag and the panel, so the player can
        // try again.
        isLoadingStart = false;
        Show(LoadingPanle, false);
        co_return;
    }
    // Held in the routine itself, so the operation stays alive across the waits below.
    std::shared_ptr<AsyncOperation> load = Engine::Current().LoadSceneAsync(scene);
    while (!load->isDone) {
        if (LoadingBar) LoadingBar->SetFillAmount(load->progress);
        co_await WaitSeconds(kProgressPoll);
    }
    if (!load->error.empty()) {
        LogError("MainUIController: scene \"" + scene + "\" not loaded: " + load->error);
        isLoadingStart = false;
        Show(LoadingPanle, false);
        co_return;
    }
    // After a successful load isLoadingStart stays true, so this menu cannot start a second one.
    co_await WaitSeconds(kAfterLoad);
}

void MainUIController::BackButtonPressed() {
    // One entry or none leaves nowhere to go back to, so the quit question opens instead.
    if (LastVisitScreens.size() <= 1) {
        OpenMenu("QuitGamePanel");
        return;
    }
    // The last entry is the screen being left and the one before it is the target. From MainMenu,
    // MissionSelection, LevelSelection this picks MissionSelection and leaves two entries.
    const std::string previous = LastVisitScreens[LastVisitScreens.size() - 2];
    LastVisitScreens.pop_back();
    // LastMenu may still name the screen being left; unless it is cleared, OpenMenu would ignore a
    // press to open that screen again.
    LastMenu.clear();
    HideAllScreens();
    ButtonClickMusic();
    const int screen = ScreenIndex(previous);
    if (screen == 1) RefreshLevelSelection();
    // Shown directly, since OpenMenu would push the name a second time and report another visit.
    ShowScreen(screen);
}

void MainUIController::EscapePressed() {
    // The first test that matches takes the press, so one press closes one thing and the history
    // comes last.
    std::vector<GenericPopUp*> popUps = OpenPopUps();
    if (!popUps.empty()) {
        popUps.back()->ClosePopUp();
    } else if (Shown(ExitPanel)) {
        // Escape counts as "no": pressed twice on the first screen, it opens the quit panel and
        // closes it again.
        NoBtnPressed();
    } else if (Shown(FreeCashPanel)) {
        DisablFreeCashPopUp();
    } else if (Shown(StorePanel)) {
        // The store's own controller handles the press when there is one; otherwise the panel is
        // just hidden.
        if (StoreController* store = StorePanel->FindInChildren<StoreController>(true))
            store->BackPressed();
        else
            Show(StorePanel, false);
    } else if (Shown(SoundSettingPanel)) {
        // Goes through OpenMenu so that the steps tied to "ExitSettings", the ad request among
        // them, run here too.
        OpenMenu("ExitSettings");
    } else if (!isLoadingStart) {
        // Not reached while a level loads, so the screen cannot change under the loading panel.
        BackButtonPressed();
    }
}

std::vector<GenericPopUp*> MainUIController::OpenPopUps() const {
    std::vector<GenericPopUp*> open;
    // A popup already due for destruction may still be found in the scene. Leaving it out lets the
    // next Escape reach the popup beneath it.
    for (GenericPopUp* popUp : Engine::Current().FindAllInScene<GenericPopUp>())
        if (!popUp->IsDestroyRequested() && !popUp->gameObject().IsDestroyRequested()) open.push_back(popUp);
    return open;
}

// ------------------------------------------------------------------ campaigns

void MainUIController::SelectAndLoadBasicMission() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions || missions->TotalMissions.empty()) return;
    // Set before the screen opens, because opening it refreshes the level grid for the selected
    // campaign.
    missions->SetSelectedMission(missions->TotalMissions[0].MissionName);
    OpenMenu(kScreenNames[1]);
}

void MainUIController::SelectAndLoadAdvancedMission() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions || missions->TotalMissions.size() < 2) return;
    // The button is dimmed until the tutorial is done; a press from code
    // (Escape, a test) is held to the same rule.
    if (missions->GetunLockedLevels(missions->TotalMissions[0].MissionName) <= 0) return;
    missions->SetSelectedMission(missions->TotalMissions[1].MissionName);
    OpenMenu(kScreenNames[1]);
}

// ------------------------------------------------------------------ free cash

void MainUIController::ShowRewardVideos() {
    ButtonClickMusic();
    RaisePopUp(PopUp, "Free Cash", "WATCH VIDEO AD TO GET 200 FREE CASH", "WATCH AD", "FreeCash", true);
}

void MainUIController::ShowVideoIFAvailble() {
    UltimatePluginManager* hub = UltimatePluginManager::Instance();
    // With a video available the panels are left alone. A missing hub counts as no video and also
    // leads to the failure panel.
    if (hub && hub->isAnyRewardedVideoAvailable("FreeCash")) return;
    Show(FreeCashVideoCompletePanel, false);
    Show(FreeCashVideoFailedPanel, true);
    Show(FreeCashPanel, true);
    if (hub) hub->Analytics_CustomEvent("WatchVideo", "FreeCash", "Failed");
}

void MainUIController::DisablFreeCashPopUp() {
    ButtonClickMusic();
    Show(FreeCashPanel, false);
    Show(FreeCashVideoFailedPanel, false);
    Show(FreeCashVideoCompletePanel, false);
}

void MainUIController::ShowRewardSecuessPopUp() {
    updateTotalCoinsText();
    Show(FreeCashPanel, true);
    // The two result panels exclude each other, so each path that shows one hides the other.
    Show(FreeCashVideoCompletePanel, true);
    Show(FreeCashVideoFailedPanel, false);
}

GenericPopUp* MainUIController::RaisePopUp(const TemplateRef& popUpTemplate, const std::string& title,
                                           const std::string& message, const std::string& buttonText,
                                           const std::string& actionKey, bool hasExitButton, GameObject* under) {
    if (!popUpTemplate) {
        LogError("MainUIController: no popup template for \"" + title + "\"");
        return nullptr;
    }
    GameObject* copy = Engine::Current().Spawn(popUpTemplate, under ? under : &gameObject());
    GenericPopUp* popUp = copy ? copy->FindInChildren<GenericPopUp>(true) : nullptr;
    if (!popUp) {
        LogError("MainUIController: the popup template for \"" + title + "\" has no GenericPopUp");
        // The copy is already in the scene by now, so it is destroyed instead of being left there
        // without a GenericPopUp to close it.
        if (copy) Engine::Current().Destroy(copy);
        return nullptr;
    }
    popUp->SetPopUp(title, message, buttonText, actionKey, hasExitButton);
    return popUp;
}

// ------------------------------------------------------------------ labels and settings

void MainUIController::updateTotalCoinsText() {
    // The label does not follow the balance by itself; code that changes the coins has to call
    // this afterwards.
    if (StoreManager* store = StoreManager::Instance()) {
        if (TotalCoins) TotalCoins->text = std::to_string(store->GetTotalCoins());
    }
    // The medikit store shows the same balance.
    if (StorePanel)
        if (StoreController* shop = StorePanel->FindInChildren<StoreController>(true)) shop->ShowBalance();
}

void MainUIController::ShowXP() {
    if (StoreManager* store = StoreManager::Instance())
        if (TotalXP) TotalXP->text = std::to_string(store->GetTotalXP());
}

void MainUIController::SetIcon(const Ref<Image>& image, size_t sprite) {
    // An index past the end of the list leaves the old picture in place.
    if (image && sprite < onOffSprite.size()) image->sprite = onOffSprite[sprite];
}

// The icons show the stored settings from the start, not only after a click,
// so a player who switched music off does not see it "on" next time.
void MainUIController::ShowMusicAndSoundIcons() {
    SetIcon(Music, SoundManager::isMusicOn() ? 0 : 1);
    SetIcon(Sound, SoundManager::isSoundOn() ? 2 : 3);
}

void MainUIController::MusicClicked() {
    SoundController* sound = SoundController::Instance();
    if (SoundManager::isMusicOn()) {
        SetIcon(Music, 1);
        // The stored value is the reverse of an "on" flag: 1 means off and 0 means on.
        // SoundClicked follows the same rule.
        SoundManager::setMusic(1);
        if (sound) sound->StopMusic();
    } else {
        SetIcon(Music, 0);
        SoundManager::setMusic(0);
        if (sound) sound->PlayMainMenuMusic();
    }
}

void MainUIController::SoundClicked() {
    if (SoundManager::isSoundOn()) {
        SetIcon(Sound, 3);
        SoundManager::setSound(1);
    } else {
        SetIcon(Sound, 2);
        SoundManager::setSound(0);
    }
}

void MainUIController::ButtonClickMusic() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

// ------------------------------------------------------------------ quitting and pages

void MainUIController::YesBtnPressed() {
    ButtonClickMusic();
    Application::Quit();
}

void MainUIController::NoBtnPressed() {
    ButtonClickMusic();
    Show(ExitPanel, false);
    Engine::Current().content().FreeUnused();
}

void MainUIController::PrivacyPolicyURL() { menu_links::OpenPrivacyPolicy(); }

}  // namespace sortie
