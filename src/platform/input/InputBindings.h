#pragma once
// The engine's named axes and buttons ("Horizontal", "Mouse X", "Fire Mode"...)
// and what each is read from. The default table covers every name the game
// reads; the front end or a settings screen may rebind.
#include <string>
#include <string_view>
#include <vector>

namespace sortie {

struct AxisInput {
    enum class Kind { Keys, MouseX, MouseY, ScrollWheel, PadAxis };
    Kind kind = Kind::Keys;
    std::string negativeKey;  // Keys: held gives -1
    std::string positiveKey;  // Keys: held gives +1
    std::string padAxis;      // PadAxis: a name from KeyNames.h
    // Mouse axes: per pixel moved; wheel: per notch; pad: sign and gain.
    float scale = 1;

    static AxisInput KeyPair(std::string negative, std::string positive) {
        AxisInput in;
        in.kind = Kind::Keys;
        in.negativeKey = std::move(negative);
        in.positiveKey = std::move(positive);
        return in;
    }
    static AxisInput Pad(std::string axis, float scale = 1) {
        AxisInput in;
        in.kind = Kind::PadAxis;
        in.padAxis = std::move(axis);
        in.scale = scale;
        return in;
    }
};

struct AxisBinding {
    std::string name;
    std::vector<AxisInput> inputs;
    // Keys move the smoothed value (GetAxis) toward their target at
    // `sensitivity` units per second and let it fall back at `gravity`.
    float sensitivity = 3;
    float gravity = 3;
};

struct ButtonBinding {
    std::string name;
    std::vector<std::string> keys;  // any of them held holds the button
};

class InputBindings {
public:
    // The default table.
    InputBindings();

    const AxisBinding* FindAxis(std::string_view name) const;
    const ButtonBinding* FindButton(std::string_view name) const;
    // Adds or replaces a binding. Key and pad-axis names are checked; a
    // binding with an unknown one is refused with an error.
    bool SetAxis(AxisBinding binding);
    bool SetButton(ButtonBinding binding);

    const std::vector<AxisBinding>& axes() const { return axes_; }
    const std::vector<ButtonBinding>& buttons() const { return buttons_; }

private:
    std::vector<AxisBinding> axes_;
    std::vector<ButtonBinding> buttons_;
};

}  // namespace sortie
