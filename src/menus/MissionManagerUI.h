#pragma once
// A level briefing panel with previous and next buttons: the campaign's
// name, the level number out of the level count, the experience and cash it
// pays and its objective (with the time to survive in front of it for a
// survival campaign). The first time level index 5 or 8 is shown it asks
// the player, once per installation, to rate the game.
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class MainUIController;
class Text;

class MissionManagerUI : public Component {
    SORTIE_TYPE(MissionManagerUI)
public:
    Ref<Text> MissionNameText, LevelNoText, XPText, CashText, MSG;
    AssetRef<AudioClip> Typesound;
    Ref<AudioSource> TypeSource;
    float letterPause = 0.02f;
    int TotalLevels = 1;
    int UnLockedLevels = 1;
    std::string Mission;
    std::string ObjectiveString;
    Ref<MainUIController> ref_MainUIController;

    void UpdateCurrentMissionUI(const std::string& missionName);
    void SelectedMission(const std::string& missionName);
    void SelectNextLevel();
    void SelectPreLevel();
    void RateUsPop();

    // "SURVIVE m:ss MIN objective" for a survival level of t seconds.
    static std::string SurvivalObjective(int seconds, const std::string& objective);

    void OnFirstFrame() override;
    void OnEnabled() override;

private:
    void RestartTyping();
    void AskForRatingOnce(int level);
};

}  // namespace sortie
