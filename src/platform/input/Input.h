#pragma once
// Input as game code reads it: keys, mouse, touches and the engine's named
// axes and buttons, for the frame that is running.
//
//   if (Input::GetKeyUp("escape")) ToggleMenu();
//   float strafe = Input::GetAxis("Horizontal");
//   if (Input::GetButtonDown("Fire Mode")) NextFireMode();
//
// Each session has its own InputSystem (an engine service) holding the
// device state that the front end or a test feeds (InputSource.h) and the
// binding table (InputBindings.h). Without a running session every read
// gives nothing held and 0.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/input/InputBindings.h"
#include "platform/input/InputSource.h"

namespace sortie {

class InputSystem : public EngineService {
public:
    InputSource& source() { return source_; }
    InputBindings& bindings() { return bindings_; }

    // Named axes and buttons; an unknown name logs one error and reads 0.
    float Axis(std::string_view name, bool raw);
    bool Button(std::string_view name);
    bool ButtonDown(std::string_view name);
    bool ButtonUp(std::string_view name);

    // Early in the services' frame pass: commits this frame's pointer
    // motion and moves the smoothed key axes on, whether or not anything
    // read them this frame.
    int Order() const override { return -100; }
    void FrameUpdate(double dt) override;

private:
    struct Smoothing {
        float value = 0;
        uint64_t frame = ~uint64_t{0};
        double realTime = 0;
    };
    const AxisBinding* AxisNamed(std::string_view name);
    const ButtonBinding* ButtonNamed(std::string_view name);
    float KeysTarget(const AxisBinding& binding);
    float AnalogValue(const AxisBinding& binding);
    float Smoothed(const AxisBinding& binding, float target);
    void ReportUnknown(std::string_view kind, std::string_view name);

    InputSource source_;
    InputBindings bindings_;
    std::map<std::string, Smoothing, std::less<>> smoothing_;
    std::set<std::string, std::less<>> reported_;
};

class Input {
public:
    // The current session's input (a session must be running).
    static InputSystem& System();
    static InputSource& Source() { return System().source(); }

    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static Vec2 mouseScrollDelta();
    static int touchCount();
    // The touches of this frame; an index out of range gives a default touch.
    static Touch GetTouch(int index);

    // Smoothed for keys (GetAxis) or not (GetAxisRaw); mouse and pad axes
    // are never smoothed.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // Whether the binding table has the name (no error when it does not).
    static bool HasAxis(std::string_view name);
    static bool HasButton(std::string_view name);
};

}  // namespace sortie
