/*
 * Runs the mission panels: the paced result sequence and the buttons for resuming, replaying,
 * leaving, auto-fire, sensitivity and the grenade video. GameStatusUI pays the reward first, then
 * reveals frame, stars, kills, cash and buttons in turn, and freezes the game at the end. The
 * buttons that leave the mission set the time scale back to 1 and meet in StartLoadSceneOnce,
 * which lets one scene load through. Panel objects that are not set are skipped, so a panel need
 * not have every part.
 */
#include "mission/BaseUI.h"

#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "menus/StoreManager.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/MissionServices.h"
#include "mission/_LevelManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(BaseUI) {
    t.field("ref_InGameUIController", &BaseUI::ref_InGameUIController)
        .field("Stars", &BaseUI::Stars)
        .field("Go_MainPrefab", &BaseUI::Go_MainPrefab)
        .field("GO_Title", &BaseUI::GO_Title)
        .field("GO_TotalKill", &BaseUI::GO_TotalKill)
        .field("Go_TotalReward", &BaseUI::Go_TotalReward)
        .field("Go_LowerButtons", &BaseUI::Go_LowerButtons)
        .field("TotalKillText", &BaseUI::TotalKillText)
        .field("TotalRewardText", &BaseUI::TotalRewardText)
        .field("PanelRoot", &BaseUI::PanelRoot)
        .field("ShowRewardPopUp", &BaseUI::ShowRewardPopUp)
        .field("ShowVideoFailedPopUp", &BaseUI::ShowVideoFailedPopUp)
        .field("SensitivityBar", &BaseUI::SensitivityBar)
        .field("LoadingPanle", &BaseUI::LoadingPanle)
        .field("LoadingBar", &BaseUI::LoadingBar)
        .field("AutoFireObjects", &BaseUI::AutoFireObjects)
        .method("Resume", &BaseUI::Resume)
        .method("Replay", &BaseUI::Replay)
        .method("Home", &BaseUI::Home)
        .method("LoadNextLevel", &BaseUI::LoadNextLevel)
        .method("IsAutoFire", &BaseUI::IsAutoFire)
        .method("CHANGESensitivity", &BaseUI::CHANGESensitivity)
        .method("ShowRewardVideosGrenade", &BaseUI::ShowRewardVideosGrenade)
        .method("ShowRewardSecuessPopUp", &BaseUI::ShowRewardSecuessPopUp)
        .method("PlayHitSound", &BaseUI::PlayHitSound)
        .method("PlaytypeSound", &BaseUI::PlaytypeSound);
}

namespace {

constexpr float kStepWait = 0.5f;
// As long as kStepWait, so at normal game speed a pop ends about when the next step begins.
constexpr float kPopTime = 0.5f;
// Share of the full reward and XP paid for a failed mission: 500 cash becomes 100.
constexpr float kFailurePay = 0.2f;
// Hit points on the kit's 100-point scale above which a completion earns
// three stars, and two.
constexpr float kThreeStarHitPoints = 60;
constexpr float kTwoStarHitPoints = 30;
// A failure earns its one star only with more kills than this.
constexpr int kFailureStarKills = 2;

void Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

InGameController* Mission() { return InGameController::Instance(); }

}  // namespace

// The limits are strict: a completion with 60 hit points earns two stars and one with 30 earns
// one. Completing never gives fewer than one. A failure ignores hit points: 2 kills give none, 3
// give one.
int ResultStars(bool completed, float hitPoints, int kills) {
    if (!completed) return kills > kFailureStarKills ? 1 : 0;
    if (hitPoints > kThreeStarHitPoints) return 3;
    if (hitPoints > kTwoStarHitPoints) return 2;
    return 1;
}

void BaseUI::OnCreated() {
    // A reference already set is kept; the scene is searched only when there is none.
    if (!ref_InGameUIController) ref_InGameUIController = Engine::Current().FindInScene<InGameUIController>();
}

