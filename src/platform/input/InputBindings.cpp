/*
 * Builds the default table of named axes and buttons and lets callers look entries up, replace
 * them or add new ones. Both tables are vectors searched from the front by exact name; the setters
 * overwrite an entry in place or append, so a name stays unique. SetAxis and SetButton check key
 * and pad-axis names through KeyNames before they store anything, while the constructor fills the
 * tables directly and skips that check.
 */
#include "platform/input/InputBindings.h"

#include "platform/core/Log.h"
#include "platform/input/KeyNames.h"

namespace sortie {

namespace {
AxisInput KeyPair(std::string negative, std::string positive) {
    return AxisInput::KeyPair(std::move(negative), std::move(positive));
}
AxisInput Pad(std::string axis, float scale = 1) { return AxisInput::Pad(std::move(axis), scale); }
// The mouse kinds carry no key or pad name, so SetAxis has nothing to check for them.
AxisInput Mouse(AxisInput::Kind kind, float scale) {
    AxisInput in;
    in.kind = kind;
    in.scale = scale;
    return in;
}
}  // namespace

InputBindings::InputBindings() {
    using K = AxisInput::Kind;
    // Mouse look reads a tenth of a unit per pixel, so a sensitivity near 1
    // turns a comfortable amount per hand movement; the wheel gives a tenth
    // per notch.
    axes_ = {
        {"Horizontal", {KeyPair("a", "d"), KeyPair("left", "right"), Pad("left x")}},
        {"Vertical", {KeyPair("s", "w"), KeyPair("down", "up"), Pad("left y")}},
        {"Mouse X", {Mouse(K::MouseX, 0.1f)}},
        {"Mouse Y", {Mouse(K::MouseY, 0.1f)}},
        {"Mouse Scroll Wheel", {Mouse(K::ScrollWheel, 0.1f)}},
        {"Joystick Look X", {Pad("right x")}},
        {"Joystick Look Y", {Pad("right y")}},
        {"Xbox L Trigger", {Pad("left trigger")}},
        {"Xbox R Trigger", {Pad("right trigger")}},
    };
    // A key may serve several buttons: "escape" is in both Cancel and Pause, "pad start" in both
    // Submit and Pause.
    buttons_ = {
        {"Fire Mode", {"b", "pad y"}},
        {"Prone", {"z", "pad b"}},
        {"Fire", {"mouse 0", "left ctrl", "pad right shoulder"}},
        {"Zoom", {"mouse 1", "pad left shoulder"}},
        {"Reload", {"r", "pad x"}},
        {"Jump", {"space", "pad a"}},
        {"Crouch", {"c", "pad left stick"}},
        {"Use", {"e", "pad right stick"}},
        {"Select Next Weapon", {"q", "pad dpad right"}},
        {"Submit", {"enter", "pad start"}},
        {"Cancel", {"escape", "pad back"}},
        // The same names the desktop front end binds, so a headless run reads them too.
        {"Grenade", {"g", "pad dpad up"}},
        {"Rocket", {"l", "pad dpad left"}},
        {"Pause", {"escape", "pad start"}},
    };
}

// The pointer leads into axes_, so don't keep it across SetAxis: an append can move the whole
// vector, and a replacement changes what it points at.
const AxisBinding* InputBindings::FindAxis(std::string_view name) const {
    for (const AxisBinding& a : axes_)
        if (a.name == name) return &a;
    return nullptr;
}

const ButtonBinding* InputBindings::FindButton(std::string_view name) const {
    for (const ButtonBinding& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

// Checks every input before touching the table, so one bad name refuses the whole binding. An
// empty key is allowed and leaves that direction without a key.
bool InputBindings::SetAxis(AxisBinding binding) {
    for (const AxisInput& in : binding.inputs) {
        bool ok = true;
        if (in.kind == AxisInput::Kind::Keys)
            ok = (in.negativeKey.empty() || keys::IsKnown(in.negativeKey)) &&
                 (in.positiveKey.empty() || keys::IsKnown(in.positiveKey));
        if (in.kind == AxisInput::Kind::PadAxis) ok = keys::IsPadAxis(in.padAxis);
        if (!ok) {
            LogError("Input axis \"" + binding.name + "\" refers to an unknown key or pad axis; binding unchanged");
            return false;
        }
    }
    for (AxisBinding& a : axes_)
        if (a.name == binding.name) { a = std::move(binding); return true; }
    axes_.push_back(std::move(binding));
    return true;
}

// Unlike an axis key, an empty name is refused here, since IsKnown finds no such entry; an empty
// key list passes.
bool InputBindings::SetButton(ButtonBinding binding) {
    for (const std::string& k : binding.keys)
        if (!keys::IsKnown(k)) {
            LogError("Input button \"" + binding.name + "\" refers to the unknown key \"" + k + "\"; binding unchanged");
            return false;
        }
    for (ButtonBinding& b : buttons_)
        if (b.name == binding.name) { b = std::move(binding); return true; }
    buttons_.push_back(std::move(binding));
    return true;
}

}  // namespace sortie
