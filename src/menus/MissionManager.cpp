/*
 * Keeps the selected level in memory and everything else about progress in the preference store,
 * where each campaign's name is the key of the highest level index it has opened. Start-up first
 * makes sure those keys and a selected campaign exist, then brings over old progress, and only
 * then reads the level to start on. Lookups go from campaign name to catalogue entry to one
 * element of a per-level list, and fall back to an empty string or 0 when either step fails.
 * SetNextLevel is where finishing a level turns into stored progress.
 */
#include "menus/MissionManager.h"

#include <algorithm>

#include "menus/LongLivedManager.h"
#include "menus/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

// The quoted names are spelt separately from the members they are bound to, so renaming a member
// does not rename its field.
SORTIE_REGISTER(MissionManager::Mission) {
    t.field("MissionName", &MissionManager::Mission::MissionName)
        .field("SceneName", &MissionManager::Mission::SceneName)
        .field("reward", &MissionManager::Mission::reward)
        .field("Xp", &MissionManager::Mission::Xp)
        .field("MSG", &MissionManager::Mission::MSG)
        .field("ObjectiveTimeOrKill", &MissionManager::Mission::ObjectiveTimeOrKill);
}

// SelectedLevel is not registered: OnCreated derives it from the stored progress.
SORTIE_REGISTER(MissionManager) {
    t.field("CurrentMenu", &MissionManager::CurrentMenu)
        .field("TotalMissions", &MissionManager::TotalMissions)
        .method("SetSelectedMission", &MissionManager::SetSelectedMission)
        .method("SetNextLevel", &MissionManager::SetNextLevel);
}

namespace {

// One level's entry of a per-level list. Callers only pass levels the
// selection screens offer; anything else is a bug upstream, reported here
// rather than read past the end of the list.
template <class T>
T LevelEntry(const std::vector<T>& list, int level, const MissionManager::Mission& mission, const char* listName) {
    // The bound is the length of the list passed in, not the campaign's level count. If MSG has 5
    // entries but reward has 4, level 4 still has its objective text while its reward is logged
    // and comes back as 0.
    if (level >= 0 && static_cast<size_t>(level) < list.size()) return list[static_cast<size_t>(level)];
    LogError("MissionManager: level " + std::to_string(level) + " is not in " + listName + " of \"" +
             mission.MissionName + "\" (" + std::to_string(list.size()) + " entries)");
    // A value-initialised T is an empty string for SceneName and MSG and 0 for the number lists,
    // the same results the callers give for an unknown campaign.
    return T{};
}

}  // namespace

// The level must be read last. Choosing the first campaign already sets SelectedLevel, but the
// migration that follows can still raise that campaign's index, so an earlier reading could be out
// of date.
void MissionManager::OnCreated() {
    longlived::Claim(*this, ObjCreated);
    ReportUnevenCampaigns();
    SetInitialReference();
    SelectedLevel = GetunLockedLevels(GetSelectedMission());
}

// Returns a pointer into TotalMissions, or null for an unknown name; it stays valid only while
// that vector is not changed. The loop has no early exit, which is what makes the last of several
// equal names win.
const MissionManager::Mission* MissionManager::FindMission(const std::string& missionName) const {
    const Mission* found = nullptr;
    for (const Mission& m : TotalMissions)
        if (m.MissionName == missionName) found = &m;
    return found;
}

// ------------------------------------------------------------------ start-up

void MissionManager::SetInitialReference() {
    // Keys come first so that the selection finds an index to read. The migration comes last
    // because it overwrites the first campaign's fresh 0 with the old progress.
    CreateMissingUnlockKeys();
    SelectFirstCampaignIfNoneSelected();
    MigrateOldProgressOnce();
}

void MissionManager::CreateMissingUnlockKeys() {
    PreferenceStore& prefs = Preferences();
    // Existing keys are left alone, so this can run at each start without resetting progress, and
    // a campaign newly added to the catalogue gets its index on the next start.
    for (const Mission& m : TotalMissions)
        if (!prefs.HasKey(m.MissionName)) prefs.SetInt(m.MissionName, PrefFirstRun::kUnlockIndex);
}

void MissionManager::SelectFirstCampaignIfNoneSelected() {
    if (Preferences().HasKey(PrefKeys::kCurrentUnLockedMission)) return;
    if (TotalMissions.empty()) {
        LogError("MissionManager: the mission catalogue is empty");
        return;
    }
    // Going through SetSelectedMission stores the name as well, so the key check above ends this
    // method early on later starts.
    SetSelectedMission(TotalMissions.front().MissionName);
}

// Saves from before the campaigns were split kept one progress value under
// "Objective"; it belongs to the first campaign and is carried over once.
void MissionManager::MigrateOldProgressOnce() {
    PreferenceStore& prefs = Preferences();
    if (prefs.GetString(PrefKeys::kUpdateReferenceSet) == PrefValues::kTrue) return;
    // The marker is written before checking whether there is anything to migrate. A profile
    // without old progress is therefore marked too, and a later start cannot overwrite newer
    // progress with the old value.
    prefs.SetString(PrefKeys::kUpdateReferenceSet, PrefValues::kTrue);
    if (!prefs.HasKey(PrefKeys::kObjective) || TotalMissions.empty()) return;
    const Mission& first = TotalMissions.front();
    // The old save may count further than the campaign now reaches.
    const int lastLevel = std::max(GetTotalLevel(first.MissionName) - 1, 0);
    // With 10 levels lastLevel is 9, so an old value of 12 is stored as 9, while 4 stays 4.
    prefs.SetInt(first.MissionName, std::clamp(prefs.GetInt(PrefKeys::kObjective), 0, lastLevel));
}