void BaseUI::OnFirstFrame() {
    // Set without notifying, so that showing the stored value does not count as the player moving
    // the slider.
    if (SensitivityBar) SensitivityBar->SetValueWithoutNotify(Preferences().GetFloat(PrefKeys::kSensitivity));
    ShowAutoFireState();
}

// The first object stands for auto-fire on, the second for off, and one of the two shows at a
// time. With fewer than two objects, or no mission, nothing changes.
void BaseUI::ShowAutoFireState() {
    InGameController* mission = Mission();
    if (AutoFireObjects.size() < 2 || !mission) return;
    Show(AutoFireObjects[0], mission->isAutoFire);
    Show(AutoFireObjects[1], !mission->isAutoFire);
}

void BaseUI::PlayHitSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayHitSound();
}

void BaseUI::PlaytypeSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlaytypeSound();
}

// ------------------------------------------------------------------ result sequence

// Real time: the pops run on while the game freezes behind the screen.
void BaseUI::PopIn(GameObject* object) {
    if (!object) return;
    // The double size is set before the object becomes active, so it does not appear at its final
    // size first.
    object->transform().SetLocalScale(Vec3(2));
    object->SetActive(true);
    TweenSystem::Get().ScaleTo(*object, Vec3(1), kPopTime, {.ease = Ease::OutBack, .realTime = true});
}

void BaseUI::PopInStar(int index) {
    if (index < static_cast<int>(Stars.size())) PopIn(Stars[static_cast<size_t>(index)].get());
    ++starsShown_;
}

// One step a frame, each shown rounded (halves to even), then the total.
Routine BaseUI::CountUp(Text* label, float total, float step) {
    // The routine sleeps between frames and the label may be destroyed meanwhile, so it is held by
    // a Ref and tested at each use.
    Ref<Text> text(label);
    // Both counts share this member, so each must start it from 0.
    tempNum = 0;
    // The step test prevents an endless loop: a step of 0 would never reach the total. A total of
    // 500 with a step of 10 takes fifty frames.
    while (tempNum < total && step > 0) {
        tempNum += step;
        if (text) text->text = std::to_string(RoundToInt(tempNum));
        PlaytypeSound();
        co_await NextFrame();
    }
    // Also fills the label when the loop did not run, as with 0 kills; it was cleared earlier and
    // would stay blank.
    if (text) text->text = FormatFloat(total);
}

