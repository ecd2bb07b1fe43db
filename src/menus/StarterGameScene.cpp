/*
 * Decides at creation whether the stored consent answer lets the player through, and otherwise
 * waits for the accept button. Both ways end in StartLoading, whose loading_ flag lets a single
 * LoadMainMenu routine run; that routine drives the loading bar while the scene loads in the
 * background. The answer is kept in the preference store, so it outlasts this object.
 */
#include "menus/StarterGameScene.h"

#include "menus/MenuLinks.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "platform/core/AsyncOperation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(StarterGameScene) {
    t.field("panel", &StarterGameScene::panel)
        .field("loadingPanel", &StarterGameScene::loadingPanel)
        .field("loadingBar", &StarterGameScene::loadingBar)
        .method("ReadBtnClicked", &StarterGameScene::ReadBtnClicked)
        .method("AcceptBtnClicked", &StarterGameScene::AcceptBtnClicked);
}

namespace {
constexpr float kBeforeLoad = 0.5f;
constexpr float kProgressPoll = 0.2f;
constexpr float kAfterLoad = 0.1f;
}  // namespace

void StarterGameScene::OnCreated() {
    PreferenceStore& prefs = Preferences();
    if (!prefs.HasKey(PrefKeys::kPrivacyPolicy))
        prefs.SetString(PrefKeys::kPrivacyPolicy, PrefValues::kConsentRequired);
    // A missing panel counts as a pass: with no accept button to press, the player could not get
    // any further.
    if (!panel || prefs.GetString(PrefKeys::kPrivacyPolicy) == PrefValues::kConsented) {
        if (panel) panel->SetActive(false);
        StartLoading();
        return;
    }
    panel->SetActive(true);
}

void StarterGameScene::ReadBtnClicked() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
    menu_links::OpenPrivacyPolicy();
}

void StarterGameScene::AcceptBtnClicked() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
    // Stored before loading starts, so that OnCreated on the next run finds kConsented and goes
    // straight on.
    Preferences().SetString(PrefKeys::kPrivacyPolicy, PrefValues::kConsented);
    if (panel) panel->SetActive(false);
    StartLoading();
}

// A second press while the menu loads starts nothing more.
void StarterGameScene::StartLoading() {
    if (loading_) return;
    loading_ = true;
    StartRoutine("LoadMainMenu", LoadMainMenu());
}

Routine StarterGameScene::LoadMainMenu() {
    if (loadingPanel) loadingPanel->SetActive(true);
    if (loadingBar) loadingBar->SetFillAmount(0);
    co_await WaitSeconds(kBeforeLoad);
    std::shared_ptr<AsyncOperation> load = Engine::Current().LoadSceneAsync("MainMenuUI");
    // Progress is sampled every kProgressPoll seconds, so the bar moves in steps and a finished
    // load is noticed up to 0.2 seconds late.
    while (!load->isDone) {
        if (loadingBar) loadingBar->SetFillAmount(load->progress);
        co_await WaitSeconds(kProgressPoll);
    }
    // A failed load also leaves the loop above through isDone; only the error text tells it from a
    // good one.
    if (!load->error.empty()) {
        LogError("StarterGameScene: scene \"MainMenuUI\" not loaded: " + load->error);
        co_return;
    }
    co_await WaitSeconds(kAfterLoad);
}

}  // namespace sortie
