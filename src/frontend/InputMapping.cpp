/*
 * Turns SDL events into the state of the session's InputSource and CrossInputState, and decides
 * whether the mouse turns the view or points at the UI. Handle sorts events by device and only
 * notes a wish for capture in toggled_ and dragging_. UpdateCapture then weighs those flags, or
 * the game's own rule, against the finger mode, and switches captured_, the UI's pointer reading
 * and the look axes together. Presses are kept as state until something releases them, so losing
 * the window's focus or a pad has to let go of them explicitly.
 */
#include "frontend/InputMapping.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/input/KeyNames.h"
#include "platform/ui/UIEvents.h"

namespace sortie::frontend {

namespace {

// One rule serves the whole process, whichever InputMapping asks. An empty function means the game
// has set none; calling it would throw, so GameDecidesCapture is asked first.
std::function<bool()>& CaptureRule() {
    static std::function<bool()> rule;
    return rule;
}

struct ScancodeName {
    SDL_Scancode code;
    const char* name;
};

// Holds just the keys whose names KeyNameOf cannot work out by counting. Return and the keypad's
// Enter share a name, so a binding to "enter" answers to both.
constexpr ScancodeName kKeys[] = {
    {SDL_SCANCODE_SPACE, "space"}, {SDL_SCANCODE_RETURN, "enter"}, {SDL_SCANCODE_KP_ENTER, "enter"},
    {SDL_SCANCODE_ESCAPE, "escape"}, {SDL_SCANCODE_TAB, "tab"}, {SDL_SCANCODE_BACKSPACE, "backspace"},
    {SDL_SCANCODE_DELETE, "delete"}, {SDL_SCANCODE_INSERT, "insert"}, {SDL_SCANCODE_HOME, "home"},
    {SDL_SCANCODE_END, "end"}, {SDL_SCANCODE_PAGEUP, "page up"}, {SDL_SCANCODE_PAGEDOWN, "page down"},
    {SDL_SCANCODE_UP, "up"}, {SDL_SCANCODE_DOWN, "down"}, {SDL_SCANCODE_LEFT, "left"}, {SDL_SCANCODE_RIGHT, "right"},
    {SDL_SCANCODE_LSHIFT, "left shift"}, {SDL_SCANCODE_RSHIFT, "right shift"}, {SDL_SCANCODE_LCTRL, "left ctrl"},
    {SDL_SCANCODE_RCTRL, "right ctrl"}, {SDL_SCANCODE_LALT, "left alt"}, {SDL_SCANCODE_RALT, "right alt"},
    {SDL_SCANCODE_MINUS, "minus"}, {SDL_SCANCODE_EQUALS, "equals"}, {SDL_SCANCODE_LEFTBRACKET, "left bracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "right bracket"}, {SDL_SCANCODE_SEMICOLON, "semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "quote"}, {SDL_SCANCODE_COMMA, "comma"}, {SDL_SCANCODE_PERIOD, "period"},
    {SDL_SCANCODE_SLASH, "slash"}, {SDL_SCANCODE_BACKSLASH, "backslash"}, {SDL_SCANCODE_GRAVE, "backquote"},
    {SDL_SCANCODE_CAPSLOCK, "caps lock"},
};

// Null for a button without a name, which PadButton then ignores. Each name starts with "pad ",
// and PadRemoved relies on that prefix to find the buttons it must release.
const char* PadButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "pad a";
        case SDL_CONTROLLER_BUTTON_B: return "pad b";
        case SDL_CONTROLLER_BUTTON_X: return "pad x";
        case SDL_CONTROLLER_BUTTON_Y: return "pad y";
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "pad left shoulder";
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "pad right shoulder";
        case SDL_CONTROLLER_BUTTON_BACK: return "pad back";
        case SDL_CONTROLLER_BUTTON_START: return "pad start";
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "pad left stick";
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "pad right stick";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "pad dpad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "pad dpad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "pad dpad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "pad dpad right";
        default: return nullptr;
    }
}

// SDL counts left, middle, right, while the indices here run left, right, middle, so the number
// cannot simply be shifted. -1 marks a button to be ignored.
int MouseIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

InputSource& SourceOf(Engine& engine) { return engine.Service<InputSystem>().source(); }

