#pragma once
// The raw device state of one game session: keys, mouse, touches and game
// pad. The windowed front end fills it from its device events, tests and
// the headless runner fill it from a script; game code reads it through
// Input (Input.h).
//
// Everything fed to it is stamped with the frame in which it arrived and
// shows from the next engine frame on (see EdgeButton.h): a key pressed
// between frame 4 and frame 5 reads as "down this frame" throughout frame 5.
// Positions are screen pixels from the bottom-left corner, y up.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/EdgeButton.h"

namespace sortie {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // moved since the previous frame
    Vec2 startPosition{0, 0};  // where the finger came down
    TouchPhase phase = TouchPhase::Began;
};

// One thing fed to the source, as a recording keeps it: a replay feeds the
// same things back in the same frames and the game reads the same input.
struct InputFeed {
    enum class Kind : uint8_t { Key, MousePosition, MouseMove, Scroll, TouchBegan, TouchMoved, TouchEnded, TouchCanceled, PadAxis, ReleaseAll };
    Kind kind = Kind::Key;
    std::string name;  // key or pad axis
    bool down = false;
    int id = 0;        // touch
    Vec2 value{0, 0};  // position, movement or notches
    float axis = 0;
};

class InputSource {
public:
    // Returns the engine frame now running, or the last one that ran while
    // between frames. The default reads the current session's clock.
    using FrameClock = std::function<uint64_t()>;
    static uint64_t EngineFrame();
    explicit InputSource(FrameClock clock = EngineFrame);

    // --- feeding (front end, tests, scripts) ---
    // Keys, mouse buttons ("mouse 0") and pad buttons ("pad a") by name (see
    // KeyNames.h). An unknown name is refused with an error and changes nothing.
    bool SetKey(std::string_view name, bool down);
    bool PressKey(std::string_view name) { return SetKey(name, true); }
    bool ReleaseKey(std::string_view name) { return SetKey(name, false); }
    // A press and release within one frame.
    bool TapKey(std::string_view name) { return PressKey(name) && ReleaseKey(name); }
    void SetMouseButton(int index, bool down);
    void SetMousePosition(Vec2 pixels);
    // Relative motion (a locked cursor): moves the position by `delta`.
    void MoveMouse(Vec2 delta);
    // Wheel notches; y up is away from the player.
    void AddScroll(Vec2 notches);
    void TouchBegan(int id, Vec2 position);
    void TouchMoved(int id, Vec2 position);
    void TouchEnded(int id, Vec2 position);
    void TouchCanceled(int id);
    // A game-pad axis by name (KeyNames.h), clamped to -1 ... 1.
    bool SetPadAxis(std::string_view name, float value);
    // The window lost focus: every held key, button and touch is released
    // and the pad axes return to rest.
    void ReleaseAll();

    // Told of everything fed from now on (a recording); null stops it.
    void ObserveFeeding(std::function<void(const InputFeed&)> observer) { observer_ = std::move(observer); }
    // Feeds one recorded thing again.
    void Feed(const InputFeed& feed);

    // --- reading, for the current frame ---
    bool Key(std::string_view name);
    bool KeyDown(std::string_view name);
    bool KeyUp(std::string_view name);
    Vec2 mousePosition();
    Vec2 mouseDelta();
    Vec2 scrollDelta();
    // Whether a mouse was ever fed (a phone has none: nothing is hovered).
    bool hasMouse() const { return mouseSeen_; }
    const std::vector<Touch>& touches();
    const Touch* FindTouch(int id);
    float PadAxis(std::string_view name);

    uint64_t frame() const { return clock_(); }
    // Brings the mouse and touches up to this frame. Reads do it on their
    // own; the input service also does it every frame, so a frame nobody
    // read still moves the pointer on.
    void Sync();

private:
    struct Motion {
        uint64_t arrivedIn;
        Vec2 position;
        Vec2 scroll;
        bool placement = false;  // the first absolute position: no motion to report
    };
    struct TouchEvent {
        uint64_t arrivedIn;
        int id;
        TouchPhase phase;
        Vec2 position;
    };
    struct PadValue {
        float value = 0;
        std::vector<std::pair<uint64_t, float>> pending;
    };
    EdgeButton* FindKey(std::string_view name, bool forFeeding);
    void CommitMotion(uint64_t frame);
    void CommitTouches(uint64_t frame);
    // Applies one touch event; false when it must wait for the next frame.
    bool ApplyTouchEvent(const TouchEvent& e, uint64_t frame, std::set<int>& began);

    void Observed(const InputFeed& feed) {
        if (observer_ && !releasingAll_) observer_(feed);
    }

    FrameClock clock_;
    std::function<void(const InputFeed&)> observer_;
    bool releasingAll_ = false;  // what ReleaseAll feeds is recorded as the one call
    std::map<std::string, EdgeButton, std::less<>> keys_;
    std::set<std::string, std::less<>> reportedNames_;
    uint64_t syncedFrame_ = ~uint64_t{0};

    std::vector<Motion> motions_;
    bool mouseSeen_ = false;
    Vec2 fedMousePosition_{0, 0};  // where the fed motion leaves the mouse
    Vec2 mousePosition_{0, 0};
    Vec2 mouseDelta_{0, 0};
    Vec2 scrollDelta_{0, 0};

    std::vector<TouchEvent> touchEvents_;
    std::vector<Touch> touches_;

    std::map<std::string, PadValue, std::less<>> padAxes_;
};

}  // namespace sortie
