/*
 * Builds the mission while the component is being created, runs the target preview and closes the
 * mission once. OnCreated gathers the HUD and the weapon switcher first, then SetInitialReference
 * reads the selection and loads a level or the tutorial from it. The level number and campaign
 * name read there also steer the weapon rule, the objective text and the analytics events.
 * MissionComplete and LevelFailed share one guard and the same sequence: set the flag, report,
 * stop running routines, start the HUD's closing routine. Scene references are tested before use,
 * so a scene lacking one skips that step.
 */
#include "mission/InGameController.h"

#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "mission/KitBridge.h"
#include "mission/MissionKitHooks.h"
#include "mission/MissionPeers.h"
#include "mission/_LevelManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(InGameController) {
    t.field("Player", &InGameController::Player)
        .field("PlayerCameras", &InGameController::PlayerCameras)
        .field("GameControls", &InGameController::GameControls)
        .field("MissionText", &InGameController::MissionText)
        .field("BeginGamePanel", &InGameController::BeginGamePanel)
        .field("countDownExplosion", &InGameController::countDownExplosion)
        .field("fontGlobal", &InGameController::fontGlobal)
        .field("ref_PlayerWeapon", &InGameController::ref_PlayerWeapon)
        .field("WeaponSwitcherBtn", &InGameController::WeaponSwitcherBtn)
        .field("RGPButton", &InGameController::RGPButton)
        .field("GrenadeButtonn", &InGameController::GrenadeButtonn)
        .field("FireButton", &InGameController::FireButton)
        .field("RocketLauncher", &InGameController::RocketLauncher)
        .field("totalRGP", &InGameController::totalRGP)
        .method("NextWeapon", &InGameController::NextWeapon)
        .method("PreWeapon", &InGameController::PreWeapon)
        .method("SwtichToRGP", &InGameController::SwtichToRGP)
        .method("FireRGP", &InGameController::FireRGP)
        .method("StartGameLevel", &InGameController::StartGameLevel)
        .method("BeginGameBtnPressed", &InGameController::BeginGameBtnPressed)
        .method("MissionComplete", &InGameController::MissionComplete)
        .method("LevelFailed", &InGameController::LevelFailed)
        .method("DisableWhileLoad", &InGameController::DisableWhileLoad)
        .method("CleaningUsedResources", &InGameController::CleaningUsedResources);
}

namespace {

// Campaigns are told apart by this exact text. A name matching neither is loaded by the basic
// naming rule but gets no weapon-one level.
constexpr const char* kBasicCampaign = "Mission 1";
constexpr const char* kAdvancedCampaign = "Mission 2";
// Far clip of the player's cameras while the target preview is up: the
// world behind the target is not drawn.
constexpr float kPreviewFarClip = 2;

}  // namespace

InGameController::InGameController() = default;
InGameController::~InGameController() = default;

// ------------------------------------------------------------------ lookups

bool InGameController::IsTutorialLevel(const std::string& missionName, int level) {
    return MissionManager::IsTutorialLevel(missionName, level);
}

// Levels count from 0, but the advanced resources count from 1: level 3 of "Mission 1" gives
// "Mission_3", level 0 of "Mission 2" gives "A_Mission_1".
std::string InGameController::LevelResourceName(const std::string& missionName, int level) {
    if (IsTutorialLevel(missionName, level)) return {};
    if (missionName == kAdvancedCampaign) return "A_Mission_" + std::to_string(level + 1);
    return "Mission_" + std::to_string(level);
}

bool InGameController::StartsWithWeaponOneOnly(const std::string& missionName, int level) {
    return (level == 7 && missionName == kBasicCampaign) || (level == 6 && missionName == kAdvancedCampaign);
}

// ------------------------------------------------------------------ start-up

void InGameController::OnCreated() {
    // It is Instance() already: the role was claimed when its object came to life.
    InstallMissionKitHooks();
    FindHud();
    if (MissionAnalytics* analytics = MissionAnalytics::Instance())
        analytics->AnalyticsScreenVisit("InGameScreen");
    // Needed before SetInitialReference, whose weapon rule leaves the first weapon alone when
    // ref_PlayerWeapon is empty.
    FindKitWeaponSwitcher();
    HideRocketButton();
    SetInitialReference();
}

// The kits call the mission through these while this scene runs.
void InGameController::InstallMissionKitHooks() {
    // The kits are given a plain pointer, so this object owns the hooks and has to take them out
    // again in OnDestroyed.
    kitHooks_ = std::make_unique<MissionKitHooks>(*this);
    sortie::InstallKitHooks(kitHooks_.get());
}

// A reference that is already set wins over the lookup.
void InGameController::FindHud() {
    if (!ref_InGameUIController) ref_InGameUIController = MissionHud::Instance();
}

void InGameController::FindKitWeaponSwitcher() {
    if (!ref_PlayerWeapon) ref_PlayerWeapon = kit_bridge::FindWeaponSwitcher();
}

void InGameController::HideRocketButton() {
    if (RGPButton) RGPButton->SetActive(false);
}

