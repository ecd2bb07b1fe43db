/*
 * Opens the chosen profile, lets the automatic player walk the menus on an engine of its own and
 * turns the result into an exit status. The inner block ends the engine before the preference
 * store is taken away.
 */
#include "HeadlessMenus.h"

#include <cstdio>

#include "menus/MainMenuAutoWalk.h"
#include "menus/MissionManager.h"
#include "menus/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

int WalkMenusHeadless(const HeadlessMissionOptions& o) {
    if (!OpenHeadlessProfile(o)) return 2;
    // Stays 2 unless the walk finishes without an error.
    int code = 2;
    {
        EngineConfig config;
        config.seed = o.seed;
        config.contentRoot = o.content;
        Engine engine(config);
        engine.SetCacheFolder(DefaultCacheFolder());
        MenuWalkSettings settings;
        // With no campaign named, the walk keeps the default of its own settings.
        if (!o.campaign.empty()) settings.campaign = o.campaign;
        settings.maxMissionSeconds = o.maxSeconds;
        MenuWalkResult walk = WalkTheMenus(engine, settings, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        if (!walk.ok()) {
            std::fprintf(stderr, "sortie: the menu walk stopped: %s\n", Printable(walk.error, 1000).c_str());
        } else {
            code = 0;
            // Asked while the engine still exists; without a store manager the profile line is
            // left out.
            if (StoreManager* store = StoreManager::Instance())
                std::printf("profile: cash %d, experience %d\n", store->GetTotalCoins(), store->GetTotalXP());
        }
    }
    InstallPreferences(nullptr);
    return code;
}