AxisInput KeyPair(std::string negative, std::string positive) {
    return AxisInput::KeyPair(std::move(negative), std::move(positive));
}

AxisInput PadStick(std::string axis) { return AxisInput::Pad(std::move(axis)); }

// The engine's key axes from two lists of keys, paired in order.
AxisBinding KeyAxis(std::string name, const std::vector<std::string>& negative,
                    const std::vector<std::string>& positive, std::string padAxis) {
    AxisBinding axis;
    axis.name = std::move(name);
    // The shorter list is filled up with empty names. Negative {a, left} with positive {d} gives
    // the pairs (a, d) and (left, empty), and the pad's stick comes last.
    for (size_t i = 0; i < std::max(negative.size(), positive.size()); ++i)
        axis.inputs.push_back(KeyPair(i < negative.size() ? negative[i] : "", i < positive.size() ? positive[i] : ""));
    axis.inputs.push_back(PadStick(std::move(padAxis)));
    return axis;
}

// Actions the front end handles itself or turns into axes, not engine buttons.
bool IsButtonAction(const std::string& action) {
    // Searching backwards from position 0 can only match at the very start, so this tests for the
    // prefix "Move ". Those actions become the two axes in ApplyBindings, and "Full Screen"
    // becomes a Command in Key.
    return action.rfind("Move ", 0) != 0 && action != "Full Screen";
}

}  // namespace

void SetMouseCaptureRule(std::function<bool()> rule) { CaptureRule() = std::move(rule); }
bool InputMapping::GameDecidesCapture() { return static_cast<bool>(CaptureRule()); }

std::string KeyNameOf(SDL_Scancode code) {
    // SDL numbers the letters in one unbroken run, so D, three after A, gives "d". The digits run
    // from 1 to 9 with 0 after them, on the main row and the keypad alike, which is why each zero
    // has its own test.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return std::string(1, static_cast<char>('a' + (code - SDL_SCANCODE_A)));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return std::string(1, static_cast<char>('1' + (code - SDL_SCANCODE_1)));
    if (code == SDL_SCANCODE_0) return "0";
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return "f" + std::to_string(1 + (code - SDL_SCANCODE_F1));
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return "keypad " + std::to_string(1 + (code - SDL_SCANCODE_KP_1));
    if (code == SDL_SCANCODE_KP_0) return "keypad 0";
    for (const ScancodeName& k : kKeys)
        if (k.code == code) return k.name;
    // An empty name tells Key to drop the event.
    return {};
}

// Scales window points to pixels and turns y over. With a 1280x720 window on 2560x1440 pixels, the
// point (100, 50) becomes (200, 1340). A window side of zero gives a scale of 1 instead of a
// division by zero.
Vec2 PointerSpace::FromWindow(float x, float y) const {
    const float sx = windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
    return {x * sx, static_cast<float>(pixelHeight) - y * sy};
}

// The fraction's y runs downwards, so it is turned over before scaling: (0.25, 0.25) on 1280x720
// pixels becomes (320, 540).
Vec2 PointerSpace::FromFraction(float x, float y) const {
    return {x * static_cast<float>(pixelWidth), (1.0f - y) * static_cast<float>(pixelHeight)};
}

InputMapping::InputMapping(ControlSettings settings) : settings_(std::move(settings)) {}

// pads_ owns one open handle for each pad, from PadAdded until PadRemoved or this point.
InputMapping::~InputMapping() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

