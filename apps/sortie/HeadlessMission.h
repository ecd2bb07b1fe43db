#pragma once
// `sortie play --campaign NAME --level N`: one mission of the chosen campaign
// and level played headless by the automatic player, with its course printed
// line by line (waves released, deaths counted, the end) and the player's
// profile (cash, experience, the campaign's unlock index) at the end.
#include <string>

struct HeadlessMissionOptions {
    std::string campaign = "Mission 1";
    int level = 1;
    unsigned long long seed = 1;
    double maxSeconds = 300;  // of game time
    std::string content;      // content folder; empty: the built-in one
    std::string profile;      // profile folder; empty: the user's data folder
    bool temporaryProfile = false;  // a profile that is not saved
    std::string record;       // a recording of the run goes here (the profile is then a new one)
};

// 0 when the mission was completed; 1 when it failed or the time ran out;
// 2 when it could not be played (an unknown campaign or level, a profile
// that cannot be opened, content that does not load).
int RunHeadlessMission(const HeadlessMissionOptions& options);

// Opens the profile the options name (the user's, a folder, or a throwaway
// one) as the session's preference store; false, with a message, when it
// cannot be opened.
bool OpenHeadlessProfile(const HeadlessMissionOptions& options);
