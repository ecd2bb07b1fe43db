/*
 * Turns each frame's touches into values for named axes. Update runs once per source frame,
 * whichever of FrameUpdate or an axis read comes first: it moves or frees the controls that
 * fingers already hold, then offers each new finger to the controls in the order they were added.
 * Axis reads sum the held controls bound to a name and fall back on Input when none is held. Steer
 * holds a control without a finger, and that hold lasts across updates.
 */
#include "platform/input/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace sortie {

namespace {
TouchControls::PointerTakenTest g_pointerTaken = nullptr;
}

// A held control refuses, so a second finger cannot steal it. The edges of both shapes count as
// inside.
bool TouchControl::Accepts(Vec2 p) const {
    if (!visible || !enabled || held()) return false;
    if (kind == Kind::Stick) return glm::length(p - centre) <= radius;
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void TouchControls::SetPointerTakenTest(PointerTakenTest test) { g_pointerTaken = test; }

TouchControl* TouchControls::Add(TouchControl control) {
    if (Find(control.name)) {
        LogError("A touch control named \"" + control.name + "\" already exists");
        return nullptr;
    }
    // Appending to a deque leaves references to its elements valid, so pointers returned earlier
    // survive later additions.
    controls_.push_back(std::move(control));
    return &controls_.back();
}

TouchControl* TouchControls::AddStick(std::string name, Vec2 centre, float radius, std::string xAxis, std::string yAxis) {
    // The negated test also refuses NaN. Drive divides by this radius.
    if (!(radius > 0)) {
        LogError("Touch stick \"" + name + "\" needs a radius above 0");
        return nullptr;
    }
    TouchControl c;
    c.name = std::move(name);
    c.kind = TouchControl::Kind::Stick;
    c.centre = centre;
    c.radius = radius;
    c.xAxis = std::move(xAxis);
    c.yAxis = std::move(yAxis);
    c.yieldsToUI = false;  // a stick sits on its own patch of screen
    return Add(std::move(c));
}

TouchControl* TouchControls::AddPad(std::string name, Vec2 min, Vec2 max, std::string xAxis, std::string yAxis) {
    TouchControl c;
    c.name = std::move(name);
    c.kind = TouchControl::Kind::Pad;
    // The corners may come in any order: (1280, 0) and (640, 720) are stored as (640, 0) and
    // (1280, 720).
    c.min = glm::min(min, max);
    c.max = glm::max(min, max);
    c.xAxis = std::move(xAxis);
    c.yAxis = std::move(yAxis);
    return Add(std::move(c));
}

TouchControl* TouchControls::Find(std::string_view name) {
    for (TouchControl& c : controls_)
        if (c.name == name) return &c;
    return nullptr;
}

bool TouchControls::Remove(std::string_view name) {
    auto it = std::find_if(controls_.begin(), controls_.end(), [&](const TouchControl& c) { return c.name == name; });
    if (it == controls_.end()) return false;
    controls_.erase(it);
    return true;
}

bool TouchControls::SetVisible(std::string_view name, bool visible) {
    TouchControl* c = Find(name);
    if (!c) return false;
    c->visible = visible;
    if (!visible) Release(*c);
    return true;
}

bool TouchControls::SetEnabled(std::string_view name, bool enabled) {
    TouchControl* c = Find(name);
    if (!c) return false;
    c->enabled = enabled;
    if (!enabled) Release(*c);
    return true;
}

// The finger's id stays in judged_, so a control that is hidden and shown again is not retaken by
// a finger still on the screen.
void TouchControls::Release(TouchControl& c) {
    c.touchId = -1;
    c.steered = false;
    c.value = Vec2(0);
}

bool TouchControls::Steer(std::string_view name, Vec2 value) {
    TouchControl* c = Find(name);
    // The test is on touchId rather than held(), so a steered control can be steered again while a
    // real finger keeps its hold.
    if (!c || !c->visible || !c->enabled || c->touchId >= 0) return false;
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = Vec2(0);
    c->steered = true;
    if (c->kind == TouchControl::Kind::Stick) {
        const float len = glm::length(value);
        c->value = len > 1 ? value / len : value;
        c->touchPosition = c->centre + c->value * c->radius;
    } else {
        c->value = value;
    }
    return true;
}

void TouchControls::Unsteer(std::string_view name) {
    if (TouchControl* c = Find(name); c && c->steered) Release(*c);
}

// For a stick at (200, 200) with radius 120, a finger at (260, 200) gives (0.5, 0); one at (440,
// 200) gives length 2 and is scaled back to (1, 0). A pad value is replaced on each update, so a
// resting finger reads zero.
void TouchControls::Drive(TouchControl& c, Vec2 position, Vec2 delta) {
    c.touchPosition = position;
    if (c.kind == TouchControl::Kind::Stick) {
        Vec2 v = (position - c.centre) / c.radius;
        const float len = glm::length(v);
        c.value = len > 1 ? v / len : v;
    } else {
        c.value = delta * c.sensitivity;
    }
}

void TouchControls::FrameUpdate(double) { Update(); }

void TouchControls::Update() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    InputSource& source = engine->Service<InputSystem>().source();
    if (source.frame() == updatedFrame_) return;
    updatedFrame_ = source.frame();
    const std::vector<Touch>& touches = source.touches();
    if (!touches.empty()) layoutShown_ = true;

    // Fingers that drive a control move it, or let go of it.
    for (TouchControl& c : controls_) {
        // Steered controls have no finger and are skipped, which keeps their value until Unsteer.
        if (c.touchId < 0) continue;
        auto t = std::find_if(touches.begin(), touches.end(), [&](const Touch& x) { return x.id == c.touchId; });
        if (t == touches.end() || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
            Release(c);
        else
            Drive(c, t->position, t->deltaPosition);
    }
    // New fingers are judged once, where they came down; a finger that slides
    // onto a control later does not take it.
    std::erase_if(judged_, [&](int id) {
        // Dropping an id once its touch has left the list lets a later finger with the same id be
        // judged afresh.
        return std::none_of(touches.begin(), touches.end(), [id](const Touch& x) { return x.id == id; });
    });
    for (const Touch& t : touches) {
        // The id is recorded even when no control takes the finger; that is what stops it from
        // taking one by sliding.
        if (!judged_.insert(t.id).second) continue;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        const bool takenByUI = g_pointerTaken && g_pointerTaken(t.startPosition);
        for (TouchControl& c : controls_) {
            // A control that yields is only passed over: a later one that does not yield can still
            // take the same finger.
            if (!c.Accepts(t.startPosition) || (c.yieldsToUI && takenByUI)) continue;
            c.touchId = t.id;
            Drive(c, t.position, t.deltaPosition);
            break;
        }
    }
}

float TouchControls::GetAxis(std::string_view name) {
    Update();
    bool touched = false;
    float sum = 0;
    bool fromStick = false;
    for (const TouchControl& c : controls_) {
        if (!c.held()) continue;
        if (c.xAxis == name) { sum += c.value.x; touched = true; }
        else if (c.yAxis == name) { sum += c.value.y; touched = true; }
        else continue;
        fromStick = fromStick || c.kind == TouchControl::Kind::Stick;
    }
    // One held stick clamps the whole sum: stick 0.8 plus pad 0.5 reads 1, while pads alone may
    // exceed 1. A held control resting at zero still hides the keys.
    if (touched) return fromStick ? math::Clamp(sum, -1.0f, 1.0f) : sum;
    return Input::HasAxis(name) ? Input::GetAxis(name) : 0.0f;
}

// Steered controls count too, because held() covers them.
bool TouchControls::IsAxisTouched(std::string_view name) {
    Update();
    for (const TouchControl& c : controls_)
        if (c.held() && (c.xAxis == name || c.yAxis == name)) return true;
    return false;
}

namespace {
TouchControls* RunningControls() {
    Engine* e = Engine::CurrentOrNull();
    return e ? &e->Service<TouchControls>() : nullptr;
}
}  // namespace

float TouchInput::GetAxis(std::string_view name) {
    TouchControls* t = RunningControls();
    return t ? t->GetAxis(name) : 0.0f;
}

bool TouchInput::IsAxisTouched(std::string_view name) {
    TouchControls* t = RunningControls();
    return t && t->IsAxisTouched(name);
}

}  // namespace sortie
