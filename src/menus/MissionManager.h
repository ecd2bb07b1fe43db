#pragma once
// What can be played and how far the player has got: the campaign catalogue
// (authored), the selected campaign (saved) and level (in memory only), each
// campaign's unlock index (saved under the campaign's name) and the rule that
// unlocks the next level. Also remembers which menu screen the main menu
// opens when it is next loaded.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class MissionManager : public Component, public LongLivedSingleton<MissionManager> {
    SORTIE_TYPE(MissionManager)
public:
    // One campaign. The per-level lists are indexed by level (0 = first) and
    // all have the same length; MSG's length is the level count.
    struct Mission {
        SORTIE_TYPE(Mission)
    public:
        std::string MissionName;  // shown to the player, and the key of its unlock index
        std::vector<std::string> SceneName;
        std::vector<int> reward;
        std::vector<int> Xp;
        std::vector<std::string> MSG;  // objective text
        std::vector<int> ObjectiveTimeOrKill;
    };

    int SelectedLevel = 0;
    std::string CurrentMenu = "MainMenu";
    std::vector<Mission> TotalMissions;

    static inline SessionStatic<bool> ObjCreated{false};

    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    // Selects a campaign and its furthest unlocked level.
    void SetSelectedMission(const std::string& missionName);
    std::string GetSelectedMission();
    int GetTotalLevel(const std::string& missionName);
    std::string GetCurrentObjective(const std::string& missionName, int level);
    // The scene of the selected level of the selected campaign.
    std::string GetSceneName();
    int GetReward(const std::string& missionName, int level);
    int GetXP(const std::string& missionName, int level);
    int ObjectiveTimerOrTotalKill(const std::string& missionName, int level);
    int GetunLockedLevels(const std::string& missionName);
    // Has the player completed the first level of any campaign?
    bool CheckToSeeIfAnyLevelOneCleared();
    // Level 0 of every campaign but the advanced one is the tutorial: the
    // mission starts the in-game tutorial there instead of loading a level.
    static bool IsTutorialLevel(const std::string& missionName, int level);
    // What the level's button in the selection grid reads: "T" for the
    // tutorial, otherwise the level's number counted from 1 (the number the
    // briefing shows).
    static std::string LevelButtonLabel(const std::string& missionName, int level);
    // After a completed level: unlock and select the next one, or step
    // forward through already unlocked levels; nothing after the last.
    void SetNextLevel();
    // Creates the saved progress a first run lacks and carries over the old
    // single-campaign progress once.
    void SetInitialReference();

    void OnCreated() override;

private:
    // The catalogue entry of that name (the last one if several share it).
    const Mission* FindMission(const std::string& missionName) const;
    void CreateMissingUnlockKeys();
    void SelectFirstCampaignIfNoneSelected();
    void MigrateOldProgressOnce();
    void ReportUnevenCampaigns() const;
};

}  // namespace sortie
