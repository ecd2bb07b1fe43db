/*
 * Shows one level of the selected campaign and lets the player step through the levels already
 * open. The panel keeps only copies for display; the selection itself lives in MissionManager. A
 * button changes it there and then calls RefreshSelectionScreens, which comes back through
 * UpdateCurrentMissionUI to refill the texts, restart the typing and possibly ask for a rating.
 * Without a MissionManager instance the panel keeps what it last showed.
 */
#include "menus/MissionManagerUI.h"

#include <cmath>

#include "menus/BriefingTyping.h"
#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/MissionSelectionUI.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MissionManagerUI) {
    t.field("MissionNameText", &MissionManagerUI::MissionNameText)
        .field("LevelNoText", &MissionManagerUI::LevelNoText)
        .field("XPText", &MissionManagerUI::XPText)
        .field("CashText", &MissionManagerUI::CashText)
        .field("MSG", &MissionManagerUI::MSG)
        .field("Typesound", &MissionManagerUI::Typesound)
        .field("TypeSource", &MissionManagerUI::TypeSource)
        .field("letterPause", &MissionManagerUI::letterPause).atLeast(0)
        .field("ref_MainUIController", &MissionManagerUI::ref_MainUIController)
        .method("UpdateCurrentMissionUI", &MissionManagerUI::UpdateCurrentMissionUI)
        .method("SelectedMission", &MissionManagerUI::SelectedMission)
        .method("SelectNextLevel", &MissionManagerUI::SelectNextLevel)
        .method("SelectPreLevel", &MissionManagerUI::SelectPreLevel)
        .method("RateUsPop", &MissionManagerUI::RateUsPop);
}

namespace {

// Compared with the campaign names of the catalogue, so a campaign renamed there loses its special
// treatment here unless these change too.
constexpr const char* kSurvival = "Survival Mission";
constexpr const char* kBonus = "Bonus Mission";

void ClickSound() {
    // With no SoundController present the click is skipped and the button still does its work.
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

}  // namespace

std::string MissionManagerUI::SurvivalObjective(int seconds, const std::string& objective) {
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    // Seconds below 10 get a leading zero: 125 seconds split into 2 and 5 and give "SURVIVE 2:05
    // MIN " before the objective, and 90 gives "1:30".
    return "SURVIVE " + std::to_string(minutes) + (rest < 10 ? ":0" : ":") + std::to_string(rest) + " MIN " + objective;
}

void MissionManagerUI::OnFirstFrame() {
    // The references are filled in before the first update, because that update already types the
    // objective with TypeSource and may open the rating popup through the menu.
    if (!ref_MainUIController) ref_MainUIController = Ref<MainUIController>(Engine::Current().FindInScene<MainUIController>(true));
    if (!TypeSource) TypeSource = Ref<AudioSource>(gameObject().Add<AudioSource>());
    if (MissionManager* missions = MissionManager::Instance()) UpdateCurrentMissionUI(missions->GetSelectedMission());
}

// Types the ObjectiveString left by the last update, without asking the manager again.
void MissionManagerUI::OnEnabled() { RestartTyping(); }

void MissionManagerUI::RestartTyping() {
    menu_typing::Restart(*this, MSG, ObjectiveString, letterPause, TypeSource, Typesound);
}

// The level comes from the manager's current selection, not from the argument, so missionName
// should be the selected campaign; otherwise the level number is applied to another campaign's
// lists.
void MissionManagerUI::UpdateCurrentMissionUI(const std::string& missionName) {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    Mission = missionName;
    const int level = missions->SelectedLevel;
    TotalLevels = missions->GetTotalLevel(missionName);
    // SelectNextLevel uses this copy as its upper limit, so it has to be refreshed whenever
    // progress or the campaign changes.
    UnLockedLevels = missions->GetunLockedLevels(missionName);

    if (MissionNameText) MissionNameText->text = missionName;
    if (LevelNoText) LevelNoText->text = std::to_string(level + 1) + "/" + std::to_string(TotalLevels);
    if (XPText) XPText->text = std::to_string(missions->GetXP(missionName, level));
    if (CashText) CashText->text = std::to_string(missions->GetReward(missionName, level));

    std::string objective = missions->GetCurrentObjective(missionName, level);
    // For a survival campaign the per-level number is a time in seconds and goes in front of the
    // objective.
    if (missionName == kSurvival) {
        objective = SurvivalObjective(missions->ObjectiveTimerOrTotalKill(missionName, level), objective);
    } else if (missionName == kBonus) {
        // Replaces the level count written above; the bonus campaign is presented as a single
        // level, and the step buttons refuse to move in it.
        if (LevelNoText) LevelNoText->text = "1/1";
    }
    ObjectiveString = objective;
    RestartTyping();
    AskForRatingOnce(level);
}

void MissionManagerUI::AskForRatingOnce(int level) {
    // These are indices, so the prompts belong to the sixth and ninth levels, in whichever
    // campaign they are reached. Each has its own key, so one prompt does not use up the other.
    const std::string_view key = level == 5 ? PrefKeys::kLevel5RateUs : level == 8 ? PrefKeys::kLevel8RateUs : "";
    if (key.empty()) return;
    PreferenceStore& prefs = Preferences();
    if (prefs.HasKey(key)) return;
    // Only the key's presence counts, not the 0 stored in it. It is written before the popup is
    // raised, so the refreshes that follow do not ask again.
    prefs.SetInt(key, 0);
    RateUsPop();
}

void MissionManagerUI::SelectedMission(const std::string& missionName) {
    ClickSound();
    if (MissionManager* missions = MissionManager::Instance()) missions->SetSelectedMission(missionName);
    RefreshSelectionScreens();
}

void MissionManagerUI::SelectNextLevel() {
    MissionManager* missions = MissionManager::Instance();
    // UnLockedLevels is the highest open index: at 3, the button moves from level 2 to 3 and then
    // does nothing, not even click.
    if (!missions || missions->GetSelectedMission() == kBonus || missions->SelectedLevel >= UnLockedLevels) return;
    ClickSound();
    ++missions->SelectedLevel;
    RefreshSelectionScreens();
}

void MissionManagerUI::SelectPreLevel() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions || missions->GetSelectedMission() == kBonus || missions->SelectedLevel <= 0) return;
    ClickSound();
    // Only the selection in memory moves; stored progress stays as it was.
    --missions->SelectedLevel;
    RefreshSelectionScreens();
}

void MissionManagerUI::RateUsPop() {
    // This can be called before the first frame has filled in the reference, so the scene is
    // searched as a fallback. RaiseRateUsPopUp accepts a null result.
    MainUIController* menu = ref_MainUIController ? ref_MainUIController.get()
                                                   : Engine::Current().FindInScene<MainUIController>(true);
    RaiseRateUsPopUp(menu);
}

}  // namespace sortie
