#pragma once
// The player's desktop controls, kept in a small file in the user's config
// folder ($XDG_CONFIG_HOME/sortie/controls.json, else ~/.config/sortie/):
//
//   {
//     "bindings": { "Fire": ["mouse 0", "left ctrl", "pad right shoulder"],
//                   "Jump": ["space", "pad a"], ... },
//     "mouse": { "sensitivity": 1.0, "invertY": false }
//   }
//
// Key names are the engine's (KeyNames.h). The file is written with the
// defaults on the first run. A file that cannot be read as a whole (bad
// JSON, wrong shape) is reported and left exactly as it is, and the
// defaults are used; a single bad entry keeps that action's default.
#include <string>
#include <vector>

namespace sortie::frontend {

struct ActionKeys {
    std::string action;             // "Fire", "Move Forward", "Full Screen"...
    std::vector<std::string> keys;  // any of them held holds the action
};

struct ControlSettings {
    std::vector<ActionKeys> bindings;
    float mouseSensitivity = 1;  // multiplies the engine's look speed
    bool invertMouseY = false;

    const std::vector<std::string>& KeysOf(const std::string& action) const;
    bool operator==(const ControlSettings&) const = default;
};

bool operator==(const ActionKeys& a, const ActionKeys& b);

// The controls the game ships with: WASD to move, the mouse to look and fire,
// R reload, Space jump, C crouch, E use, Q next weapon, G grenade, L rocket,
// Escape pause and back, F11 full screen.
ControlSettings DefaultControls();

// $XDG_CONFIG_HOME/sortie/controls.json, or ~/.config/sortie/controls.json;
// empty when neither variable is set.
std::string DefaultControlsPath();

struct ControlsLoad {
    ControlSettings settings;  // what to play with (defaults where the file had none)
    std::vector<std::string> problems;  // one line each, naming the file
    bool wroteDefaults = false;         // no file was there: the defaults were written
};

// Reads the controls file, writing the defaults first when there is none.
ControlsLoad LoadControls(const std::string& path);
// The settings as the file holds them.
std::string ControlsToJson(const ControlSettings& settings);
// Writes the file (and its folder); false with `error` when it cannot.
bool SaveControls(const std::string& path, const ControlSettings& settings, std::string& error);

}  // namespace sortie::frontend
