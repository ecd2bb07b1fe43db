/*
 * Runs the player's screen during a mission: it types out the objective, starts play on the tap,
 * keeps the grenade count and weapon image current, and opens the pause, completed and failed
 * screens. Screens are spawned from templates under Canvas_Ref and held in currentPanel, which
 * also keeps a second pause screen from opening and turns mouse look off. The pause and video
 * panels set the time scale to 0; the tap, Home and the return from the video set it to 1.
 * OnFirstFrame hands this HUD to the mission controller, which reaches it through that reference.
 */
#include "mission/InGameUIController.h"

#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "menus/SoundManager.h"
#include "menus/WeaponsStoreController.h"
#include "mission/BaseUI.h"
#include "mission/InGameController.h"
#include "mission/MissionServices.h"
#include "mission/_LevelManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(InGameUIController) {
    using H = InGameUIController;
    t.field("objectivePanel", &H::objectivePanel)
        .field("objectiveText", &H::objectiveText)
        .field("objectiveBtn", &H::objectiveBtn)
        .field("Canvas_Ref", &H::Canvas_Ref)
        .field("MapCanvas", &H::MapCanvas)
        .field("player", &H::player)
        .field("mouseLook", &H::mouseLook)
        .field("GrandeCount", &H::GrandeCount)
        .field("GrenadeVideoPanel", &H::GrenadeVideoPanel)
        .field("VideoPanelRoot", &H::VideoPanelRoot)
        .field("VideoNotAvaiblePanel", &H::VideoNotAvaiblePanel)
        .field("VideoSuccessfulPanle", &H::VideoSuccessfulPanle)
        .field("HostageRescue", &H::HostageRescue)
        .field("rescueSlider", &H::rescueSlider)
        .field("wpChangeImages", &H::wpChangeImages)
        .field("tutorial_wpChangeImages", &H::tutorial_wpChangeImages)
        .field("grabBtnForInputScript", &H::grabBtnForInputScript)
        .field("GrabButton", &H::GrabButton)
        .field("bombPlantingObj", &H::bombPlantingObj)
        .field("typingInterval", &H::typingInterval)
        .field("controlsAlphaBeforePlay", &H::controlsAlphaBeforePlay)
        .method("TAPTOPlay", &H::TAPTOPlay)
        .method("UpdateGrenadeText", &H::UpdateGrenadeText)
        .method("pauseClicked", &H::pauseClicked)
        .method("PauseMenu", &H::PauseMenu)
        .method("DisablePlayerCrossHair", &H::DisablePlayerCrossHair)
        .method("DistroyThis", &H::DistroyThis)
        .method("Home", &H::Home)
        .method("OpenGrenadeVideoPanel", &H::OpenGrenadeVideoPanel)
        .method("WatchVideoToGetGrenade", &H::WatchVideoToGetGrenade)
        .method("OpenVideoSuccessful", &H::OpenVideoSuccessful)
        .method("ResumeGameAfterVideo", &H::ResumeGameAfterVideo)
        .method("CallEventPlanting", &H::CallEventPlanting);
}

namespace {

constexpr const char* kPauseScreen = "PrefabUI/PausePanel";
constexpr const char* kCompletedScreen = "PrefabUI/MissionCompleted";
constexpr const char* kFailedScreen = "PrefabUI/MissionFailed";
constexpr float kCompletionScreenDelay = 2;
constexpr float kFailureScreenDelay = 1.5f;

// Lets the callers below pass references that may be unset without testing each one.
void Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

InGameController* Mission() { return InGameController::Instance(); }

}  // namespace

// ------------------------------------------------------------------ start-up

void InGameUIController::OnCreated() {
    if (!player) player = Engine::Current().FindInScene<KitPlayer>();
    // The scene is searched for a mouse look only when there is no player; otherwise the player's
    // own one is taken, even if it is unset.
    if (!mouseLook) mouseLook = player ? player->look.get() : Engine::Current().FindInScene<KitMouseLook>();
    PreferenceStore& prefs = Preferences();
    // The first-run value is stored and not just applied, so later readers of the key find the
    // same sensitivity.
    if (!prefs.HasKey(PrefKeys::kSensitivity)) prefs.SetFloat(PrefKeys::kSensitivity, PrefFirstRun::kSensitivity);
    if (mouseLook) mouseLook->sensitivity = prefs.GetFloat(PrefKeys::kSensitivity);
}

void InGameUIController::OnFirstFrame() {
    InGameController* mission = Mission();
    // While this reference is unset, the controller's ShowWeaponImage finds no HUD and shows
    // nothing.
    if (mission) mission->ref_InGameUIController = this;
    UpdateGrenadeText();
    MissionManager* missions = MissionManager::Instance();
    std::string objective;
    // Without a manager or a mission the objective stays empty; the typing routine then waits one
    // interval and shows the button.
    if (missions && mission) objective = missions->GetCurrentObjective(mission->SelectedMission, mission->levelNo);
    Show(objectivePanel, true);
    Show(objectiveBtn, false);
    FadeControlsBehindObjective(true);
    // The text is moved into the routine's own parameter, as the local string here is gone before
    // the typing ends.
    StartRoutine("StartTypingTheObjective", StartTypingTheObjective(std::move(objective)));
}

