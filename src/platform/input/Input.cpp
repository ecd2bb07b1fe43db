/*
 * Answers questions about named axes and buttons by looking up their bindings and reading the
 * bound keys, mouse, wheel and pad from the input source. The static Input calls forward to the
 * current engine's InputSystem and give false, zero or an empty value when no engine exists.
 * Key-driven axes ramp towards their target through smoothing state kept per binding name, which
 * advances at most once per frame. FrameUpdate syncs the source first and then advances that
 * state, so later reads in the same frame share one value.
 */
#include "platform/input/Input.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/KeyNames.h"

namespace sortie {

// ------------------------------------------------------------------ InputSystem

void InputSystem::ReportUnknown(std::string_view kind, std::string_view name) {
    // The insert succeeds only the first time, so a name asked for every frame is logged once. The
    // kind is part of the key, so an axis and a button of the same name are reported separately.
    if (reported_.insert(std::string(kind) + ":" + std::string(name)).second)
        LogError("Input " + std::string(kind) + " \"" + std::string(name) + "\" is not set up");
}

const AxisBinding* InputSystem::AxisNamed(std::string_view name) {
    const AxisBinding* b = bindings_.FindAxis(name);
    if (!b) ReportUnknown("axis", name);
    return b;
}

const ButtonBinding* InputSystem::ButtonNamed(std::string_view name) {
    const ButtonBinding* b = bindings_.FindButton(name);
    if (!b) ReportUnknown("button", name);
    return b;
}

// Adds up all key pairs of the axis, so opposite keys held together cancel to 0. Two pairs both
// held positive add up to 2, which the clamp brings back to 1.
float InputSystem::KeysTarget(const AxisBinding& binding) {
    float target = 0;
    for (const AxisInput& in : binding.inputs) {
        if (in.kind != AxisInput::Kind::Keys) continue;
        if (!in.negativeKey.empty() && source_.Key(in.negativeKey)) target -= 1;
        if (!in.positiveKey.empty() && source_.Key(in.positiveKey)) target += 1;
    }
    return math::Clamp(target, -1.0f, 1.0f);
}

// Takes the input furthest from zero rather than a sum, keeping its sign; on a tie the earlier one
// in the binding stays. The result is not clamped, so a mouse movement of 12 at scale 0.1 gives
// 1.2.
float InputSystem::AnalogValue(const AxisBinding& binding) {
    float best = 0;
    for (const AxisInput& in : binding.inputs) {
        float v = 0;
        switch (in.kind) {
            case AxisInput::Kind::Keys: continue;
            case AxisInput::Kind::MouseX: v = source_.mouseDelta().x * in.scale; break;
            case AxisInput::Kind::MouseY: v = source_.mouseDelta().y * in.scale; break;
            case AxisInput::Kind::ScrollWheel: v = source_.scrollDelta().y * in.scale; break;
            case AxisInput::Kind::PadAxis: v = source_.PadAxis(in.padAxis) * in.scale; break;
        }
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

float InputSystem::Smoothed(const AxisBinding& binding, float target) {
    Smoothing& s = smoothing_[binding.name];
    const uint64_t frame = source_.frame();
    // The first call in a frame decides the value. Later calls return it and ignore their target,
    // so the number of readers does not change how fast an axis moves.
    if (s.frame == frame) return s.value;
    Engine* e = Engine::CurrentOrNull();
    const double now = e ? e->clock().realTime : 0;
    // Real time, so menus steered by keys still move while the game is paused;
    // a long gap since the last read counts as at most a third of a second.
    const float dt = s.frame == ~uint64_t{0} ? 0.0f : static_cast<float>(std::min(now - s.realTime, 1.0 / 3.0));
    s.frame = frame;
    s.realTime = now;
    if (target == 0) {
        // With no key pulling, the value falls back to 0 at the binding's gravity per second.
        s.value = math::MoveTowards(s.value, 0, binding.gravity * dt);
    } else {
        if (s.value * target < 0) s.value = 0;  // reversing starts from the centre
        // With sensitivity 3 and a frame of 0.1 s, a held key moves the value by at most 0.3.
        // Going from 0.6 to a target of -1, the value drops to 0 first and so ends this step at
        // -0.3.
        s.value = math::MoveTowards(s.value, target, binding.sensitivity * dt);
    }
    return s.value;
}

float InputSystem::Axis(std::string_view name, bool raw) {
    const AxisBinding* b = AxisNamed(name);
    if (!b) return 0;
    const float keys = KeysTarget(*b);
    // A raw read uses the key target of -1, 0 or 1 as it is and leaves the smoothing state alone.
    const float digital = raw ? keys : Smoothed(*b, keys);
    const float analog = AnalogValue(*b);
    return std::fabs(analog) > std::fabs(digital) ? analog : digital;
}

bool InputSystem::Button(std::string_view name) {
    const ButtonBinding* b = ButtonNamed(name);
    if (!b) return false;
    bool held = false;
    // Key stands first in the || so that each bound key is asked, even after one is found held.
    for (const std::string& k : b->keys) held = source_.Key(k) || held;
    return held;
}

bool InputSystem::ButtonDown(std::string_view name) {
    const ButtonBinding* b = ButtonNamed(name);
    if (!b) return false;
    // Down when one of its keys went down and no other key already held it.
    bool down = false, heldBefore = false;
    for (const std::string& k : b->keys) {
        const bool d = source_.KeyDown(k);
        down = down || d;
        // A key that is held but did not go down this frame was held before it. If one key is
        // already held and a second is pressed, the button does not go down again; if both are
        // pressed in the same frame, it does.
        heldBefore = heldBefore || (source_.Key(k) && !d);
    }
    return down && !heldBefore;
}

bool InputSystem::ButtonUp(std::string_view name) {
    const ButtonBinding* b = ButtonNamed(name);
    if (!b) return false;
    bool up = false, stillHeld = false;
    for (const std::string& k : b->keys) {
        up = source_.KeyUp(k) || up;
        stillHeld = source_.Key(k) || stillHeld;
    }
    // The button goes up only with its last key: letting go of one while another is still held
    // does not count.
    return up && !stillHeld;
}

void InputSystem::FrameUpdate(double) {
    // Must come before the loop, because the smoothed values computed there stand for the whole
    // frame.
    source_.Sync();
    for (const AxisBinding& b : bindings_.axes())
        for (const AxisInput& in : b.inputs)
            if (in.kind == AxisInput::Kind::Keys) {
                // Advances the axis even if no game code reads it this frame, so its ramp does not
                // depend on who asks. One call covers the whole binding, since KeysTarget already
                // adds up all its key inputs, hence the break.
                Smoothed(b, KeysTarget(b));
                break;
            }
}

// ------------------------------------------------------------------ Input

InputSystem& Input::System() { return Engine::Current().Service<InputSystem>(); }

namespace {
// Gives null when there is no current engine, which lets the calls below answer with a neutral
// value.
InputSystem* Running() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<InputSystem>() : nullptr;
}
}  // namespace

bool Input::GetKey(std::string_view key) { InputSystem* s = Running(); return s && s->source().Key(key); }
bool Input::GetKeyDown(std::string_view key) { InputSystem* s = Running(); return s && s->source().KeyDown(key); }
bool Input::GetKeyUp(std::string_view key) { InputSystem* s = Running(); return s && s->source().KeyUp(key); }
// Buttons outside 0 ... 4 keep their own name, so the unknown-key report names them.
bool Input::GetMouseButton(int button) {
    const std::string_view n = keys::MouseButtonName(button);
    return n.empty() ? GetKey(keys::MouseButton(button)) : GetKey(n);
}
bool Input::GetMouseButtonDown(int button) {
    const std::string_view n = keys::MouseButtonName(button);
    return n.empty() ? GetKeyDown(keys::MouseButton(button)) : GetKeyDown(n);
}
bool Input::GetMouseButtonUp(int button) {
    const std::string_view n = keys::MouseButtonName(button);
    return n.empty() ? GetKeyUp(keys::MouseButton(button)) : GetKeyUp(n);
}

Vec2 Input::mousePosition() { InputSystem* s = Running(); return s ? s->source().mousePosition() : Vec2(0); }
Vec2 Input::mouseScrollDelta() { InputSystem* s = Running(); return s ? s->source().scrollDelta() : Vec2(0); }

int Input::touchCount() {
    InputSystem* s = Running();
    return s ? static_cast<int>(s->source().touches().size()) : 0;
}

Touch Input::GetTouch(int index) {
    InputSystem* s = Running();
    // An index out of range, negative ones included, gives a default Touch, so a caller whose
    // count is out of date does not read past the list.
    if (!s || index < 0 || index >= static_cast<int>(s->source().touches().size())) return {};
    return s->source().touches()[static_cast<size_t>(index)];
}

// A name without a binding reads as 0 and is logged once.
float Input::GetAxis(std::string_view name) { InputSystem* s = Running(); return s ? s->Axis(name, false) : 0; }
float Input::GetAxisRaw(std::string_view name) { InputSystem* s = Running(); return s ? s->Axis(name, true) : 0; }
bool Input::GetButton(std::string_view name) { InputSystem* s = Running(); return s && s->Button(name); }
bool Input::GetButtonDown(std::string_view name) { InputSystem* s = Running(); return s && s->ButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { InputSystem* s = Running(); return s && s->ButtonUp(name); }
// Asks the bindings directly instead of through AxisNamed, so testing for a name does not log it
// as not set up. CrossInput relies on this for names that exist only as virtual ones.
bool Input::HasAxis(std::string_view name) { InputSystem* s = Running(); return s && s->bindings().FindAxis(name); }
bool Input::HasButton(std::string_view name) { InputSystem* s = Running(); return s && s->bindings().FindButton(name); }

}  // namespace sortie