// The status is taken by value because the routine outlives the call that started it. Only
// "Failed" counts as a failure; any other text is a completion.
Routine BaseUI::GameStatusUI(std::string status) {
    const bool failed = status == "Failed";
    InGameController* mission = Mission();
    _LevelManager* level = mission ? mission->_levelManager.get() : nullptr;

    // 1. The reward is worked out and paid before anything shows.
    if (SoundController* sound = SoundController::Instance()) sound->StopMusic();
    if (TotalKillText) TotalKillText->text.clear();
    if (TotalRewardText) TotalRewardText->text.clear();
    // Without a mission or level the kills count as 0, and without a mission manager the reward
    // and XP stay 0, so the sequence still runs to its end.
    totalKill = level ? static_cast<float>(level->totalEnemeisKilled) : 0.0f;
    totalReward = totalXp = 0;
    if (MissionManager* missions = MissionManager::Instance(); missions && mission) {
        totalReward = static_cast<float>(missions->GetReward(mission->SelectedMission, mission->levelNo));
        totalXp = static_cast<float>(missions->GetXP(mission->SelectedMission, mission->levelNo));
    }
    if (failed) {
        totalReward *= kFailurePay;
        totalXp *= kFailurePay;
    }
    for (const Ref<GameObject>& star : Stars) Show(star, false);
    Show(Go_MainPrefab, false);
    Show(GO_TotalKill, false);
    Show(Go_TotalReward, false);
    Show(Go_LowerButtons, false);
    // No wait comes before the payment, so a player who leaves partway through the show has
    // already been paid.
    if (StoreManager* store = StoreManager::Instance()) {
        store->addCoins(static_cast<int>(totalReward));
        store->AddXP(static_cast<int>(totalXp));
    }
    co_await WaitSeconds(kStepWait);

    // 2. The frame slides to its place.
    if (Go_MainPrefab) {
        Go_MainPrefab->SetActive(true);
        if (auto* frame = Go_MainPrefab->Find<RectTransform>())
            TweenSystem::Get().MoveAnchored(*frame, Vec2(0), kPopTime, {.ease = Ease::OutBack, .realTime = true});
    }
    co_await WaitSeconds(kStepWait);

    // 3 to 6. Stars, one at a time.
    PlayHitSound();
    const InGameUIController* hud = ref_InGameUIController.get();
    const KitPlayer* player = hud ? hud->player.get() : nullptr;
    // A missing HUD or player counts as 0 hit points, which still gives a completed mission its
    // one star.
    const int stars = ResultStars(!failed, player ? player->hitPoints : 0.0f, static_cast<int>(totalKill));
    for (int i = 0; i < stars; ++i) {
        // The first star's sound has already played above the loop.
        if (i > 0) PlayHitSound();
        PopInStar(i);
        co_await WaitSeconds(kStepWait);
    }
    // With no star the loop does not wait, so this keeps the same pause before the kills.
    if (stars == 0) co_await WaitSeconds(kStepWait);

    // 7 and 8. Kills.
    PlayHitSound();
    PopIn(GO_TotalKill.get());
    PlayHitSound();
    co_await WaitSeconds(kStepWait);
    // The step equals the total, so the kills appear in a single step instead of counting up.
    co_await CountUp(TotalKillText.get(), totalKill, totalKill);
    PopIn(Go_TotalReward.get());
    PlayHitSound();
    co_await WaitSeconds(kStepWait);

    // 9. Cash, in about fifty frames.
    co_await CountUp(TotalRewardText.get(), totalReward, totalReward * 0.02f);
    tempNum = 0;
    PlayHitSound();
    co_await WaitSeconds(kStepWait);

    // 10 to 12. Buttons, the interstitial, and the game stops behind the screen.
    PopIn(Go_LowerButtons.get());
    PlayHitSound();
    co_await WaitSeconds(kStepWait);
    // The ad policy is told of the result only when the rewards service exists too; without either
    // one the sequence goes straight on.
    if (MissionRewards::Instance()) {
        if (auto* ads = MissionAdPolicy::Instance()) {
            const int levelNo = mission ? mission->levelNo : 0;
            if (failed)
                ads->AdOnMissionFailed(levelNo);
            else
                ads->AdOnMissionComplete(levelNo);
        }
    }
    // This must come last: the steps above wait in game time, which stands still at a time scale
    // of 0.
    Time::SetTimeScale(0);
    sequenceDone_ = true;
}

// ------------------------------------------------------------------ buttons

void BaseUI::Resume() {
    Time::SetTimeScale(1);
    if (InGameUIController* hud = ref_InGameUIController.get()) {
        hud->ShowMapCanvas(true);
        hud->DisablePlayerCrossHair(true);
        // Cleared only if it still names this panel, so that another panel opened since keeps its
        // place.
        if (hud->currentPanel.get() == &gameObject()) hud->currentPanel = Ref<GameObject>();
    }
    // Destroying comes last, after the HUD has been put right and compared with this panel's
    // object.
    Engine::Current().Destroy(&gameObject());
}

void BaseUI::Replay() {
    Time::SetTimeScale(1);
    if (InGameController* mission = Mission()) mission->DisableWhileLoad();
    MissionManager* missions = MissionManager::Instance();
    // Without a mission manager to name the scene, the one now running is loaded again.
    StartLoadSceneOnce(missions ? missions->GetSceneName() : Engine::Current().ActiveSceneName());
}

void BaseUI::Home() {
    Time::SetTimeScale(1);
    // Set here but not in LoadNextLevel: both go to the same scene, and this choice is what sends
    // Home to the main screen.
    if (MissionManager* missions = MissionManager::Instance()) missions->CurrentMenu = "MainMenu";
    if (InGameController* mission = Mission()) mission->DisableWhileLoad();
    StartLoadSceneOnce("MainMenuUI");
}

