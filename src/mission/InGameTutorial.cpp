/*
 * Plays a tutorial as a chain of steps, each showing the panel and arrow at tutorialIndex until a
 * control reports the object name that step waits for. StartTutorial switches the scene over and
 * shows the first step. EventTutorialCalled accepts the matching name and starts a delayed routine
 * that either shows the next step or finishes the mission. Skipping takes its own path: it stops
 * the steps and loads the next scene itself. The started, fired, complete and skipped flags decide
 * which calls still count, and the touch layout borrowed at the start is returned on finish, skip
 * or destruction.
 */
#include "mission/InGameTutorial.h"

#include <algorithm>

#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/TouchControls.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"

namespace sortie {

// A list of flags (the steps' tints): the general list reader fills its
// elements in place, which the packed flags of a bool list do not allow.
template <>
struct FieldCodec<std::vector<bool>> {
    static std::string Describe() { return "an array of bool"; }
    // The old flags are dropped only once the value is known to be an array. A wrong element ends
    // the read: [true, 1, false] reports index 1 and false is never reached.
    static void Read(std::vector<bool>& out, const Json& v, LoadContext& ctx, const std::string& path) {
        if (!v.is_array()) return ctx.Error(path, "expected " + Describe());
        out.clear();
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_boolean()) return ctx.Error(reflection_detail::JoinPath(path, i), "expected a bool");
            out.push_back(v[i].get<bool>());
        }
    }
};

// A limit applies to the field named just before it, so 0 to 60 belongs to stepDelay. The upper
// end of tutorialIndex depends on the number of panels, so TutorialStepIn clamps it instead.
SORTIE_REGISTER(InGameTutorial) {
    t.field("skipBtn", &InGameTutorial::skipBtn)
        .field("Inputs", &InGameTutorial::Inputs)
        .field("Controls", &InGameTutorial::Controls)
        .field("TrainingGround", &InGameTutorial::TrainingGround)
        .field("PanelRoot", &InGameTutorial::PanelRoot)
        .field("TutorialPanels", &InGameTutorial::TutorialPanels)
        .field("TutorialArrows", &InGameTutorial::TutorialArrows)
        .field("buttons", &InGameTutorial::buttons)
        .field("ChangeColors", &InGameTutorial::ChangeColors)
        .field("tutorialIndex", &InGameTutorial::tutorialIndex)
        .atLeast(0)
        .field("tempColor", &InGameTutorial::tempColor)
        .field("LoadingPanel", &InGameTutorial::LoadingPanel)
        .field("LoadingBar", &InGameTutorial::LoadingBar)
        .field("stepDelay", &InGameTutorial::stepDelay)
        .range(0, 60)
        .method("StartTutorial", &InGameTutorial::StartTutorial)
        .method("EventTutorialCalled", &InGameTutorial::EventTutorialCalled)
        .method("SkipTutorial", &InGameTutorial::SkipTutorial)
        .method("SkipBtnOnScreen", &InGameTutorial::SkipBtnOnScreen)
        .method("DisableTutorialPanels", &InGameTutorial::DisableTutorialPanels)
        .method("DisableAll", &InGameTutorial::DisableAll)
        .method("delTutorialPanels", &InGameTutorial::delTutorialPanels);
}

void InGameTutorial::OnCreated() {
    TutorialEvents::Register(*this);
}

void InGameTutorial::OnDestroyed() {
    // A tutorial torn down midway passes through neither Finish nor SkipTutorial, so the layout is
    // returned here too; after either of them this call does nothing.
    GiveBackLayout();
    TutorialEvents::Unregister(*this);
}

// Null stands for a step past the end of the list as well as for an unset entry, so callers need
// one test.
Image* InGameTutorial::StepImage(int step) const {
    return step >= 0 && step < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(step)].get() : nullptr;
}

bool InGameTutorial::Tinted(int step) const {
    return step >= 0 && step < static_cast<int>(ChangeColors.size()) && ChangeColors[static_cast<size_t>(step)];
}

GameObject* InGameTutorial::CurrentControl() const {
    // isEventFired stays true from the use of a control until the next step shows, which gives
    // null during that delay.
    if (!running() || isEventFired) return nullptr;
    Image* image = StepImage(tutorialIndex);
    return image ? &image->gameObject() : nullptr;
}

// ------------------------------------------------------------------ steps

void InGameTutorial::StartTutorial() {
    started_ = true;
    SkipBtnOnScreen(true);
    if (Inputs) Inputs->SetActive(false);
    if (Controls) Controls->SetActive(true);
    if (TrainingGround) TrainingGround->SetActive(true);
    // The steps teach the phone's controls, so they show whatever the device
    // (on a desktop the mouse then works them as a finger).
    TouchControls& touch = Engine::Current().Service<TouchControls>();
    // Read before ShowLayout(true) below, which would otherwise overwrite the state to be
    // restored.
    layoutWasShown_ = touch.layoutShown();
    layoutGivenBack_ = false;
    touch.ShowLayout(true);
    if (PanelRoot) PanelRoot->SetActive(true);
    TutorialStepIn();
}

