#pragma once
// The level selection screen of the main menu ("LevelSelection"): a grid of
// level buttons (only unlocked levels can be pressed), the level number,
// its cash reward and its objective typed out letter by letter. It only
// reads and changes the selection the MissionManager holds; "StartGame" on
// the main menu plays it.
//
// A level button may carry children named "Lock" (shown while the level is
// locked), "Selected" (shown on the selected level) and "Label" (a text
// written with the level's number, or "T" on the tutorial level, for the
// campaign shown).
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Button;
class MainUIController;
class Text;

class MissionSelectionUI : public Component {
    SORTIE_TYPE(MissionSelectionUI)
public:
    std::vector<Ref<Button>> SelectionButtons;  // button i selects level i
    Ref<Text> MSG, LevelNoText, CashText;
    AssetRef<AudioClip> Typesound;
    Ref<AudioSource> TypeSource;  // added on the first frame when not set
    float letterPause = 0.02f;
    int TotalLevels = 1;
    int UnLockedLevels = 0;
    std::string Mission;
    std::string ObjectiveString;
    Ref<MainUIController> ref_MainUIController;

    void UpdateCurrentMissionUI(const std::string& missionName);
    // Refused (with a warning) for a level that is not unlocked.
    void LevelSelectionPressed(int levelIndex);
    void SelectedMission(const std::string& missionName);
    void RateUsPop();

    void OnFirstFrame() override;
    void OnEnabled() override;

private:
    void RestartTyping();
};

// Raises the rate-us popup from the main menu's offer template.
void RaiseRateUsPopUp(MainUIController* menu);
// Both selection screens of the scene show the current selection again.
void RefreshSelectionScreens();

}  // namespace sortie
