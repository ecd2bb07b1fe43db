#pragma once
// The automatic player in the menus: it goes through the start scene and
// the main menu the way a person would, by clicking where the buttons are
// drawn (the consent, the main menu, the campaign, a level, its start),
// lets the mission's automatic player fight the level, goes home from the
// result screen and tells each screen it saw as one line.
#include <functional>
#include <string>
#include <vector>

#include "mission/MissionAutoPlay.h"

namespace sortie {

class Engine;

struct MenuWalkSettings {
    std::string campaign = "Mission 1";  // the campaign card it picks
    int level = -1;                      // the level button it presses; -1: the furthest unlocked
    double frameSeconds = 1.0 / 60;
    double maxMissionSeconds = 300;      // of game time
    double waitSeconds = 60;             // the most it waits for a screen or a scene
};

struct MenuWalkResult {
    std::string error;                 // where the walk could not go on; empty when it went round
    std::vector<std::string> visited;  // "Start", "MainMenu", ... in order
    MissionRunResult mission;
    // The longest frame, in wall-clock milliseconds, the walk stepped while
    // a menu scene was up (the clicks' own frames are not timed).
    double worstMenuFrameMs = 0;
    bool ok() const { return error.empty(); }
};

MenuWalkResult WalkTheMenus(Engine& engine, const MenuWalkSettings& settings, const MissionCourseReport& report);

}  // namespace sortie
