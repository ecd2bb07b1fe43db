/*
 * Drives a small menu that reads the selected campaign and level from MissionManager and writes
 * them out as text. Each control that changes the selection alters MissionManager directly and
 * then calls Refresh, which reads the values back, so this class keeps no copy of the selection.
 * Play hands the scene name from MissionManager to the engine. The managers are looked up on each
 * use and may be absent, in which case the step that needs them is skipped.
 */
#include "menus/MainMenuStandIn.h"

#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "menus/MissionManager.h"
#include "menus/SoundController.h"
#include "menus/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(MainMenuStandIn) {
    t.field("selectionText", &MainMenuStandIn::selectionText)
        .field("objectiveText", &MainMenuStandIn::objectiveText)
        .field("profileText", &MainMenuStandIn::profileText)
        .field("headerText", &MainMenuStandIn::headerText)
        .method("Play", &MainMenuStandIn::Play)
        .method("SelectCampaign", &MainMenuStandIn::SelectCampaign)
        .method("NextLevel", &MainMenuStandIn::NextLevel)
        .method("PreviousLevel", &MainMenuStandIn::PreviousLevel);
}

void MainMenuStandIn::OnFirstFrame() {
    // Replaces whatever scale was in force before this scene opened, so the menu runs at normal
    // speed.
    Time::SetTimeScale(1);
    if (SoundController* sound = SoundController::Instance()) sound->PlayMainMenuMusic();
    if (headerText) {
        MissionManager* missions = MissionManager::Instance();
        const std::string menu = missions ? missions->CurrentMenu : std::string();
        // Other values fall through to the last title, and so does the empty string used when
        // there is no MissionManager.
        headerText->text = menu == "LevelSelection"     ? "NEXT LEVEL"
                           : menu == "MissionSelection" ? "CHOOSE YOUR CAMPAIGN"
                                                        : "MAIN MENU";
    }
    Refresh();
}

void MainMenuStandIn::Refresh() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    const std::string campaign = missions->GetSelectedMission();
    const int level = missions->SelectedLevel;
    // Levels count from 0, so the last one is the total minus 1: with 10 levels and SelectedLevel
    // 3 the text reads "level 3 of 9".
    if (selectionText)
        selectionText->text = campaign + ", level " + std::to_string(level) + " of " +
                              std::to_string(missions->GetTotalLevel(campaign) - 1) + " (unlocked up to " +
                              std::to_string(missions->GetunLockedLevels(campaign)) + ")";
    if (objectiveText) objectiveText->text = missions->GetCurrentObjective(campaign, level);
    if (profileText)
        if (StoreManager* store = StoreManager::Instance())
            profileText->text = "Cash " + std::to_string(store->GetTotalCoins()) + "    Experience " +
                                std::to_string(store->GetTotalXP());
}

void MainMenuStandIn::Play() {
    MissionManager* missions = MissionManager::Instance();
    if (!missions) return;
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
    // The level-loading interstitial, as the menu's level loading asks for it.
    if (UltimatePluginManager::Instance()) AdsOnMissionStatus::LevelLoadingAd();
    Engine::Current().LoadScene(missions->GetSceneName());
}

void MainMenuStandIn::SelectCampaign(std::string campaign) {
    // A campaign that reports no levels is refused and the old selection stays.
    if (MissionManager* missions = MissionManager::Instance(); missions && missions->GetTotalLevel(campaign) > 0)
        missions->SetSelectedMission(campaign);
    Refresh();
}

// Only unlocked levels can be picked, as on the level selection screen.
void MainMenuStandIn::NextLevel() {
    if (MissionManager* missions = MissionManager::Instance()) {
        const std::string campaign = missions->GetSelectedMission();
        // The unlocked count is itself a level that can be picked: at 2, levels 0, 1 and 2 are
        // open and a press on 2 changes nothing.
        if (missions->SelectedLevel < missions->GetunLockedLevels(campaign)) ++missions->SelectedLevel;
    }
    Refresh();
}

void MainMenuStandIn::PreviousLevel() {
    if (MissionManager* missions = MissionManager::Instance(); missions && missions->SelectedLevel > 0)
        --missions->SelectedLevel;
    Refresh();
}

}  // namespace sortie