// Only logs. A campaign with uneven lists stays playable, and LevelEntry deals with each missing
// entry when it is asked for.
void MissionManager::ReportUnevenCampaigns() const {
    for (const Mission& m : TotalMissions) {
        const size_t n = m.MSG.size();
        if (m.SceneName.size() == n && m.reward.size() == n && m.Xp.size() == n && m.ObjectiveTimeOrKill.size() == n)
            continue;
        LogError("MissionManager: the per-level lists of \"" + m.MissionName + "\" differ in length (SceneName " +
                 std::to_string(m.SceneName.size()) + ", reward " + std::to_string(m.reward.size()) + ", Xp " +
                 std::to_string(m.Xp.size()) + ", MSG " + std::to_string(n) + ", ObjectiveTimeOrKill " +
                 std::to_string(m.ObjectiveTimeOrKill.size()) + ")");
    }
}

// ------------------------------------------------------------------ selection

void MissionManager::SetSelectedMission(const std::string& missionName) {
    Preferences().SetString(PrefKeys::kCurrentUnLockedMission, missionName);
    SelectedLevel = GetunLockedLevels(missionName);
}

std::string MissionManager::GetSelectedMission() { return Preferences().GetString(PrefKeys::kCurrentUnLockedMission); }

// Combines the stored campaign with the level held in memory, so both must belong together.
// SetSelectedMission keeps them so by changing both at once.
std::string MissionManager::GetSceneName() {
    const Mission* m = FindMission(GetSelectedMission());
    return m ? LevelEntry(m->SceneName, SelectedLevel, *m, "SceneName") : std::string();
}

// ------------------------------------------------------------------ catalogue lookups

int MissionManager::GetTotalLevel(const std::string& missionName) {
    const Mission* m = FindMission(missionName);
    // The cast to int matters to callers that subtract 1: for an unknown or empty campaign they
    // get -1 instead of an unsigned value wrapping round to a huge one.
    return m ? static_cast<int>(m->MSG.size()) : 0;
}

std::string MissionManager::GetCurrentObjective(const std::string& missionName, int level) {
    const Mission* m = FindMission(missionName);
    return m ? LevelEntry(m->MSG, level, *m, "MSG") : std::string();
}

int MissionManager::GetReward(const std::string& missionName, int level) {
    const Mission* m = FindMission(missionName);
    return m ? LevelEntry(m->reward, level, *m, "reward") : 0;
}

int MissionManager::GetXP(const std::string& missionName, int level) {
    const Mission* m = FindMission(missionName);
    return m ? LevelEntry(m->Xp, level, *m, "Xp") : 0;
}

int MissionManager::ObjectiveTimerOrTotalKill(const std::string& missionName, int level) {
    const Mission* m = FindMission(missionName);
    return m ? LevelEntry(m->ObjectiveTimeOrKill, level, *m, "ObjectiveTimeOrKill") : 0;
}

// ------------------------------------------------------------------ progress

// A name outside the catalogue has no progress, even if some other key
// (a weapon, a counter) happens to be stored under it.
int MissionManager::GetunLockedLevels(const std::string& missionName) {
    return FindMission(missionName) ? Preferences().GetInt(missionName) : 0;
}

bool MissionManager::IsTutorialLevel(const std::string& missionName, int level) {
    return level == 0 && missionName != "Mission 2";
}

std::string MissionManager::LevelButtonLabel(const std::string& missionName, int level) {
    // Index 0 reads "T" and index 1 reads "2", so the tutorial still takes up number 1. In
    // "Mission 2" index 0 reads "1".
    return IsTutorialLevel(missionName, level) ? "T" : std::to_string(level + 1);
}

bool MissionManager::CheckToSeeIfAnyLevelOneCleared() {
    // An index above 0 means that the level after the first has been opened. The stored indices
    // are used, so the level currently selected plays no part.
    return std::any_of(TotalMissions.begin(), TotalMissions.end(),
                       [&](const Mission& m) { return GetunLockedLevels(m.MissionName) > 0; });
}

void MissionManager::SetNextLevel() {
    const std::string mission = GetSelectedMission();
    const int unlocked = GetunLockedLevels(mission);
    const int levels = GetTotalLevel(mission);
    // All values are read before anything is written, so both branches judge the level just
    // finished. With 5 levels and index 2 unlocked, finishing level 2 selects and stores 3;
    // replaying level 1 with index 4 unlocked selects 2 and stores nothing.
    const int selected = SelectedLevel;
    // For an unknown campaign levels is 0, so the test 0 < -1 fails and no progress key is created
    // under that name.
    if (unlocked == selected && unlocked < levels - 1) {
        // The furthest level was beaten and another follows: unlock it.
        SelectedLevel = unlocked + 1;
        Preferences().SetInt(mission, unlocked + 1);
    } else if (selected < unlocked) {
        // A replay of an earlier level: move on without touching progress.
        SelectedLevel = selected + 1;
    }
    // Otherwise it was the campaign's last level: stay on it.
}

}  // namespace sortie
