/*
 * Plays one mission on an engine without a window, prints its course and the profile, and can
 * write a recording of it. OpenHeadlessProfile installs the preference store first, the engine
 * then lives in an inner block, and the store is removed after that block.
 * PlayMissionAutomatically does the playing; RunHeadlessMission turns its result into the exit
 * status.
 */
#include "HeadlessMission.h"

#include "Replay.h"

#include <cstdio>

#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

}  // namespace

// The same profile the window plays with: the user's data folder unless a
// folder is named, or a throwaway store when asked for one.
bool OpenHeadlessProfile(const HeadlessMissionOptions& o) {
    // Comes first, so a temporary profile wins over a folder named as well.
    if (o.temporaryProfile) {
        InstallPreferences(PreferenceStore::OpenInMemory());
        return true;
    }
    PreferenceOpenResult opened = o.profile.empty() ? OpenDefaultPreferences() : OpenProfilePreferences(o.profile);
    if (!opened) {
        std::fprintf(stderr, "sortie: cannot open the player's profile: %s\n", opened.error.c_str());
        return false;
    }
    // A warning does not stop the run: the store was opened and is used.
    if (!opened.warning.empty()) std::fprintf(stderr, "sortie: %s\n", opened.warning.c_str());
    InstallPreferences(std::move(opened.store));
    return true;
}

namespace {

// Prefers the totals of the live store manager and falls back to the stored ones when there is
// none. The unlock index is stored under the campaign's name itself.
void PrintProfile(const std::string& campaign) {
    PreferenceStore& prefs = Preferences();
    StoreManager* store = StoreManager::Instance();
    const int cash = store ? store->GetTotalCoins() : prefs.GetInt(PrefKeys::kTotalCoins);
    const int experience = store ? store->GetTotalXP() : prefs.GetInt(PrefKeys::kTotalXP);
    std::printf("profile: cash %d, experience %d, \"%s\" unlocked up to level %d\n", cash, experience,
                campaign.c_str(), prefs.GetInt(campaign));
}

}  // namespace

int RunHeadlessMission(const HeadlessMissionOptions& given) {
    HeadlessMissionOptions o = given;
    if (!o.record.empty()) {  // a recording starts from a new profile, as its replay will
        o.profile.clear();
        o.temporaryProfile = true;
    }
    if (!OpenHeadlessProfile(o)) return 2;
    // Holds for all the ways the mission may fail to run; only a mission that ran changes it.
    int code = 2;
    {
        EngineConfig config;
        config.seed = o.seed;
        config.contentRoot = o.content;
        Engine engine(config);
        engine.SetCacheFolder(DefaultCacheFolder());

        MissionRunSettings settings;
        settings.campaign = o.campaign;
        settings.level = o.level;
        settings.maxSeconds = o.maxSeconds;
        MissionRunResult result = PlayMissionAutomatically(engine, settings, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        if (!result.ran()) {
            std::fprintf(stderr, "sortie: cannot play \"%s\" level %d: %s\n", Printable(o.campaign).c_str(), o.level,
                         Printable(result.error, 1000).c_str());
        } else {
            PrintProfile(o.campaign);
            // A mission that ran but was not completed gives 1, which keeps it apart from the 2 of
            // one that could not be played.
            code = result.completed ? 0 : 1;
            if (!o.record.empty()) {
                MissionReplay header;
                header.campaign = o.campaign;
                header.level = o.level;
                header.seed = o.seed;
                header.automatic = true;
                // Taken from the settings the run really used, so that a replay can step by the
                // same frame length and stop at the same limit.
                header.frameSeconds = settings.frameSeconds;
                header.maxSeconds = settings.maxSeconds;
                // Made only after the mission has ended, so no input is fed to it here; the header
                // describes the run by its seed, level and limits and marks it as automatic.
                ReplayRecorder recorder(header);
                // A recording that could not be finished gives 2 even when the mission was
                // completed.
                if (!FinishRecording(recorder, engine, o.record)) code = 2;
            }
        }
    }
    InstallPreferences(nullptr);  // closes a profile store, everything in it written
    return code;
}