void InGameTutorial::TutorialStepIn() {
    DisableTutorialPanels();
    // Tested after the panels are hidden, so a completed tutorial still ends up with a clear
    // screen.
    if (isTutorialComplete) return;
    // (A step beyond the panels shows nothing and waits for nothing.)
    tutorialIndex = std::clamp(tutorialIndex, 0, StepCount());
    if (Tinted(tutorialIndex))
        if (Image* image = StepImage(tutorialIndex)) {
            // Saved before the tint goes on; EventTutorialCalled puts it back when the control is
            // used.
            preColor = image->color();
            image->SetColor(tempColor);
            // The first step replaces tempColor with red at 20% opacity, so its control shows
            // through.
            if (tutorialIndex == 0) image->SetColor(Color(1, 0, 0, 0.2f));
        }
    // Panels and arrows are checked separately, as the two lists may differ in length.
    const size_t i = static_cast<size_t>(tutorialIndex);
    if (i < TutorialPanels.size() && TutorialPanels[i]) TutorialPanels[i]->SetActive(true);
    if (i < TutorialArrows.size() && TutorialArrows[i]) TutorialArrows[i]->SetActive(true);
}

void InGameTutorial::EventTutorialCalled(const std::string& eventName) {
    if (!started_ || skipTutorialPressed || isTutorialComplete || isEventFired) return;
    Image* image = StepImage(tutorialIndex);
    if (!image || eventName != image->gameObject().name) return;
    // Set before the delay starts, so using the same control again meanwhile neither restarts the
    // wait nor advances twice.
    isEventFired = true;
    if (Tinted(tutorialIndex)) image->SetColor(preColor);
    StopAllRoutines();
    StartRoutine("TutorialStepOut", TutorialStepOut(stepDelay));
}

Routine InGameTutorial::TutorialStepOut(float delay) {
    co_await WaitSeconds(delay);
    // With three panels the index goes 0, 1, 2 and on reaching 3 leads to Finish instead of
    // another step.
    ++tutorialIndex;
    if (tutorialIndex < StepCount()) {
        isEventFired = false;
        TutorialStepIn();
        co_return;
    }
    Finish();
}

void InGameTutorial::Finish() {
    isTutorialComplete = true;
    StopAllRoutines();
    DisableTutorialPanels();
    SkipBtnOnScreen(false);
    GiveBackLayout();
    Preferences().SetString(PrefKeys::kTutorialCompleted, PrefValues::kCompleted);
    if (InGameController* mission = InGameController::Instance()) mission->MissionComplete();
}

// The layout goes back to what the player had before the tutorial.
void InGameTutorial::GiveBackLayout() {
    if (!started_ || layoutGivenBack_) return;
    layoutGivenBack_ = true;
    // Looked up in the forms that may return null, because this also runs from OnDestroyed, when
    // the engine or the service may be gone.
    Engine* engine = Engine::CurrentOrNull();
    if (TouchControls* touch = engine ? engine->FindService<TouchControls>() : nullptr)
        touch->ShowLayout(layoutWasShown_);
}

// ------------------------------------------------------------------ skip

void InGameTutorial::SkipTutorial() {
    if (skipTutorialPressed) return;
    skipTutorialPressed = true;
    // Cancels a pending TutorialStepOut, which could otherwise complete the mission while the next
    // level loads.
    StopAllRoutines();
    GiveBackLayout();
    // The level moves on before LoadingLevel asks for the scene name, so that name belongs to the
    // new level.
    if (MissionManager* missions = MissionManager::Instance()) missions->SetNextLevel();
    if (LoadingPanel) LoadingPanel->SetActive(true);
    InGameController* mission = InGameController::Instance();
    if (mission)
        if (auto* hud = dynamic_cast<InGameUIController*>(mission->ref_InGameUIController.get())) hud->ShowMapCanvas(false);
    if (mission) mission->CleaningUsedResources();
    if (!isLoadingStart) {
        isLoadingStart = true;
        StartRoutine("LoadingLevel", LoadingLevel());
    }
}

Routine InGameTutorial::LoadingLevel() {
    // Waits in real time, so loading proceeds even when the game clock is stopped.
    co_await WaitRealtime(0.5f);
    MissionManager* missions = MissionManager::Instance();
    if (!missions) co_return;
    std::shared_ptr<AsyncOperation> load = Engine::Current().LoadSceneAsync(missions->GetSceneName());
    if (!load) co_return;
    while (!load->isDone) {
        if (LoadingBar) LoadingBar->SetFillAmount(load->progress);
        co_await WaitRealtime(0.2f);
    }
    co_await WaitRealtime(0.1f);
}

// ------------------------------------------------------------------ panels

void InGameTutorial::SkipBtnOnScreen(bool show) {
    if (skipBtn) skipBtn->SetActive(show);
}

void InGameTutorial::DisableTutorialPanels() {
    for (const Ref<GameObject>& p : TutorialPanels)
        if (p) p->SetActive(false);
    for (const Ref<GameObject>& a : TutorialArrows)
        if (a) a->SetActive(false);
}

void InGameTutorial::DisableAll() {
    // Without a PanelRoot nothing is hidden, not even the separate panels and arrows.
    if (!PanelRoot) return;
    PanelRoot->SetActive(false);
    DisableTutorialPanels();
}

void InGameTutorial::delTutorialPanels() {
    Engine& engine = Engine::Current();
    if (PanelRoot) engine.Destroy(PanelRoot.get());
    if (LoadingPanel) engine.Destroy(LoadingPanel.get());
    // The tutorial's own object goes last, after its references have been used.
    engine.Destroy(&gameObject());
}

}  // namespace sortie
