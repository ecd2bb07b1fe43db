#pragma once
// On-screen touch controls, read by name: sticks (a centre and a radius on
// screen, giving two axes: the move stick gives "Horizontal"/"Vertical")
// and touch pads (a screen area whose drag gives "Mouse X"/"Mouse Y").
//
// A finger that comes down inside a free control's area drives it until it
// lifts; a lifted finger returns the control to zero. A finger that lands
// on an interactable UI element (a fire button over the look pad) is left
// to the UI when the control yields to it. Hidden or disabled controls take
// no fingers and read zero. Positions are screen pixels, bottom-left origin.
//
//   auto& touch = engine.Service<TouchControls>();
//   touch.AddStick("Move", {200, 200}, 120);
//   touch.AddPad("Look", {640, 0}, {1280, 720});
//   float x = TouchInput::GetAxis("Horizontal");
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"

namespace sortie {

struct TouchControl {
    enum class Kind { Stick, Pad };
    std::string name;
    Kind kind = Kind::Stick;
    std::string xAxis;
    std::string yAxis;
    // Stick: a finger landing within `radius` of `centre` takes it; full
    // deflection is `radius` away from the centre.
    Vec2 centre{0, 0};
    float radius = 100;
    // Pad: the area from `min` to `max`; a drag reads `sensitivity` per pixel
    // moved in the frame (the same scale as the mouse axes).
    Vec2 min{0, 0}, max{0, 0};
    float sensitivity = 0.1f;
    bool visible = true;
    bool enabled = true;
    bool yieldsToUI = true;
    bool drawnByUI = false;  // placed as a UI element, which draws it (OnScreenStick)

    // --- live state, for the front end to draw ---
    int touchId = -1;     // the finger driving it, -1 when free
    bool steered = false;  // held by a driver's virtual thumb (Steer) rather than a finger
    Vec2 value{0, 0};     // stick: deflection in the unit circle; pad: this frame's drag
    Vec2 touchPosition{0, 0};

    bool held() const { return touchId >= 0 || steered; }
    bool Accepts(Vec2 point) const;
};

class TouchControls : public EngineService {
public:
    // Adds a control; a name already in use is refused with an error (null).
    TouchControl* AddStick(std::string name, Vec2 centre, float radius, std::string xAxis = "Horizontal",
                           std::string yAxis = "Vertical");
    TouchControl* AddPad(std::string name, Vec2 min, Vec2 max, std::string xAxis = "Mouse X",
                         std::string yAxis = "Mouse Y");
    TouchControl* Find(std::string_view name);
    bool Remove(std::string_view name);
    // Hiding or disabling lets go of the finger and zeroes the control.
    bool SetVisible(std::string_view name, bool visible);
    bool SetEnabled(std::string_view name, bool enabled);
    const std::deque<TouchControl>& controls() const { return controls_; }
    // A virtual thumb on a free, visible control: a stick reads `value`
    // (clamped to the unit circle), a pad reads it as this frame's drag. It
    // holds until changed, let go (Unsteer), or the control is hidden. For
    // drivers that play through the on-screen controls (the automatic
    // player, tests); false when the control is missing, hidden or under a finger.
    bool Steer(std::string_view name, Vec2 value);
    void Unsteer(std::string_view name);

    // The axis from the held controls bound to it (sticks clamp to -1 ... 1);
    // while none is held, the engine's axis of that name (keys, game pad), so
    // the same game code runs on a desktop.
    float GetAxis(std::string_view name);
    // True while a control bound to the axis has a finger on it.
    bool IsAxisTouched(std::string_view name);

    // The UI tells the controls which screen points it takes. Installed by
    // the UI module; without it nothing yields.
    using PointerTakenTest = bool (*)(Vec2 screenPoint);
    static void SetPointerTakenTest(PointerTakenTest test);

    // Whether the phone's on-screen layout is wanted: from the first touch
    // on, or when the front end asks for it (a desktop playing like a phone).
    bool layoutShown() const { return layoutShown_; }
    void ShowLayout(bool shown) { layoutShown_ = shown; }

    void FrameUpdate(double dt) override;
    // Brings the controls up to date with this frame's touches (once per frame).
    void Update();

private:
    TouchControl* Add(TouchControl control);
    void Release(TouchControl& c);
    void Drive(TouchControl& c, Vec2 position, Vec2 delta);

    std::deque<TouchControl> controls_;  // stable addresses
    std::set<int> judged_;               // fingers already given to a control or to nothing
    uint64_t updatedFrame_ = ~uint64_t{0};
    bool layoutShown_ = false;
};

// Static access for game code, on the current session.
class TouchInput {
public:
    static float GetAxis(std::string_view name);
    static bool IsAxisTouched(std::string_view name);
};

}  // namespace sortie