// Real time: the objective types itself out even while the game stands still.
Routine InGameUIController::StartTypingTheObjective(std::string objective) {
    if (objectiveText) objectiveText->text.clear();
    // One wait comes before the first letter and one after each, so 40 letters at an interval of
    // 0.05 s take about 2.05 s before the button appears.
    co_await WaitRealtime(typingInterval);
    for (char letter : objective) {
        if (objectiveText) objectiveText->text += letter;
        co_await WaitRealtime(typingInterval);
    }
    Show(objectiveBtn, true);
}

// Only the look changes: the panel already takes every touch. Controls that
// something else has hidden (the target preview) are left as they are.
void InGameUIController::FadeControlsBehindObjective(bool fade) {
    InGameController* mission = Mission();
    CanvasGroup* controls = mission ? mission->GameControls.get() : nullptr;
    if (!controls) return;
    // Fades only controls that are fully visible, and controlsFaded_ records that the fade was
    // made here and may be undone here.
    if (fade && controls->alpha() == 1.0f) {
        controls->SetAlpha(controlsAlphaBeforePlay);
        controlsFaded_ = true;
    } else if (!fade && controlsFaded_) {
        // If the alpha has changed since the fade, something else has taken the controls over and
        // its value stays. The flag is cleared either way.
        if (controls->alpha() == controlsAlphaBeforePlay) controls->SetAlpha(1.0f);
        controlsFaded_ = false;
    }
}

// True from the moment the typing routine shows the button until the tap; a hidden parent also
// makes it false.
bool InGameUIController::waitingForTap() const {
    return !tappedToPlay_ && objectiveBtn && objectiveBtn->activeInHierarchy();
}

// ------------------------------------------------------------------ play

void InGameUIController::ClickSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

// Once per mission: a second tap (the button pressed twice in one frame)
// would release the first wave again.
void InGameUIController::TAPTOPlay() {
    if (tappedToPlay_) return;
    tappedToPlay_ = true;
    ClickSound();
    // Typing still under way would go on and show objectiveBtn after play has begun.
    StopRoutine("StartTypingTheObjective");
    Show(objectivePanel, false);
    FadeControlsBehindObjective(false);
    if (InGameController* mission = Mission()) mission->StartGameLevel();
    // Outside the mission test, so the clock runs even when there is no mission controller.
    Time::SetTimeScale(1);
}

void InGameUIController::UpdateGrenadeText() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (GrandeCount && store) GrandeCount->text = std::to_string(store->GetGrenadeCount());
}

void InGameUIController::UpdateWeaponBtnImage(const std::string& weaponName) {
    InGameController* mission = Mission();
    const bool tutorial = mission && InGameController::IsTutorialLevel(mission->SelectedMission, mission->levelNo);
    bool found = false;
    // Tutorial levels have their own set of images; the other set is not touched.
    for (const Ref<GameObject>& image : tutorial ? tutorial_wpChangeImages : wpChangeImages) {
        if (!image) continue;
        // The whole list is walked without stopping at a match, so the image of the previous
        // weapon is hidden in the same pass.
        image->SetActive(image->name == weaponName);
        found = found || image->name == weaponName;
    }
    // Every image is hidden then; said once per name, as the weapon comes back often.
    if (!found && warnedImages_.insert(weaponName).second)
        LogWarning("InGameUIController: no weapon image named \"" + weaponName + "\"");
}

void InGameUIController::OnScreenGrabBtn(bool show) { Show(grabBtnForInputScript, show); }

// The argument is the new state: true shows the crosshair and false hides it.
void InGameUIController::DisablePlayerCrossHair(bool show) {
    if (player && player->crosshair) player->crosshair->SetActive(show);
}

void InGameUIController::ShowMapCanvas(bool show) {
    if (!MapCanvas) return;
    // The map is hidden through its alpha and takes no input then, while its object stays active.
    MapCanvas->SetAlpha(show ? 1.0f : 0.0f);
    MapCanvas->SetInteractable(show);
}

bool InGameUIController::WantsMouseLook() const {
    // Mouse look needs play to have begun, no open screen and a running clock; a paused game
    // therefore leaves the pointer free.
    if (!tappedToPlay_ || currentPanel || Time::timeScale() <= 0) return false;
    if (GrenadeVideoPanel && GrenadeVideoPanel->activeInHierarchy()) return false;
    // The target preview's begin button wants a pointer too.
    const InGameController* mission = InGameController::Instance();
    return !(mission && mission->BeginGamePanel && mission->BeginGamePanel->activeInHierarchy());
}