bool InputMapping::IsKeyOf(const std::string& action, const std::string& key) const {
    const std::vector<std::string>& keys = settings_.KeysOf(action);
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void InputMapping::ApplyBindings(Engine& engine) {
    InputBindings& table = engine.Service<InputSystem>().bindings();
    for (const ActionKeys& a : settings_.bindings)
        if (IsButtonAction(a.action)) table.SetButton({a.action, a.keys});
    table.SetAxis(KeyAxis("Horizontal", settings_.KeysOf("Move Left"), settings_.KeysOf("Move Right"), "left x"));
    table.SetAxis(KeyAxis("Vertical", settings_.KeysOf("Move Back"), settings_.KeysOf("Move Forward"), "left y"));
    // The table is taken to hold its look axes already. With the mouse free, SetLook therefore
    // sees a change and empties them; had the flag said false, it would return early and leave
    // them bound.
    lookBound_ = true;
    SetLook(engine, captured_);
}

// Writes to the table only when the state changes, so it is cheap to call every frame. An axis is
// switched off by giving it an empty list of inputs. A sensitivity of 2 gives a scale of 0.2 per
// pixel, or -0.2 for y when inverted.
void InputMapping::SetLook(Engine& engine, bool on) {
    if (on == lookBound_) return;
    lookBound_ = on;
    InputBindings& table = engine.Service<InputSystem>().bindings();
    // The engine reads a tenth of a unit per pixel; the player's sensitivity scales it.
    const float scale = 0.1f * settings_.mouseSensitivity;
    AxisInput x, y;
    x.kind = AxisInput::Kind::MouseX;
    x.scale = scale;
    y.kind = AxisInput::Kind::MouseY;
    y.scale = settings_.invertMouseY ? -scale : scale;
    table.SetAxis({"Mouse X", on ? std::vector<AxisInput>{x} : std::vector<AxisInput>{}});
    table.SetAxis({"Mouse Y", on ? std::vector<AxisInput>{y} : std::vector<AxisInput>{}});
}

// ------------------------------------------------------------------ events

InputMapping::Command InputMapping::Handle(const SDL_Event& e, Engine& engine, const PointerSpace& space) {
    // Stays None unless Key finds a press that the front end itself must answer.
    Command command = Command::None;
    InputSource& src = SourceOf(engine);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(e.key, engine, command); break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches come as fingers
            // fingerDown_ is tested as well so that a drag begun as a finger keeps moving that
            // finger, even if the phone layout is hidden before the button comes up.
            if (MouseActsAsFinger(engine) || fingerDown_) {
                const Vec2 at = space.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                src.SetMousePosition(at);
                if (fingerDown_) src.TouchMoved(kMouseFinger, at);
                break;
            }
            if (captured_) {
                // Subtracting two mapped points cancels the offset and leaves the pixels per
                // point. Both points have y = 0, so scale.y is 0 and scale.x has to serve both
                // axes. At two pixels per point, a motion of (3, 4) becomes (6, -8).
                const Vec2 scale = space.FromWindow(1, 0) - space.FromWindow(0, 0);
                src.MoveMouse({static_cast<float>(e.motion.xrel) * scale.x, -static_cast<float>(e.motion.yrel) * scale.x});
            } else {
                src.SetMousePosition(space.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: MouseButton(e.button, engine, space); break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With the flipped direction SDL reports the amounts with the opposite sign, so they
            // are turned back here.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            src.AddScroll({flip * static_cast<float>(e.wheel.x), flip * static_cast<float>(e.wheel.y)});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: Finger(e.tfinger, engine, space); break;
        // The same field means two things: a device index when a pad is added, but the lasting
        // instance id when it is removed.
        case SDL_CONTROLLERDEVICEADDED: PadAdded(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(e.cdevice.which, engine); break;
        case SDL_CONTROLLERAXISMOTION: PadAxis(e.caxis, engine); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: PadButton(e.cbutton, engine); break;
        case SDL_WINDOWEVENT:
            // Keys let go while another window has the focus send no event here, so without this
            // they would stay pressed.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LetGoOfEverything(engine);
            break;
        default: break;
    }
    return command;
}

void InputMapping::Key(const SDL_KeyboardEvent& e, Engine& engine, Command& command) {
    if (e.repeat) return;  // a held key is one press
    const std::string name = KeyNameOf(e.keysym.scancode);
    if (name.empty()) return;
    const bool down = e.type == SDL_KEYDOWN;
    // The state is set for each key that has a name, bound or not; the bindings decide later what
    // it means.
    SourceOf(engine).SetKey(name, down);
    if (!down) return;
    if (IsKeyOf("Full Screen", name)) command = Command::ToggleFullScreen;
    // Only the wish is flipped here. Capture itself follows at the next UpdateCapture, and once
    // the game has a rule this flag has no say.
    if (!GameDecidesCapture() && IsKeyOf("Pause", name)) toggled_ = !toggled_;
}

void InputMapping::MouseButton(const SDL_MouseButtonEvent& e, Engine& engine, const PointerSpace& space) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    const int index = MouseIndex(e.button);
    if (index < 0) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    InputSource& src = SourceOf(engine);
    const Vec2 at = space.FromWindow(static_cast<float>(e.x), static_cast<float>(e.y));
    // A press that began as a finger ends as one, whatever showed meanwhile.
    if (index == 0 && (MouseActsAsFinger(engine) || fingerDown_)) {
        // A press starts the finger only if it is not already down, and a release ends it only if
        // it was, so beginnings and ends stay paired.
        if (down && !fingerDown_) src.TouchBegan(kMouseFinger, at);
        else if (!down && fingerDown_) src.TouchEnded(kMouseFinger, at);
        fingerDown_ = down;
        return;
    }
    // The position goes in before the button, so that the press is read at the place where it
    // happened. While captured, the event's position is left out.
    if (!captured_) src.SetMousePosition(at);
    src.SetMouseButton(index, down);
    if (index != 0) return;
    if (!down) {
        // Cleared on each release of the left button, whoever decides capture, so that a drag
        // cannot outlive its press.
        dragging_ = false;
    } else if (!captured_ && !GameDecidesCapture()) {
        // A press on a control is the UI's; anywhere else it grabs the view.
        dragging_ = engine.Service<UIEvents>().ControlAt(at) == nullptr;
    }
}

// Gives the small number that stands for SDL's pair of device and finger. Without `create`, a
// finger that is not known gives -1, which the caller must check.
int InputMapping::TouchId(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    if (auto it = touches_.find(key); it != touches_.end()) return it->second;
    if (!create) return -1;
    // The smallest free number, as a phone numbers its fingers.
    int id = 0;
    // Each time the number is taken it goes up by one and the search starts again, because the map
    // is not sorted by number. With 0 and 2 in use, 0 is refused, 1 passes a whole round, and 1 is
    // the answer.
    for (bool taken = true; taken; ) {
        taken = false;
        for (const auto& [k, v] : touches_)
            if (v == id) { taken = true; ++id; break; }
    }
    touches_[key] = id;
    return id;
}

void InputMapping::Finger(const SDL_TouchFingerEvent& e, Engine& engine, const PointerSpace& space) {
    InputSource& src = SourceOf(engine);
    const Vec2 at = space.FromFraction(e.x, e.y);
    // Someone is playing on the screen itself: the mouse lets go of the view.
    toggled_ = dragging_ = false;
    if (e.type == SDL_FINGERDOWN) {
        src.TouchBegan(TouchId(e.touchId, e.fingerId, true), at);
    } else if (e.type == SDL_FINGERMOTION) {
        const int id = TouchId(e.touchId, e.fingerId, false);
        // A finger forgotten by LetGoOfEverything has no number any more; its motion and its
        // lifting are dropped until it touches anew.
        if (id >= 0) src.TouchMoved(id, at);
    } else {
        const int id = TouchId(e.touchId, e.fingerId, false);
        if (id < 0) return;
        src.TouchEnded(id, at);
        // Frees the number for the next finger, only after the end has been reported under it.
        touches_.erase({e.touchId, e.fingerId});
    }
}

// ------------------------------------------------------------------ game pads

void InputMapping::OpenConnectedPads() {
    // Pads found here may be announced again by an event; PadAdded sorts out the repeat.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) PadAdded(i);
}

void InputMapping::PadAdded(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    // Device indices shift as pads come and go, so the pad is filed under its instance id, which
    // its removal event carries.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        // SDL counts how often a pad is opened, so this undoes the second opening and leaves the
        // stored handle valid.
        SDL_GameControllerClose(pad);  // told twice about the same pad
        return;
    }
    pads_[id] = pad;
}

void InputMapping::PadRemoved(SDL_JoystickID id, Engine& engine) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // A pad pulled out mid-press must not leave the player running or firing.
    InputSource& src = SourceOf(engine);
    for (std::string_view axis : keys::PadAxes()) src.SetPadAxis(axis, 0);
    for (std::string_view key : keys::All())
        if (key.rfind("pad ", 0) == 0 && src.Key(key)) src.ReleaseKey(key);
    // Zero lies under both thresholds, so a held button is released and one that is not held stays
    // untouched.
    Trigger(engine, "Fire", 0, fireByTrigger_);
    Trigger(engine, "Zoom", 0, zoomByTrigger_);
}

