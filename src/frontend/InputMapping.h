#pragma once
// Desktop devices onto the game's input: SDL's keyboard, mouse, game-pad
// and touch events become the session's InputSource state (keys by name,
// mouse, touches, pad axes and buttons), which the engine's bindings, the
// touch-control kit, the cross-platform buttons and the UI all read.
//
// - Keys and buttons are bound to the game's named buttons from the
//   player's controls file (ControlSettings.h): WASD is the move stick's
//   axes, the left button "Fire", the right "Zoom", R "Reload" and so on.
// - The mouse looks only while it is captured (hidden and held in the
//   window); while it is free it points at the UI and the view keeps still.
//   The game says when to capture with SetMouseCaptureRule (true while
//   playing, false on pause and menus). Until it does, holding the left
//   button over the scene (not over a control) captures the mouse for as
//   long as it is held, and the pause key (Escape) toggles capture.
// - Clicks and touches press UI buttons through UIEvents; touches also
//   drive the on-screen sticks and pads, so the phone layout works on a
//   touch screen. A touch frees a captured mouse.
// - Game pads through SDL's game controller API: left stick to move, right
//   stick to look, the triggers press "Fire" and "Zoom", the face buttons
//   their named buttons.
#include <SDL_events.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ControlSettings.h"
#include "platform/core/Math.h"

struct _SDL_GameController;

namespace sortie {
class Engine;
}

namespace sortie::frontend {

// The game's say on mouse capture: true while playing, false on pause and
// menus. An empty rule gives the front end's own rule back.
void SetMouseCaptureRule(std::function<bool()> rule);

// The engine's name of a key (scancode: the key's place on the keyboard,
// so WASD stays under the left hand on any layout), or empty.
std::string KeyNameOf(SDL_Scancode scancode);

// Window points to the game's screen pixels (bottom-left origin, y up).
struct PointerSpace {
    int windowWidth = 1280, windowHeight = 720;  // points, as events give them
    int pixelWidth = 1280, pixelHeight = 720;
    Vec2 FromWindow(float x, float y) const;
    // Touch positions come as fractions of the window.
    Vec2 FromFraction(float x, float y) const;
};

class InputMapping {
public:
    explicit InputMapping(ControlSettings settings = DefaultControls());
    ~InputMapping();
    InputMapping(const InputMapping&) = delete;
    InputMapping& operator=(const InputMapping&) = delete;

    const ControlSettings& settings() const { return settings_; }
    // The mouse's left button is a finger (a desktop playing like a phone,
    // `--touch`): it drives the on-screen sticks, pad and buttons, and the
    // mouse is never captured for looking. It is one too while the game
    // itself shows the phone's layout (the tutorial teaching those controls).
    bool mouseIsFinger = false;
    static constexpr int kMouseFinger = 90;
    // Puts the controls into the session's binding table (once per session).
    void ApplyBindings(Engine& engine);

    // What an event asks of the front end itself.
    enum class Command { None, ToggleFullScreen };
    Command Handle(const SDL_Event& event, Engine& engine, const PointerSpace& space);

    // Before each frame: whether the mouse is to be captured now. Switches
    // the look axes and the UI's pointer reading to match.
    bool UpdateCapture(Engine& engine, Vec2 cursor);
    bool captured() const { return captured_; }
    // What capturing the mouse or letting it go does to the session: the
    // look axes bound or not, the UI following the pointer or not. Also how
    // a replay of a recording made in the window applies it.
    void ApplyCapture(Engine& engine, bool on);
    // Whether the game's rule decides capture (otherwise the front end's own).
    static bool GameDecidesCapture();

    // Game pads that were plugged in before the window opened.
    void OpenConnectedPads();
    size_t padCount() const { return pads_.size(); }

private:
    void Key(const SDL_KeyboardEvent& e, Engine& engine, Command& command);
    void MouseButton(const SDL_MouseButtonEvent& e, Engine& engine, const PointerSpace& space);
    void Finger(const SDL_TouchFingerEvent& e, Engine& engine, const PointerSpace& space);
    void PadAxis(const SDL_ControllerAxisEvent& e, Engine& engine);
    void PadButton(const SDL_ControllerButtonEvent& e, Engine& engine);
    void PadAdded(int deviceIndex);
    void PadRemoved(SDL_JoystickID id, Engine& engine);
    void Trigger(Engine& engine, const char* button, float value, bool& held);
    void LetGoOfEverything(Engine& engine);
    void SetLook(Engine& engine, bool on);
    int TouchId(SDL_TouchID touch, SDL_FingerID finger, bool create);
    bool IsKeyOf(const std::string& action, const std::string& key) const;
    bool MouseActsAsFinger(const Engine& engine) const;

    ControlSettings settings_;
    bool captured_ = false;
    bool toggled_ = false;   // the pause key captured the mouse
    bool dragging_ = false;  // the left button is held over the scene
    bool lookBound_ = true;  // the look axes are bound (the table starts with them)
    bool fireByTrigger_ = false, zoomByTrigger_ = false;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> touches_;
    bool fingerDown_ = false;  // the mouse's finger, with mouseIsFinger
    std::map<SDL_JoystickID, _SDL_GameController*> pads_;
};

}  // namespace sortie::frontend