void InGameController::OnDestroyed() {
    // Removes the hooks only while they are still this controller's. If another controller has
    // installed its own in the meantime, those stay in place.
    if (kitHooks_ && &KitHooksInstalled() == kitHooks_.get()) sortie::InstallKitHooks(nullptr);
}

// By now OnCreated has read the selection, so the start event carries the real campaign and level.
void InGameController::OnFirstFrame() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayInGameMusic();
    if (MissionAnalytics* analytics = MissionAnalytics::Instance())
        analytics->LogEvent(SelectedMission + " lvl Start " + std::to_string(levelNo));
}

// ------------------------------------------------------------------ level set-up

void InGameController::SetInitialReference() {
    // Comes first: the choice between tutorial and level, the resource name and the weapon rule
    // all depend on it.
    ReadSelection();
    if (IsTutorialLevel(SelectedMission, levelNo))
        LoadTutorial();
    else
        LoadLevel();
    ReadAutoFireSetting();
    ApplyWeaponOneOnlyRule();
}

void InGameController::ReadSelection() {
    MissionManager* missions = MissionManager::Instance();
    // The defaults then stand: level 0 and an empty campaign name.
    if (!missions) return;  // a scene started without the catalogue plays the tutorial level
    levelNo = missions->SelectedLevel;
    SelectedMission = missions->GetSelectedMission();
}

void InGameController::LoadLevel() {
    if (GameControls) GameControls->gameObject().SetActive(true);

    Engine& engine = Engine::Current();
    std::string error;
    TemplateRef level = engine.content().LoadTemplate(LevelResourceName(SelectedMission, levelNo), error);
    // Leaving here keeps _levelManager empty, which StartGameLevel, BeginGameBtnPressed and
    // PutPlayerOnSpawnPoint each test for.
    if (!level) {
        LogError(error);  // every level the catalogue offers has its resource: a content fault
        return;
    }
    GameObject* instance = engine.Spawn(level);
    if (!instance) return;
    instance->SetActive(true);
    currentLevelObj = instance;
    // The level's floors join the navigation mesh the scene was built with.
    engine.Service<NavigationWorld>().RequestRebuild();

    // Has to precede the placing of the player, because the spawn point is asked of the level
    // manager.
    _levelManager = instance->Find<_LevelManager>();
    PutPlayerOnSpawnPoint();
    BuildWeaponList();
}

// Sets position and facing together. Without a level manager, a player or a spawn point, the
// player stays where the scene put it.
void InGameController::PutPlayerOnSpawnPoint() {
    if (!_levelManager || !Player) return;
    GameObject* spawn = _levelManager->GetPlayerPos();
    if (!spawn) return;
    Player->transform().SetPositionAndRotation(spawn->transform().position(), spawn->transform().rotation());
}

// The equipped weapon goes in first so that it heads the list; the second call then adds the owned
// ones not yet listed.
void InGameController::BuildWeaponList() {
    SetPlayerWeapon();
    AllUnlockedWeapons();
}

void InGameController::LoadTutorial() {
    // The weapons are listed before the tutorial starts, so its first step can already count on
    // them.
    BuildTutorialArsenal();
    if (MissionTutorial* tutorial = MissionTutorial::Instance()) tutorial->StartTutorial();
}

void InGameController::BuildTutorialArsenal() { AddAllWeapons(); }

void InGameController::ReadAutoFireSetting() {
    PreferenceStore& prefs = Preferences();
    // On a first run the default is written to the preferences, so the key exists for later
    // readers as well.
    if (!prefs.HasKey(PrefKeys::kIsAutoFireOn)) prefs.SetInt(PrefKeys::kIsAutoFireOn, PrefFirstRun::kAutoFireOn);
    // Exactly 1 means on; any other stored number reads as off.
    isAutoFire = prefs.GetInt(PrefKeys::kIsAutoFireOn) == 1;
}

// The weapon choice belongs to the level, so it holds whether or not the
// scene has a switch control to hide.
void InGameController::ApplyWeaponOneOnlyRule() {
    if (!StartsWithWeaponOneOnly(SelectedMission, levelNo)) return;
    if (WeaponSwitcherBtn) WeaponSwitcherBtn->SetActive(false);
    if (ref_PlayerWeapon) kit_bridge::SetFirstWeapon(*ref_PlayerWeapon, 1);
}

// ------------------------------------------------------------------ play

void InGameController::StartGameLevel() {
    // The tutorial has no level manager, so there this does nothing.
    if (_levelManager) _levelManager->SetIntialReference();
}

// The controls' object stays active and is only made invisible and deaf to input, so its
// components are not switched off with it.
void InGameController::ShowControls(bool on) {
    if (!GameControls) return;
    GameControls->SetInteractable(on);
    GameControls->SetAlpha(on ? 1.0f : 0.0f);
}

// Opens the preview; BeginGameBtnPressed undoes each step. A change to what is hidden or altered
// here needs its counterpart there.
void InGameController::ShowTargetBeforeStart() {
    if (BeginGamePanel) BeginGamePanel->SetActive(true);
    if (MissionText) {
        MissionManager* missions = MissionManager::Instance();
        // Without the catalogue the text is cleared, so no placeholder from the scene shows.
        MissionText->text = missions ? missions->GetCurrentObjective(SelectedMission, levelNo) : std::string();
    }
    if (Player) Player->SetActive(false);
    ShowControls(false);
    SetCameraFarClips(kPreviewFarClip);
}