// The main menu opens the screen chosen when the mission was completed.
void BaseUI::LoadNextLevel() {
    if (InGameController* mission = Mission()) mission->DisableWhileLoad();
    Time::SetTimeScale(1);
    StartLoadSceneOnce("MainMenuUI");
}

// Flips the setting rather than reporting it. The new state is stored as 1 or 0 and the two
// objects are redrawn to match; without a mission nothing is stored.
void BaseUI::IsAutoFire() {
    InGameController* mission = Mission();
    if (!mission) return;
    mission->isAutoFire = !mission->isAutoFire;
    Preferences().SetInt(PrefKeys::kIsAutoFireOn, mission->isAutoFire ? 1 : 0);
    ShowAutoFireState();
}

void BaseUI::CHANGESensitivity() {
    if (!SensitivityBar) return;
    const float value = SensitivityBar->value();
    Preferences().SetFloat(PrefKeys::kSensitivity, value);
    // Saving alone would not touch the look control in use, so the value is handed to it as well.
    if (InGameUIController* hud = ref_InGameUIController.get())
        if (hud->mouseLook) hud->mouseLook->sensitivity = value;
}

void BaseUI::ShowRewardVideosGrenade() {
    auto* rewards = MissionRewards::Instance();
    // The hub gives the grenades when the video has been watched and calls
    // ShowRewardSecuessPopUp.
    if (!rewards || rewards->isAnyRewardedVideoAvailable("WatchVideoForGranades")) return;
    // Reached when the rewards service exists but has no video to offer. The failure popup then
    // replaces the panel and any success popup; without the service the button does nothing.
    Show(ShowVideoFailedPopUp, true);
    Show(PanelRoot, false);
    Show(ShowRewardPopUp, false);
    if (auto* analytics = MissionAnalytics::Instance())
        analytics->Analytics_CustomEvent("WatchVide", "WatchVideoForGranades", "Failed");
}

void BaseUI::ShowRewardSecuessPopUp() {
    Show(PanelRoot, false);
    Show(ShowVideoFailedPopUp, false);
    Show(ShowRewardPopUp, true);
    // The grenades were added outside the HUD, so its count must be refreshed here.
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->UpdateGrenadeText();
}

// ------------------------------------------------------------------ scene change

// The first of replay, home and next wins; later presses only repeat the
// game speed and the player switch-off.
void BaseUI::StartLoadSceneOnce(const std::string& scene) {
    if (isLoadingStart) return;
    // Set before the routine starts, so a second press in the same frame is already turned away.
    isLoadingStart = true;
    StartRoutine("StartLoadScene", StartLoadScene(scene));
}

// The scene name is copied into the routine, which goes on after the caller's string may be gone.
Routine BaseUI::StartLoadScene(std::string scene) {
    Engine& engine = Engine::Current();
    Show(LoadingPanle, true);
    if (InGameController* mission = Mission()) mission->CleaningUsedResources();
    // With no bar to fill there is no progress to follow, so the scene is loaded directly and
    // unused content is freed after a short wait in real time.
    if (!LoadingBar) {
        engine.LoadScene(scene);
        co_await WaitRealtime(0.1f);
        engine.content().FreeUnused();
        co_return;
    }
    std::shared_ptr<AsyncOperation> load = engine.LoadSceneAsync(scene);
    // The bar may go away with the old scene while this waits, so it is tested again on each
    // round.
    Ref<Image> bar(LoadingBar.get());
    while (load && !load->isDone) {
        if (bar) bar->SetFillAmount(load->progress);
        co_await WaitRealtime(0.1f);
    }
    // A failed load is logged and does not stop the clean-up below.
    if (load && !load->error.empty()) LogError("BaseUI: scene \"" + scene + "\" not loaded: " + load->error);
    // Freed only once the load has ended, so that content is not dropped while the load is still
    // running.
    engine.content().FreeUnused();
}

}  // namespace sortie