// Null means either no panel or a panel without a BaseUI, so code that asks whether a screen is
// open tests currentPanel instead.
BaseUI* InGameUIController::currentScreen() const { return currentPanel ? currentPanel->Find<BaseUI>() : nullptr; }

// The pause key opens the pause screen during play and closes it again.
void InGameUIController::OnFrame() {
    if (!Input::GetButtonDown("Pause")) return;
    InGameController* mission = Mission();
    // Once the mission has ended the key does nothing, so it cannot put a pause screen in the way
    // of the result screen.
    if (mission && (mission->isMissionComplete || mission->isGameOver)) return;
    if (BaseUI* screen = currentScreen()) {
        screen->Resume();
        return;
    }
    // Before the tap the objective panel is still up, and the video offer has stopped the clock
    // itself, so neither state can be paused.
    if (tappedToPlay_ && !(GrenadeVideoPanel && GrenadeVideoPanel->activeInHierarchy())) PauseMenu();
}

// ------------------------------------------------------------------ screens

BaseUI* InGameUIController::OpenScreen(const std::string& path) {
    Engine& engine = Engine::Current();
    std::string error;
    TemplateRef screen = engine.content().LoadTemplate(path, error);
    if (!screen) {
        LogError("InGameUIController: screen \"" + path + "\" not loaded: " + error);
        return nullptr;
    }
    GameObject* panel = engine.Spawn(screen, Canvas_Ref.get());
    if (!panel) return nullptr;
    panel->SetActive(true);
    // Recorded before the BaseUI is looked up: a panel without one still counts as the open
    // screen, although the caller gets null.
    currentPanel = panel;
    BaseUI* ui = panel->Find<BaseUI>();
    if (!ui) LogError("InGameUIController: screen \"" + path + "\" has no BaseUI");
    return ui;
}

void InGameUIController::PauseMenu() {
    if (currentPanel) return;  // one screen at a time
    ClickSound();
    DisablePlayerCrossHair(false);
    BaseUI* screen = OpenScreen(kPauseScreen);
    if (screen && screen->PanelRoot) screen->PanelRoot->SetActive(true);
    if (auto* rewards = MissionRewards::Instance()) rewards->ShowPauseMenuAd();
    ShowMapCanvas(false);
    // Spawning and showing the screen come first; from here on, waits that follow the game clock
    // stand still.
    Time::SetTimeScale(0);
}

// Removes the panel only. The clock, crosshair and map keep their state, so a caller that resumes
// play must restore them.
void InGameUIController::DistroyThis() {
    if (currentPanel) Engine::Current().Destroy(currentPanel.get());
    // Cleared at once, so PauseMenu and WantsMouseLook see no open screen from this call on.
    currentPanel = Ref<GameObject>();
}

void InGameUIController::Home() {
    // The time scale is global, so a pause left at 0 would carry over into the menu scene.
    Time::SetTimeScale(1);
    Engine::Current().LoadScene("MainMenuUI");
}

// ------------------------------------------------------------------ grenade video offer

void InGameUIController::OpenGrenadeVideoPanel() {
    // Both results of an earlier offer are hidden first, and VideoPanelRoot is shown again below
    // because either result hides it.
    Show(VideoNotAvaiblePanel, false);
    Show(VideoSuccessfulPanle, false);
    DisablePlayerCrossHair(false);
    Show(GrenadeVideoPanel, true);
    Show(VideoPanelRoot, true);
    Time::SetTimeScale(0);
}

void InGameUIController::WatchVideoToGetGrenade() {
    ClickSound();
    auto* rewards = MissionRewards::Instance();
    // The hub gives the grenades when the video has been watched and calls
    // OpenVideoSuccessful.
    if (rewards && rewards->isAnyRewardedVideoAvailable("Grenade")) return;
    Show(VideoPanelRoot, false);
    Show(VideoSuccessfulPanle, false);
    Show(VideoNotAvaiblePanel, true);
    if (auto* analytics = MissionAnalytics::Instance())
        analytics->Analytics_CustomEvent("WatchVideo", "Grenade", "Failed");
}

void InGameUIController::OpenVideoSuccessful() {
    // By this call the hub has given the grenades, so the count is read again before the success
    // panel shows.
    UpdateGrenadeText();
    Show(VideoNotAvaiblePanel, false);
    Show(VideoPanelRoot, false);
    Show(VideoSuccessfulPanle, true);
}

void InGameUIController::ResumeGameAfterVideo() {
    ClickSound();
    Show(VideoNotAvaiblePanel, false);
    Show(GrenadeVideoPanel, false);
    Show(VideoSuccessfulPanle, false);
    // Undoes what OpenGrenadeVideoPanel did to the crosshair and, below, to the clock.
    DisablePlayerCrossHair(true);
    Time::SetTimeScale(1);
}

