/*
 * Shows tutorial highlights one at a time to a player with no weapon equipped. OnFirstFrame either
 * hides everything or starts StepRoutine, which clears the highlights, waits briefly and lights
 * the one at index. ShowNextStep advances index and restarts that routine; the shared routine name
 * lets a restart or a skip cancel a step that is still waiting.
 */
#include "menus/MainMenuTutorial.h"

#include <algorithm>

#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "menus/WeaponsStoreController.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MainMenuTutorial) {
    t.field("TutorialPanel", &MainMenuTutorial::TutorialPanel)
        .field("AllButtons", &MainMenuTutorial::AllButtons)
        .method("ShowNextStep", &MainMenuTutorial::ShowNextStep)
        .method("ForVideoUnlockAll", &MainMenuTutorial::ForVideoUnlockAll)
        .method("SkipTutorial", &MainMenuTutorial::SkipTutorial);
}

namespace {
constexpr float kBeforeStep = 0.2f;
}  // namespace

// The equipped weapon is empty until the first equip (it is never written
// "NON"), so that is what marks a player who has not been through the store.
bool MainMenuTutorial::IsForNewPlayer() {
    const std::string equipped = Preferences().GetString(PrefKeys::kEquiped);
    return equipped.empty() || equipped == PrefValues::kNotOwned;
}

// Only over the main screen: the first step points at one of its buttons.
void MainMenuTutorial::OnFirstFrame() {
    MissionManager* missions = MissionManager::Instance();
    // With no MissionManager the menu counts as being on its main screen, so the tutorial can
    // still run.
    const bool onMainScreen = !missions || missions->CurrentMenu == "MainMenu";
    if (!IsForNewPlayer() || !onMainScreen) {
        HideAll();
        return;
    }
    if (TutorialPanel) TutorialPanel->SetActive(true);
    index = 0;
    StartRoutine("StepRoutine", StepRoutine());
}

void MainMenuTutorial::HideAll() {
    if (TutorialPanel) TutorialPanel->SetActive(false);
    for (const Ref<GameObject>& step : AllButtons)
        if (step) step->SetActive(false);
}

Routine MainMenuTutorial::StepRoutine() {
    for (const Ref<GameObject>& step : AllButtons)
        if (step) step->SetActive(false);
    co_await WaitSeconds(kBeforeStep);
    if (AllButtons.empty()) co_return;
    // ShowNextStep does not check the end of the list: with 3 highlights, a press on the last
    // makes index 3, which is brought back to 2, so the last one lights again.
    index = std::clamp(index, 0, static_cast<int>(AllButtons.size()) - 1);
    if (const Ref<GameObject>& step = AllButtons[static_cast<size_t>(index)]) step->SetActive(true);
}

void MainMenuTutorial::ShowNextStep() {
    // The step counts even while the object is inactive, but no routine starts then.
    ++index;
    if (!gameObject().activeInHierarchy()) return;
    StopRoutine("StepRoutine");
    StartRoutine("StepRoutine", StepRoutine());
}

void MainMenuTutorial::SkipTutorial() {
    // Stop before hiding: a routine still in its 0.2 second wait would otherwise light a highlight
    // after the panel is gone.
    StopRoutine("StepRoutine");
    HideAll();
}

void MainMenuTutorial::ForVideoUnlockAll() {
    HideAll();
    if (StoreManager* store = StoreManager::Instance()) store->addCoins(kUnlockAllCash);
    if (WeaponsStoreController* weapons = WeaponsStoreController::Instance()) weapons->UnlockAllWeapons();
    Preferences().SetString(PrefKeys::kUnlockedAll, PrefValues::kLowerTrue);
    // Comes after addCoins because the label reads the balance that call changes.
    if (MainUIController* menu = Engine::Current().FindInScene<MainUIController>(true)) menu->updateTotalCoinsText();
}

}  // namespace sortie
