#pragma once
// Names of keys, mouse buttons and game-pad controls, as game code and the
// front end's device mapping write them: lower case, words separated by one
// space ("w", "space", "escape", "left shift", "mouse 0", "pad a").
#include <span>
#include <string>
#include <string_view>

namespace sortie {

namespace keys {

// Every known key, mouse button and game-pad button name.
std::span<const std::string_view> All();
// Every known game-pad axis name ("left x", "left y", "right x", "right y",
// "left trigger", "right trigger"); sticks read -1 ... 1 with y up,
// triggers 0 ... 1.
std::span<const std::string_view> PadAxes();

bool IsKnown(std::string_view name);
bool IsPadAxis(std::string_view name);
// "mouse 0" for the left button, "mouse 1" right, "mouse 2" middle.
std::string MouseButton(int index);
// The same name without making a string ("" outside 0 ... 4).
std::string_view MouseButtonName(int index);

}  // namespace keys
}  // namespace sortie