// ------------------------------------------------------------------ objectives' controls

void InGameUIController::ResouceBar(bool active, float value) {
    // Without HostageRescue the slider is left alone as well. Switching the bar off resets it to
    // 0, whatever value is passed.
    if (!HostageRescue) return;
    HostageRescue->SetActive(active);
    if (rescueSlider) rescueSlider->SetValue(active ? value : 0.0f);
}

void InGameUIController::GrabButtonOn(bool show) { Show(GrabButton, show); }

void InGameUIController::EnableBombPlantingBtn(bool show) {
    // Positions in bombPlantingObj have fixed roles: 0 is the object switched here, 1 is switched
    // by UpdatePlantingFiller, and 2 holds the image that it fills. Reordering the list in the
    // scene changes what each call affects.
    if (!bombPlantingObj.empty()) Show(bombPlantingObj[0], show);
}

void InGameUIController::UpdatePlantingFiller(float value, bool on) {
    // Each position is checked against the size, so a shorter list just loses that part. The fill
    // is set even when on is false.
    if (bombPlantingObj.size() > 1) Show(bombPlantingObj[1], on);
    if (bombPlantingObj.size() > 2 && bombPlantingObj[2])
        if (Image* fill = bombPlantingObj[2]->Find<Image>()) fill->SetFillAmount(value);
}

void InGameUIController::CallEventPlanting(bool planting) {
    Log(std::string("isToDefuse ") + (planting ? "True" : "False"));
    // The cast gives null for no selection and for a handler that is not a bomb site, and the call
    // is then ignored.
    if (auto* site = dynamic_cast<MissionBombSite*>(selectedBombHandler.get())) site->SetPlanting(planting);
}

// ------------------------------------------------------------------ end of the mission

// These run on the mission controller's routine list (it stops its own and
// this HUD's routines first), so `this` is reached through a reference
// that tests false once the HUD has gone.
Routine InGameUIController::MissionCompleted() {
    Ref<InGameUIController> self(this);
    co_await WaitSeconds(kCompletionScreenDelay);
    // The HUD may have been destroyed during the wait, so everything after it goes through this
    // pointer and not through `this`.
    InGameUIController* hud = self.get();
    if (!hud) co_return;
    if (MissionManager* missions = MissionManager::Instance()) {
        // Decided before the level advances: after the very first tutorial
        // run the menu opens the campaign choice, later the level choice.
        const bool basicStarted = !missions->TotalMissions.empty() &&
                                  missions->GetunLockedLevels(missions->TotalMissions[0].MissionName) != 0;
        // With no level unlocked in the first mission, or no missions at all, the menu opens at
        // MissionSelection; with one or more unlocked it opens at LevelSelection.
        missions->CurrentMenu = basicStarted ? "LevelSelection" : "MissionSelection";
        missions->SetNextLevel();
    }
    hud->ShowMapCanvas(false);
    hud->DisablePlayerCrossHair(false);
    if (BaseUI* screen = hud->OpenScreen(kCompletedScreen))
        screen->StartRoutine("GameStatusUI", screen->GameStatusUI("Complete"));
    hud->StopAllEnemies();
}

Routine InGameUIController::LevelFailed() {
    Ref<InGameUIController> self(this);
    // Soldiers and map are dealt with before the wait, at the moment of failure; the crosshair and
    // the level's enemies follow after it.
    ResetSoldiers();
    ShowMapCanvas(false);
    co_await WaitSeconds(kFailureScreenDelay);
    InGameUIController* hud = self.get();
    if (!hud) co_return;
    hud->DisablePlayerCrossHair(false);
    if (BaseUI* screen = hud->OpenScreen(kFailedScreen))
        screen->StartRoutine("GameStatusUI", screen->GameStatusUI("Failed"));
    hud->StopAllEnemies();
}

// Every soldier goes back to its default state the moment the player dies,
// so none keeps firing at the body while the failure screen comes up.
void InGameUIController::ResetSoldiers() {
    Engine::Current().ForEachObject(
        [](GameObject* object) {
            // Objects already marked for destruction are passed over, as are inactive objects and
            // disabled soldiers.
            if (object->IsDestroyRequested()) return;
            for (const auto& c : object->Components())
                if (auto* soldier = dynamic_cast<MissionSoldier*>(c.get()); soldier && c->enabled())
                    soldier->SetEnemytoDefualtState();
        },
        /*includeInactive=*/false);
}

void InGameUIController::StopAllEnemies() {
    InGameController* mission = Mission();
    // Either link may be missing, the mission or its level manager, and then there is nothing to
    // disable.
    if (_LevelManager* level = mission ? mission->_levelManager.get() : nullptr) level->DisableAllEnemies();
}

}  // namespace sortie
