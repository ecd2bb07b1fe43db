#pragma once
// How the simulated ad networks behave, read once at start from
// content/settings/ads.json and adjusted from the command line
// (`--ads none`, `--ads fill=0.5`, `--ads outcome=skipped`,
// `--ads AdMob.fill=0`). Tests, the automatic player and a person each pick
// the behaviour they want; nothing here talks to a network.
//
//   {"networks": {
//      "EngineAds": {"fill": 0.9, "loadSeconds": 1.5, "identifiers": {"engineAdsID": "..."}},
//      "AdMob": {...}, "AudienceNetwork": {...}},
//    "outcome": "watch", "interstitialSeconds": 5, "rewardedSeconds": 10,
//    "links": {"house.Convoy": "https://..."}}
//
// Every network of the game must be described with every identifier its
// SDK needs; a file that leaves one out, names an unknown network or key, or
// gives a fill rate outside 0 to 1 is refused with one error naming the file
// and the place, and the game does not start on it. A content folder with
// no settings file at all has no ads: every network is there and none fills.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sortie::ads_sim {

// How a full-screen ad the game shows ends when no person decides.
enum class AdOutcome {
    Watch,     // a person in the window watches and closes it; headless, as Finished
    Finished,  // watched to the end, then closed
    Skipped,   // closed a moment after it opened
    Failed,    // it does not open at all
};

struct NetworkBehaviour {
    double fill = 1;         // chance that a load returns an ad (0 to 1)
    double loadSeconds = 1;  // real time a load takes
    std::string error;       // when set, every load fails with this text instead
    std::map<std::string, std::string> identifiers;
};

struct AdSettings {
    std::map<std::string, NetworkBehaviour> networks;
    AdOutcome outcome = AdOutcome::Watch;
    double interstitialSeconds = 5;  // countdown of a test interstitial
    double rewardedSeconds = 10;     // countdown of a test rewarded video
    std::map<std::string, std::string> links;  // outside addresses by name (house ads)

    // The behaviour of a network; a network the settings do not know never fills.
    const NetworkBehaviour& Network(std::string_view network) const;
    // An identifier of a network; empty when missing (the settings check refuses that).
    std::string Identifier(std::string_view network, std::string_view key) const;
    std::string Link(std::string_view name) const;
};

// The networks and, for each, the identifiers its SDK needs.
const std::vector<std::pair<std::string, std::vector<std::string>>>& KnownNetworks();
std::string OutcomeName(AdOutcome outcome);

struct AdSettingsResult {
    AdSettings settings;
    std::string error;  // one line; empty on success
    bool missing = false;  // there is no settings file at all
    explicit operator bool() const { return error.empty(); }
};

// `where` names the source in errors ("content/settings/ads.json").
AdSettingsResult ParseAdSettings(std::string_view text, const std::string& where);
AdSettingsResult LoadAdSettingsFile(const std::string& path);
// The settings file of a content folder.
std::string AdSettingsPath(const std::string& contentRoot);

// One `--ads` value applied to the settings; false with `error` for a bad one.
bool ApplyAdsOption(AdSettings& settings, std::string_view option, std::string& error);

// The settings every session's simulated networks use. Until something is
// installed the networks use built-in test settings: every ad fills after
// one second and ends as Finished, with placeholder identifiers.
void InstallAdSettings(const AdSettings& settings);
const AdSettings& InstalledAdSettings();
AdSettings TestAdSettings();
// A content folder without ad settings: every network is described, none
// has identifiers and none ever fills, so every path that asks for an ad
// goes on without one.
AdSettings NoAdSettings();

// A person is at the window and decides how ads end ("watch").
void SetPersonWatching(bool watching);
bool PersonWatching();

}  // namespace sortie::ads_sim
