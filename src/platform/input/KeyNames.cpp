/*
 * Holds the fixed lists of key, button and pad-axis names and answers whether a name is in them.
 * The bindings and the input source check names here, so a new control must be listed before
 * either accepts it.
 */
#include "platform/input/KeyNames.h"

#include <algorithm>
#include <iterator>

namespace sortie::keys {

namespace {
// Keyboard, mouse and pad buttons share one list, so a button binding can mix them freely.
constexpr std::string_view kNames[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "enter", "escape", "tab", "backspace", "delete", "insert", "home", "end", "page up", "page down",
    "up", "down", "left", "right",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "minus", "equals", "left bracket", "right bracket", "semicolon", "quote", "comma", "period", "slash",
    "backslash", "backquote", "caps lock",
    "keypad 0", "keypad 1", "keypad 2", "keypad 3", "keypad 4", "keypad 5", "keypad 6", "keypad 7",
    "keypad 8", "keypad 9",
    "mouse 0", "mouse 1", "mouse 2", "mouse 3", "mouse 4",
    "pad a", "pad b", "pad x", "pad y", "pad left shoulder", "pad right shoulder", "pad back", "pad start",
    "pad left stick", "pad right stick", "pad dpad up", "pad dpad down", "pad dpad left", "pad dpad right",
};
// Kept apart from kNames: "left x" is no key, and "pad a" is no axis.
constexpr std::string_view kPadAxes[] = {"left x", "left y", "right x", "right y", "left trigger",
                                                      "right trigger"};
}  // namespace

std::span<const std::string_view> All() { return kNames; }
std::span<const std::string_view> PadAxes() { return kPadAxes; }

// Compares whole names exactly, so "Space" and the empty string are both unknown.
bool IsKnown(std::string_view name) { return std::ranges::find(kNames, name) != std::end(kNames); }
bool IsPadAxis(std::string_view name) { return std::ranges::find(kPadAxes, name) != std::end(kPadAxes); }
// Doesn't check the range: 7 gives "mouse 7", which IsKnown refuses.
std::string MouseButton(int index) { return "mouse " + std::to_string(index); }
std::string_view MouseButtonName(int index) {
    static constexpr std::string_view kMouse[] = {"mouse 0", "mouse 1", "mouse 2", "mouse 3", "mouse 4"};
    // The limit of 5 must match kMouse and the mouse entries in kNames. The view points at static
    // text, so callers may keep it.
    return index >= 0 && index < 5 ? kMouse[index] : std::string_view{};
}

}  // namespace sortie::keys
