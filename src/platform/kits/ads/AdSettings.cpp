/*
 * Reads, checks, adjusts and stores the settings of the simulated ad networks. Text and file input
 * share the same size limits and both go through ReadDocument, which stops at the first error and
 * reports its JSON path. ApplyAdsOption then edits a settings object in place, and
 * InstallAdSettings copies the result into one process-wide object that InstalledAdSettings
 * returns by reference. The tables behind KnownNetworks and OutcomeNames drive the parsing, the
 * completeness checks and the error messages alike.
 */
#include "platform/kits/ads/AdSettings.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/JsonFile.h"

namespace sortie::ads_sim {

namespace {

// A settings file is a page of text: anything larger is not one.
constexpr JsonLimits kSettingsLimits{256u << 10, 16, 10000};

// Built on the first call, so it does not depend on the order in which static objects of different
// files are initialised.
AdSettings& Installed() {
    static AdSettings settings = TestAdSettings();
    return settings;
}

bool& Watching() {
    static bool watching = false;
    return watching;
}

// One table serves both directions, ParseOutcome and OutcomeName. Names match exactly, including
// case.
const std::vector<std::pair<std::string, AdOutcome>>& OutcomeNames() {
    static const std::vector<std::pair<std::string, AdOutcome>> names{
        {"watch", AdOutcome::Watch},
        {"finished", AdOutcome::Finished},
        {"skipped", AdOutcome::Skipped},
        {"failed", AdOutcome::Failed},
    };
    return names;
}

// Leaves `out` untouched when the text is unknown, so a refused value does not disturb the current
// outcome.
bool ParseOutcome(std::string_view text, AdOutcome& out) {
    for (const auto& [name, value] : OutcomeNames())
        if (name == text) {
            out = value;
            return true;
        }
    return false;
}

std::string KnownNetworkList() {
    std::string list;
    for (const auto& [name, ids] : KnownNetworks()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// The pointer leads into a static table and stays valid. Null doubles as the test for an unknown
// network.
const std::vector<std::string>* IdentifiersOf(std::string_view network) {
    for (const auto& [name, ids] : KnownNetworks())
        if (name == network) return &ids;
    return nullptr;
}

bool FillRateOk(double fill) { return std::isfinite(fill) && fill >= 0 && fill <= 1; }
// Zero is allowed here for load times; ReadSeconds adds the lower limit of 1 for ad countdowns.
bool SecondsOk(double s) { return std::isfinite(s) && s >= 0 && s <= 3600; }

// Reads one network's entry; false with `error` naming the JSON path.
bool ReadNetwork(const std::string& name, const Json& j, const std::string& at, NetworkBehaviour& out,
                 std::string& error) {
    // The caller must have checked `name` against KnownNetworks, because the lookups below are
    // dereferenced without a test. On failure `out` may be partly filled, and the caller discards
    // it.
    if (!j.is_object()) {
        error = at + ": expected an object";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        const std::string here = at + "/" + Printable(key);
        if (key == "fill") {
            if (!value.is_number() || !FillRateOk(value.get<double>())) {
                error = here + ": the fill rate must be a number from 0 to 1, got " + value.dump();
                return false;
            }
            out.fill = value.get<double>();
        } else if (key == "loadSeconds") {
            if (!value.is_number() || !SecondsOk(value.get<double>())) {
                error = here + ": the load time must be a number of seconds from 0 to 3600, got " + value.dump();
                return false;
            }
            out.loadSeconds = value.get<double>();
        } else if (key == "error") {
            if (!value.is_string()) {
                error = here + ": expected a string";
                return false;
            }
            out.error = value.get<std::string>();
        } else if (key == "identifiers") {
            if (!value.is_object()) {
                error = here + ": expected an object of identifiers";
                return false;
            }
            const std::vector<std::string>& wanted = *IdentifiersOf(name);
            for (const auto& [id, text] : value.items()) {
                bool known = false;
                for (const auto& w : wanted) known = known || w == id;
                if (!known) {
                    error = here + "/" + Printable(id) + ": " + name + " has no identifier of that name";
                    return false;
                }
                if (!text.is_string()) {
                    error = here + "/" + Printable(id) + ": expected a string";
                    return false;
                }
                out.identifiers[id] = text.get<std::string>();
            }
        } else {
            error = here + ": unknown setting (expected fill, loadSeconds, error or identifiers)";
            return false;
        }
    }
    // Runs after all keys are read, so a missing "identifiers" object, a missing entry and an
    // empty string end in the same error. An AdMob entry of {"fill": 1} is refused for its first
    // identifier, googleAppID.
    for (const auto& id : *IdentifiersOf(name)) {
        auto it = out.identifiers.find(id);
        if (it == out.identifiers.end() || it->second.empty()) {
            error = at + "/identifiers: the identifier \"" + id + "\" of " + name + " is missing";
            return false;
        }
    }
    return true;
}

bool ReadSeconds(const Json& j, const std::string& at, double& out, std::string& error) {
    // A countdown of 0.5 passes SecondsOk but is refused by the last test. The type test comes
    // first, so only numbers are converted.
    if (!j.is_number() || !SecondsOk(j.get<double>()) || j.get<double>() < 1) {
        error = at + ": expected a number of seconds from 1 to 3600, got " + j.dump();
        return false;
    }
    out = j.get<double>();
    return true;
}

// Writes into `s` as it goes: keys that are absent keep the defaults of AdSettings, and a failure
// leaves the earlier keys applied. Callers have to look at the error before using the settings.
bool ReadDocument(const Json& doc, AdSettings& s, std::string& error) {
    if (!doc.is_object()) {
        error = "/: expected an object";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        const std::string at = "/" + Printable(key);
        // Accepted with a value of any type and ignored, which gives the file a place for a note.
        if (key == "description") continue;
        if (key == "networks") {
            if (!value.is_object()) {
                error = at + ": expected an object of networks";
                return false;
            }
            for (const auto& [name, entry] : value.items()) {
                // Has to come before ReadNetwork, which relies on the name being known.
                if (!IdentifiersOf(name)) {
                    error = at + "/" + Printable(name) + ": unknown ad network \"" + Printable(name) + "\" (known: " +
                            KnownNetworkList() + ")";
                    return false;
                }
                // A fresh object for each entry, so an omitted fill or loadSeconds stays at 1. It
                // enters the map only after the whole entry has passed.
                NetworkBehaviour b;
                if (!ReadNetwork(name, entry, at + "/" + name, b, error)) return false;
                s.networks[name] = std::move(b);
            }
        } else if (key == "outcome") {
            if (!value.is_string() || !ParseOutcome(value.get<std::string>(), s.outcome)) {
                error = at + ": expected \"watch\", \"finished\", \"skipped\" or \"failed\", got " + value.dump();
                return false;
            }
        } else if (key == "interstitialSeconds") {
            if (!ReadSeconds(value, at, s.interstitialSeconds, error)) return false;
        } else if (key == "rewardedSeconds") {
            if (!ReadSeconds(value, at, s.rewardedSeconds, error)) return false;
        } else if (key == "links") {
            if (!value.is_object()) {
                error = at + ": expected an object of addresses";
                return false;
            }
            for (const auto& [name, address] : value.items()) {
                if (!address.is_string()) {
                    error = at + "/" + Printable(name) + ": expected a string";
                    return false;
                }
                s.links[name] = address.get<std::string>();
            }
        } else {
            error = at + ": unknown setting";
            return false;
        }
    }
    // Also catches a document with no "networks" key: {} is refused because EngineAds, the first
    // in the table, is not described. As unknown names were refused above, success means the map
    // holds exactly the known networks.
    for (const auto& [name, ids] : KnownNetworks())
        if (!s.networks.count(name)) {
            error = "/networks: the ad network " + name + " is not described";
            return false;
        }
    return true;
}

}  // namespace

// These spellings are compared letter for letter with the keys of the settings file, so changing
// one here makes files that use the old spelling fail. The order decides which missing network or
// identifier is reported first.
const std::vector<std::pair<std::string, std::vector<std::string>>>& KnownNetworks() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> networks{
        {"EngineAds", {"engineAdsID"}},
        {"AdMob", {"googleAppID", "googleBannerAdsID", "googleNonRewrdedAdsID", "googleRewardedAdsID"}},
        {"AudienceNetwork", {"bannerId", "interstitialId", "rewardedVideolId"}},
    };
    return networks;
}

std::string OutcomeName(AdOutcome outcome) {
    for (const auto& [name, value] : OutcomeNames())
        if (value == outcome) return name;
    return "?";
}

// Returns a reference either into this object's map or to the static fallback, so a caller must
// not keep it after the settings are changed or destroyed.
const NetworkBehaviour& AdSettings::Network(std::string_view network) const {
    static const NetworkBehaviour never{0, 1, "unknown network", {}};
    auto it = networks.find(std::string(network));
    return it == networks.end() ? never : it->second;
}

// An unknown network needs no test of its own: the fallback from Network has no identifiers, so
// the search ends in an empty string.
std::string AdSettings::Identifier(std::string_view network, std::string_view key) const {
    const NetworkBehaviour& b = Network(network);
    auto it = b.identifiers.find(std::string(key));
    return it == b.identifiers.end() ? std::string() : it->second;
}

std::string AdSettings::Link(std::string_view name) const {
    auto it = links.find(std::string(name));
    return it == links.end() ? std::string() : it->second;
}

AdSettingsResult ParseAdSettings(std::string_view text, const std::string& where) {
    AdSettingsResult r;
    Json doc;
    if (!ParseJsonText(text, where, doc, r.error, kSettingsLimits)) return r;
    // ReadDocument reports only the place inside the document, so its message is collected apart
    // and joined to the source name, as in "content/settings/ads.json: /outcome: expected ...".
    std::string error;
    if (!ReadDocument(doc, r.settings, error)) r.error = where + ": " + error;
    return r;
}

std::string AdSettingsPath(const std::string& contentRoot) { return contentRoot + "/settings/ads.json"; }

AdSettingsResult LoadAdSettingsFile(const std::string& path) {
    AdSettingsResult r;
    Json doc;
    if (!ReadJsonFile(path, path, doc, r.error, kSettingsLimits)) {
        // A missing file is told from an unreadable one by the exact message, so this text must
        // stay in step with the wording of ReadJsonFile.
        r.missing = r.error == path + ": file not found";
        return r;
    }
    std::string error;
    if (!ReadDocument(doc, r.settings, error)) r.error = path + ": " + error;
    return r;
}

// Each value is checked before anything is written, so a refused option leaves `s` as it was.
// Options applied in turn build on each other, and the later one wins.
bool ApplyAdsOption(AdSettings& s, std::string_view option, std::string& error) {
    const std::string opt(option);
    const std::string shown = "--ads \"" + Printable(opt) + "\"";
    if (opt == "none") {
        // Only the fill rate changes, so a later "AdMob.fill=1" can bring one network back.
        for (auto& [name, b] : s.networks) b.fill = 0;
        return true;
    }
    // "AdMob.fill=0" splits here into "AdMob.fill" and "0", and the dot then divides the first
    // part into the network AdMob and the key fill.
    const size_t eq = opt.find('=');
    if (eq == std::string::npos) {
        error = shown + ": expected none, fill=RATE, load=SECONDS, outcome=WHAT or NETWORK.fill=RATE";
        return false;
    }
    std::string key = opt.substr(0, eq);
    const std::string value = opt.substr(eq + 1);
    std::string network;
    if (const size_t dot = key.find('.'); dot != std::string::npos) {
        network = key.substr(0, dot);
        key = key.substr(dot + 1);
        // This also refuses ".fill=0": its network name is empty, which further down would mean
        // all networks.
        if (!IdentifiersOf(network)) {
            error = shown + ": unknown ad network \"" + Printable(network) + "\" (known: " + KnownNetworkList() + ")";
            return false;
        }
    }
    // The whole text must be a number: "0.5x" stops at the x and is refused, as are an empty value
    // and one that overflows to infinity. `out` is written even on failure, so the callers pass a
    // local variable.
    auto number = [&](double& out) {
        char* end = nullptr;
        out = std::strtod(value.c_str(), &end);
        return !value.empty() && end && *end == '\0' && std::isfinite(out);
    };
    auto each = [&](auto&& apply) {
        for (auto& [name, b] : s.networks)
            if (network.empty() || name == network) apply(b);
    };
    if (key == "fill") {
        double fill;
        if (!number(fill) || !FillRateOk(fill)) {
            error = shown + ": the fill rate must be a number from 0 to 1";
            return false;
        }
        each([&](NetworkBehaviour& b) { b.fill = fill; });
        return true;
    }
    if (key == "load") {
        double seconds;
        if (!number(seconds) || !SecondsOk(seconds)) {
            error = shown + ": the load time must be a number of seconds from 0 to 3600";
            return false;
        }
        each([&](NetworkBehaviour& b) { b.loadSeconds = seconds; });
        return true;
    }
    // The outcome is shared by all networks, so "AdMob.outcome=failed" skips this branch and ends
    // as an unknown setting.
    if (key == "outcome" && network.empty()) {
        if (!ParseOutcome(value, s.outcome)) {
            error = shown + ": the outcome is watch, finished, skipped or failed";
            return false;
        }
        return true;
    }
    error = shown + ": unknown setting \"" + Printable(key) + "\"";
    return false;
}

// Copies over the existing object, so references from InstalledAdSettings see the new values, but
// a reference obtained from its Network must not be kept across this call.
void InstallAdSettings(const AdSettings& settings) { Installed() = settings; }
const AdSettings& InstalledAdSettings() { return Installed(); }

// Fill and load time keep their defaults of 1. The identifiers are made from their own names, such
// as "test-engineAdsID", so none is empty.
AdSettings TestAdSettings() {
    AdSettings s;
    s.outcome = AdOutcome::Finished;
    for (const auto& [name, ids] : KnownNetworks()) {
        NetworkBehaviour b;
        for (const auto& id : ids) b.identifiers[id] = "test-" + id;
        s.networks[name] = b;
    }
    return s;
}

// These entries have no identifiers and would not pass ReadNetwork; they are built directly and
// skip that check. The error text stays empty, so it is the zero fill that withholds ads.
AdSettings NoAdSettings() {
    AdSettings s;
    s.outcome = AdOutcome::Finished;
    for (const auto& [name, ids] : KnownNetworks()) s.networks[name] = NetworkBehaviour{0, 1, "", {}};
    return s;
}

// Kept apart from AdSettings, so installing other settings does not change it.
void SetPersonWatching(bool watching) { Watching() = watching; }
bool PersonWatching() { return Watching(); }

}  // namespace sortie::ads_sim