void InputMapping::PadAxis(const SDL_ControllerAxisEvent& e, Engine& engine) {
    InputSource& src = SourceOf(engine);
    // SDL's range is lopsided: -32768 divided by 32767 falls just below -1, and the clamp cuts
    // that off.
    const float v = std::clamp(static_cast<float>(e.value) / 32767.0f, -1.0f, 1.0f);
    switch (e.axis) {
        // Sticks read with y up, as the game's axes do; SDL's y points down.
        case SDL_CONTROLLER_AXIS_LEFTX: src.SetPadAxis("left x", v); break;
        case SDL_CONTROLLER_AXIS_LEFTY: src.SetPadAxis("left y", -v); break;
        case SDL_CONTROLLER_AXIS_RIGHTX: src.SetPadAxis("right x", v); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: src.SetPadAxis("right y", -v); break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            src.SetPadAxis("left trigger", std::max(0.0f, v));
            Trigger(engine, "Zoom", v, zoomByTrigger_);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            src.SetPadAxis("right trigger", std::max(0.0f, v));
            Trigger(engine, "Fire", v, fireByTrigger_);
            break;
        default: break;
    }
}

// A trigger presses its named button past half way and lets go under a
// third, so a finger resting near the middle does not flicker it.
void InputMapping::Trigger(Engine& engine, const char* button, float value, bool& held) {
    // At 0.4 the answer depends on the way there: coming up from rest it is not yet pressed,
    // coming down from 0.6 it is still held.
    const bool now = held ? value > 0.33f : value > 0.5f;
    // The button is written only on a change, so repeated axis events do not press it again.
    if (now == held) return;
    held = now;
    engine.Service<CrossInputState>().SetButton(button, now);
}