void InGameController::BeginGameBtnPressed() {
    if (BeginGamePanel) BeginGamePanel->SetActive(false);
    if (Player) Player->SetActive(true);
    ShowControls(true);
    // The target belongs to the preview alone and goes away as play begins; levels without one
    // skip this.
    if (_levelManager && _levelManager->currentLevel.ShowTargetOnStart)
        _levelManager->currentLevel.ShowTargetOnStart->SetActive(false);
    RestoreCameraFarClips();
}

// Cameras 0 and 1 are the player's; a scene with fewer changes what it has.
void InGameController::SetCameraFarClips(float distance) {
    // Starts a fresh list in which entry i belongs to camera i. Pair each call with
    // RestoreCameraFarClips: a second call in between would save the preview distance of 2 as the
    // value to go back to.
    PreviousCamValue.clear();
    for (size_t i = 0; i < 2 && i < PlayerCameras.size(); ++i) {
        Camera* camera = PlayerCameras[i].get();
        // A missing camera still gets an entry, 0, so the ones after it keep their index. The
        // restore skips missing cameras, so that 0 is not applied to one that stays missing.
        PreviousCamValue.push_back(camera ? camera->farClipPlane : 0.0f);
        if (camera) camera->farClipPlane = distance;
    }
}

void InGameController::RestoreCameraFarClips() {
    // Bounded by both lists, so it does nothing when no preview was opened or the list of cameras
    // has become shorter.
    for (size_t i = 0; i < PreviousCamValue.size() && i < PlayerCameras.size(); ++i)
        if (Camera* camera = PlayerCameras[i].get()) camera->farClipPlane = PreviousCamValue[i];
    // Emptied so that a second press of the begin button leaves the far clips alone.
    PreviousCamValue.clear();
}

// ------------------------------------------------------------------ end of the mission

void InGameController::MissionComplete() {
    if (MissionIsOver()) return;
    // Set before the report and the routines, so any further call to either ending, even one made
    // from within them, returns at the guard.
    isMissionComplete = true;
    ReportCompletion();
    // Must come before the closing routine starts, since that routine runs on this component and
    // would be stopped along with the others.
    StopMissionRoutines();
    // With no HUD the mission still counts as complete and is reported; just the closing sequence
    // is left out.
    if (MissionHud* hud = ref_InGameUIController.get()) StartOwnedRoutine("MissionCompleted", hud->MissionCompleted());
}

void InGameController::LevelFailed() {
    if (MissionIsOver()) return;
    // Mirrors MissionComplete: the flag first, then the report, then the routines, for the same
    // reasons.
    isGameOver = true;
    ReportFailure();
    StopMissionRoutines();
    if (MissionHud* hud = ref_InGameUIController.get()) StartOwnedRoutine("LevelFailed", hud->LevelFailed());
}

// Launcher mode, the objective typing and the like end with the mission.
void InGameController::StopMissionRoutines() {
    // Covers this component's routines; the HUD runs its own, which the next line stops.
    StopAllRoutines();
    if (MissionHud* hud = ref_InGameUIController.get()) hud->StopAllRoutines();
}

void InGameController::ReportCompletion() {
    MissionAnalytics* analytics = MissionAnalytics::Instance();
    if (!analytics) return;
    analytics->Analytics_LevelComplete(levelNo);
    // The custom event numbers levels from 1, the other calls from 0: level 0 is sent here as "1"
    // and elsewhere as 0.
    analytics->Analytics_CustomEvent(SelectedMission, std::to_string(levelNo + 1), "Completed");
    analytics->LogEventMissionComplete(SelectedMission, levelNo);
    analytics->LogEvent(SelectedMission + " lvl Completed " + std::to_string(levelNo));
}

void InGameController::ReportFailure() {
    MissionAnalytics* analytics = MissionAnalytics::Instance();
    if (!analytics) return;
    analytics->Analytics_LevelFailed(levelNo);
    // Numbered from 1, as in ReportCompletion, so completed and failed events of a level carry the
    // same number.
    analytics->Analytics_CustomEvent(SelectedMission, std::to_string(levelNo + 1), "Failed");
    analytics->LogEventMissionFailed(SelectedMission, levelNo);
    analytics->LogEvent(SelectedMission + " lvl Failed" + std::to_string(levelNo));
}

// ------------------------------------------------------------------ leaving the scene

void InGameController::DisableWhileLoad() {
    // The player is switched off, not destroyed, so the reference other components read stays
    // usable until the scene goes.
    if (Player) Player->SetActive(false);
}

// Pooled copies are root objects of this scene or idle under the pool; the
// pool destroys both kinds and forgets them, so none outlives the level.
void InGameController::CleaningUsedResources() {
    if (ObjectPool* pool = ObjectPool::Instance()) pool->EmptyAll();
}

}  // namespace sortie
