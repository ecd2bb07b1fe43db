/*
 * Turns the ad options and the ad settings file into what the simulated networks run with, and
 * prints summaries of the analytics log. TakeAdsOptions only collects the raw values;
 * SetUpAdsAndAnalytics checks them later against the loaded settings, so a mistyped value is
 * reported there and not while the arguments are taken apart. The settings are installed only
 * after the whole list of options has been accepted. AnalyticsCommand stands apart: it reads a log
 * file and needs none of this set-up.
 */
#include "AdsCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "CommandLine.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/JsonFile.h"
#include "platform/core/ContentLibrary.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/kits/analytics/AnalyticsEventLog.h"

using namespace sortie;

const char* kAdsUsage =
    "\n"
    "Ads and analytics:\n"
    "  --ads SETTING     how the simulated ad networks behave this run (repeatable):\n"
    "                    none (no network fills), fill=RATE (0 to 1), load=SECONDS,\n"
    "                    outcome=watch|finished|skipped|failed, NETWORK.fill=RATE\n"
    "                    (networks: EngineAds, AdMob, AudienceNetwork); the defaults\n"
    "                    are in content/settings/ads.json; ask=KEY asks for a rewarded\n"
    "                    video with that reward key (Grenade, FreeCash...) or ask=interstitial\n"
    "                    for the pause interstitial, as a screen would, once ads loaded\n"
    "  sortie analytics [--file FILE] [--last N]\n"
    "                    counts per event and the last N events (default 10) of the\n"
    "                    analytics log ($XDG_STATE_HOME/sortie/analytics.jsonl)\n";

// Closes the gaps in argv in place: out is the next slot to keep and never runs ahead of i, so
// nothing unread is overwritten. "sortie --ads none play" with argc 4 becomes "sortie play" with
// argc 2, and values gets "none". On failure argc keeps its old count although earlier arguments
// may have moved, so the caller must not go on parsing.
bool TakeAdsOptions(int& argc, char** argv, std::vector<std::string>& values, std::string& error) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ads") == 0) {
            if (i + 1 >= argc) {
                error = "--ads needs a setting (none, fill=RATE, outcome=WHAT...)";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with dashes.
            values.emplace_back(argv[++i]);
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    return true;
}

bool SetUpAdsAndAnalytics(const AdsSetUp& setUp) {
    const std::string root = setUp.contentRoot.empty() ? ContentLibrary::DefaultRoot() : setUp.contentRoot;
    ads_sim::AdSettingsResult loaded = ads_sim::LoadAdSettingsFile(ads_sim::AdSettingsPath(root));
    // Tested before the general failure: a folder without the file gives a run without ads, while
    // a file that is there but does not load stops the set-up.
    if (loaded.missing) {
        loaded.settings = ads_sim::NoAdSettings();  // a content folder with no ads: none ever fills
    } else if (!loaded) {
        std::fprintf(stderr, "sortie: bad ad settings: %s\n", loaded.error.c_str());
        return false;
    }
    for (const std::string& option : setUp.options) {
        // A request for one ad goes to the plugin manager and is no network setting: "ask=Grenade"
        // passes on "Grenade". A bare "ask=" fails the length test and goes to ApplyAdsOption like
        // the other options.
        if (option.rfind("ask=", 0) == 0 && option.size() > 4) {
            UltimatePluginManager::AskOnStart(option.substr(4));
            continue;
        }
        std::string error;
        // Options change the loaded settings in command-line order, on top of what the file says.
        if (!ads_sim::ApplyAdsOption(loaded.settings, option, error)) {
            std::fprintf(stderr, "sortie: %s\n", error.c_str());
            return false;
        }
    }
    ads_sim::InstallAdSettings(loaded.settings);
    ads_sim::SetPersonWatching(setUp.personWatching);
    ads_sim::AdSimulation::SetReport([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed line by line, because stdout is buffered in blocks when it goes to a pipe or a
        // file and the reports would show up late.
        std::fflush(stdout);
    });
    if (setUp.keepAnalytics) {
        const std::string path = analytics::DefaultAnalyticsLogPath();
        // The path is empty when there is no state folder; the run then goes on without a log
        // file.
        if (!path.empty()) {
            auto log = std::make_unique<analytics::AnalyticsEventLog>(path);
            // An error of the log is only a warning here: the log is installed all the same and
            // the set-up still succeeds.
            if (!log->error().empty()) std::fprintf(stderr, "sortie: %s\n", log->error().c_str());
            analytics::InstallAnalyticsLog(std::move(log));
        }
    }
    return true;
}

void CheckAdSettingsFile(const std::string& contentRoot, std::vector<std::string>& errors) {
    ads_sim::AdSettingsResult loaded = ads_sim::LoadAdSettingsFile(ads_sim::AdSettingsPath(contentRoot));
    // A missing file is no error, just as at start. Messages are added to those already in the
    // list.
    if (!loaded && !loaded.missing) errors.push_back(loaded.error);
}

// Expects argv to begin after the command's own name, since the loop reads from index 0. Returns 2
// for a usage error; a log that reports an error has its message printed as ordinary output, with
// status 0.
int AnalyticsCommand(int argc, char** argv) {
    std::string file = analytics::DefaultAnalyticsLogPath();
    long long last = 10;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that comes last, without its value, fails the i + 1 test and ends up in the
        // unknown option branch.
        if (a == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else if (a == "--last" && i + 1 < argc) {
            std::string error;
            if (!cli::WholeNumber("--last", argv[++i], 0, 100000, last, error)) {
                std::fprintf(stderr, "sortie: %s\n", error.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "sortie: unknown analytics option \"%s\"\nUsage: sortie analytics [--file FILE] [--last N]\n",
                         Printable(a).c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "sortie: no state folder (neither XDG_STATE_HOME nor HOME is set); use --file\n");
        return 2;
    }
    analytics::AnalyticsLogContents log = analytics::ReadAnalyticsLog(file);
    if (!log.error.empty()) {
        std::printf("%s\n", log.error.c_str());
        return 0;
    }
    std::map<std::string, int> counts;
    // The map sorts the counts by service and then event name; a key seen for the first time
    // starts at 0.
    for (const auto& e : log.events) ++counts[e.service + " " + e.event];
    std::printf("%zu events in %s\n", log.events.size(), Printable(file, 1000).c_str());
    if (log.badLines) std::printf("(%d line(s) that are not whole events were skipped)\n", log.badLines);
    std::printf("\nper event:\n");
    for (const auto& [name, n] : counts) std::printf("  %6d  %s\n", n, name.c_str());
    // Compared before subtracting, since the sizes are unsigned and would wrap around. 25 events
    // with --last 10 start at index 15; 4 events start at 0, and the heading then says 4.
    const size_t from = log.events.size() > static_cast<size_t>(last) ? log.events.size() - static_cast<size_t>(last) : 0;
    std::printf("\nlast %zu:\n", log.events.size() - from);
    for (size_t i = from; i < log.events.size(); ++i)
        std::printf("  %s\n", analytics::EventToJsonLine(log.events[i]).c_str());
    return 0;
}