void InputMapping::PadButton(const SDL_ControllerButtonEvent& e, Engine& engine) {
    if (const char* name = PadButtonName(e.button)) SourceOf(engine).SetKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
}

// ------------------------------------------------------------------ capture

void InputMapping::LetGoOfEverything(Engine& engine) {
    // The triggers' buttons live in CrossInputState and have their own held flags, so releasing
    // the InputSource is not enough and both are let go below.
    SourceOf(engine).ReleaseAll();
    toggled_ = dragging_ = false;
    Trigger(engine, "Fire", 0, fireByTrigger_);
    Trigger(engine, "Zoom", 0, zoomByTrigger_);
    touches_.clear();
}

bool InputMapping::MouseActsAsFinger(const Engine& engine) const {
    if (mouseIsFinger) return true;
    // The touch controls may be absent from a session; then only mouseIsFinger counts.
    const TouchControls* touch = engine.FindService<TouchControls>();
    return touch && touch->layoutShown();
}

// Call it after the frame's events, so that their wishes count at once. The finger mode overrules
// even the game's rule. `cursor` is used only when the mouse is let go.
bool InputMapping::UpdateCapture(Engine& engine, Vec2 cursor) {
    const bool rule = GameDecidesCapture() ? CaptureRule()() : (toggled_ || dragging_);
    const bool want = rule && !MouseActsAsFinger(engine);
    if (want != captured_) {
        ApplyCapture(engine, want);
        // The UI follows the mouse again from where it now is.
        if (!want) SourceOf(engine).SetMousePosition(cursor);
    }
    // Returns at once when the axes already match captured_, as they do straight after
    // ApplyCapture.
    SetLook(engine, captured_);
    return captured_;
}

// Leaves toggled_ and dragging_ alone, so a later UpdateCapture decides afresh from them or from
// the game's rule.
void InputMapping::ApplyCapture(Engine& engine, bool on) {
    if (on != captured_) {
        captured_ = on;
        UIEvents& ui = engine.Service<UIEvents>();
        // A hidden cursor points at nothing: the UI stops following the mouse
        // until it is free again.
        ui.readsInputSource = !on;
        if (on) ui.PointerCancel(-1);
    }
    SetLook(engine, captured_);
}

}  // namespace sortie::frontend
