#pragma once
// Drives the UI the way a player would, for tests and the headless runner:
// presses and releases go through the session's InputSource and the frame
// loop, so hit-testing, canvas groups and dimmed buttons all apply.
//
//   UITestDriver ui(engine);
//   ui.ClickButton("PauseButton");   // the button's centre, one frame down, one up
#include <string_view>

#include "platform/core/Math.h"

namespace sortie {

class Button;
class Engine;
class Selectable;

class UITestDriver {
public:
    explicit UITestDriver(Engine& engine, double frameSeconds = 0.02) : engine_(engine), frame_(frameSeconds) {}

    // A mouse press at the point for one frame, then its release for one
    // frame. Returns the control that was clicked, or null.
    Selectable* ClickAt(Vec2 screenPoint);
    // The same with a finger (touch id `finger`).
    Selectable* TapAt(Vec2 screenPoint, int finger = 0);
    // Clicks the centre of the active button of that name. False, with a
    // warning, when there is none or something else took the click.
    bool ClickButton(std::string_view name);

    // Presses and releases of their own, each followed by one frame.
    void PressAt(Vec2 screenPoint);
    void ReleaseAt(Vec2 screenPoint);
    void TouchDown(int finger, Vec2 screenPoint);
    void TouchMove(int finger, Vec2 screenPoint);
    void TouchUp(int finger, Vec2 screenPoint);

    // The active button of that name, or null.
    Button* FindButton(std::string_view name) const;

private:
    Engine& engine_;
    double frame_;
};

}  // namespace sortie
