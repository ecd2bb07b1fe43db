/*
 * Draws the level grid from the manager's selection and progress, and turns a press on a button
 * back into a selection. Presses and campaign changes write to MissionManager first and then call
 * RefreshSelectionScreens, which redraws the grids and briefing panels in the scene so that they
 * agree. The redraw only reads from the manager, so it cannot set off another refresh. The popup
 * and refresh functions here are shared with the briefing panel.
 */
#include "menus/MissionSelectionUI.h"

#include "menus/BriefingTyping.h"
#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/MissionManagerUI.h"
#include "menus/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MissionSelectionUI) {
    t.field("SelectionButtons", &MissionSelectionUI::SelectionButtons)
        .field("MSG", &MissionSelectionUI::MSG)
        .field("LevelNoText", &MissionSelectionUI::LevelNoText)
        .field("CashText", &MissionSelectionUI::CashText)
        .field("Typesound", &MissionSelectionUI::Typesound)
        .field("TypeSource", &MissionSelectionUI::TypeSource)
        .field("letterPause", &MissionSelectionUI::letterPause).atLeast(0)
        .field("ref_MainUIController", &MissionSelectionUI::ref_MainUIController)
        .method("UpdateCurrentMissionUI", &MissionSelectionUI::UpdateCurrentMissionUI)
        .method("LevelSelectionPressed", &MissionSelectionUI::LevelSelectionPressed)
        .method("SelectedMission", &MissionSelectionUI::SelectedMission)
        .method("RateUsPop", &MissionSelectionUI::RateUsPop);
}

namespace {

void ClickSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

void ShowChild(GameObject& parent, std::string_view name, bool on) {
    // Looks at direct children only and switches each one with that name. A button without such a
    // child is left as it is, so the decorations are optional.
    for (Transform* child : parent.transform().children())
        if (child->gameObject().name == name) child->gameObject().SetActive(on);
}

void WriteLabel(GameObject& button, const std::string& text) {
    for (Transform* child : button.transform().children())
        if (child->gameObject().name == "Label")
            if (Text* label = child->gameObject().Find<Text>()) label->text = text;
}

}  // namespace

void RaiseRateUsPopUp(MainUIController* menu) {
    // Does nothing without a menu or its popup template, so callers can pass whatever their lookup
    // gave them.
    if (!menu || !menu->PopUp) return;
    menu->RaisePopUp(menu->PopUp, "RATE US", "IF YOU LIKE OUR GAME PLEASE RATE US 5 STAR THANKS...", "RATE US",
                     "RATEUS", true);
}

void RefreshSelectionScreens() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    // The name is read once and handed to both kinds of screen, so they all show the same
    // campaign; the level they take from the manager themselves.
    const std::string campaign = missions->GetSelectedMission();
    Engine& engine = Engine::Current();
    for (MissionSelectionUI* grid : engine.FindAllInScene<MissionSelectionUI>(true)) grid->UpdateCurrentMissionUI(campaign);
    for (MissionManagerUI* briefing : engine.FindAllInScene<MissionManagerUI>(true))
        briefing->UpdateCurrentMissionUI(campaign);
}

void MissionSelectionUI::OnFirstFrame() {
    // Done before the first update below, which starts typing and passes TypeSource along.
    if (!ref_MainUIController) ref_MainUIController = Ref<MainUIController>(Engine::Current().FindInScene<MainUIController>(true));
    if (!TypeSource) TypeSource = Ref<AudioSource>(gameObject().Add<AudioSource>());
    if (MissionManager* missions = MissionManager::Instance()) UpdateCurrentMissionUI(missions->GetSelectedMission());
}

// Hiding the screen stops the typing; showing it again types the objective afresh.
void MissionSelectionUI::OnEnabled() { RestartTyping(); }

void MissionSelectionUI::RestartTyping() {
    menu_typing::Restart(*this, MSG, ObjectiveString, letterPause, TypeSource, Typesound);
}

// Meant to be called with the selected campaign: visibility, labels, reward and objective follow
// the argument, while the level and the locks follow the manager's selection.
void MissionSelectionUI::UpdateCurrentMissionUI(const std::string& missionName) {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    Mission = missionName;
    const int level = missions->SelectedLevel;
    TotalLevels = missions->GetTotalLevel(missionName);
    UnLockedLevels = missions->GetunLockedLevels(missionName);

    const int unlocked = missions->GetunLockedLevels(missions->GetSelectedMission());
    // With 8 buttons, 5 levels, index 2 unlocked and level 1 selected, buttons 0 to 2 can be
    // pressed, 3 and 4 show their lock, 5 to 7 are hidden and button 1 is marked as selected.
    for (size_t i = 0; i < SelectionButtons.size(); ++i) {
        Button* button = SelectionButtons[i].get();
        // An empty slot is skipped but still uses up its index, so the buttons after it keep their
        // level.
        if (!button) continue;
        const int index = static_cast<int>(i);
        button->SetInteractable(index <= unlocked);
        // A campaign shorter than the grid hides the buttons it has no level for.
        button->gameObject().SetActive(index < TotalLevels);
        ShowChild(button->gameObject(), "Lock", index > unlocked);
        ShowChild(button->gameObject(), "Selected", index == level);
        WriteLabel(button->gameObject(), MissionManager::LevelButtonLabel(missionName, index));
    }
    if (LevelNoText) LevelNoText->text = "LEVEL " + std::to_string(level + 1);
    if (CashText) CashText->text = std::to_string(missions->GetReward(missionName, level));
    // Must be set before the typing restarts, since RestartTyping reads the text from this member.
    ObjectiveString = missions->GetCurrentObjective(missionName, level);
    RestartTyping();
}

void MissionSelectionUI::LevelSelectionPressed(int levelIndex) {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    const std::string campaign = missions->GetSelectedMission();
    // The unlock index itself may be chosen: at 4, levels 0 to 4 pass and 5 is refused. The level
    // count is tested separately because the stored index is not bounded by it here; index 3 in a
    // campaign of 3 levels is refused.
    if (levelIndex < 0 || levelIndex > missions->GetunLockedLevels(campaign) ||
        levelIndex >= missions->GetTotalLevel(campaign)) {
        LogWarning("MissionSelectionUI: level " + std::to_string(levelIndex) + " of \"" + campaign +
                   "\" is locked; the selection stays");
        // Leaves before the click sound and the refresh, so a refused press changes nothing on
        // screen.
        return;
    }
    ClickSound();
    missions->SelectedLevel = levelIndex;
    RefreshSelectionScreens();
}

void MissionSelectionUI::SelectedMission(const std::string& missionName) {
    ClickSound();
    // The manager jumps to the campaign's furthest unlocked level, and the refresh then marks that
    // button. The order matters, as the refresh reads the name just stored.
    if (MissionManager* missions = MissionManager::Instance()) missions->SetSelectedMission(missionName);
    RefreshSelectionScreens();
}

// Uses only the stored reference, which OnFirstFrame looks up when it is not set; while it is null
// no popup appears.
void MissionSelectionUI::RateUsPop() { RaiseRateUsPopUp(ref_MainUIController.get()); }

}  // namespace sortie
