#pragma once
// The program's side of ads and analytics: the `--ads` option, the ad
// settings file read at start (a bad one stops the program with one clear
// error), the analytics event log, and the `sortie analytics` command.
#include <string>
#include <vector>

// Takes every `--ads VALUE` out of the arguments (so the other options are
// parsed as before) into `values`. False, with `error`, for an `--ads`
// without a value.
bool TakeAdsOptions(int& argc, char** argv, std::vector<std::string>& values, std::string& error);

struct AdsSetUp {
    std::string contentRoot;          // empty: the built-in content folder
    std::vector<std::string> options; // the --ads values, in order
    bool keepAnalytics = true;        // false: events stay in memory (a throw-away profile)
    bool personWatching = false;      // a person at the window decides how ads end
};
// Reads content/settings/ads.json, applies the --ads values and installs
// the result for the simulated networks; opens the analytics event log.
// False after printing one error line.
bool SetUpAdsAndAnalytics(const AdsSetUp& setUp);

// For `sortie content check`: the ad settings file must load too.
void CheckAdSettingsFile(const std::string& contentRoot, std::vector<std::string>& errors);

// `sortie analytics [--file FILE] [--last N]`: counts per event and the last events.
int AnalyticsCommand(int argc, char** argv);

extern const char* kAdsUsage;
