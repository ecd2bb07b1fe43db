/*
 * Ties a UI element to a touch control: enabling registers the control by name, disabling removes
 * it. Each frame the control is first moved to the element's current screen rectangle, then the
 * touch controls are updated, and only then is the held state read to run the onUsed actions and
 * move the knob. If registration was refused, the component stays idle and leaves the other
 * control of that name alone.
 */
#include "platform/ui/OnScreenStick.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace sortie {

SORTIE_REGISTER(OnScreenStick) {
    t.field("kind", &OnScreenStick::kind)
        .field("controlName", &OnScreenStick::controlName)
        .field("xAxis", &OnScreenStick::xAxis)
        .field("yAxis", &OnScreenStick::yAxis)
        .field("sensitivity", &OnScreenStick::sensitivity)
        .range(0.0f, 100.0f)
        .field("knob", &OnScreenStick::knob)
        .field("onUsed", &OnScreenStick::onUsed);
}

std::string OnScreenStick::ControlName() const { return controlName.empty() ? gameObject().name : controlName; }

// Looks the control up afresh by the name it was registered under, so changing controlName or the
// object's name while enabled does not lose it.
TouchControl* OnScreenStick::Control() const {
    if (!registered_) return nullptr;
    Engine* e = Engine::CurrentOrNull();
    TouchControls* touch = e ? e->FindService<TouchControls>() : nullptr;
    return touch ? touch->Find(registeredName_) : nullptr;
}

void OnScreenStick::OnEnabled() {
    TouchControls& touch = Engine::Current().Service<TouchControls>();
    const std::string name = ControlName();
    const bool stick = kind == OnScreenStickKind::Stick;
    const std::string x = !xAxis.empty() ? xAxis : stick ? "Horizontal" : "Mouse X";
    const std::string y = !yAxis.empty() ? yAxis : stick ? "Vertical" : "Mouse Y";
    // The position and size given here are placeholders; Place below sets the real ones before
    // this method returns.
    TouchControl* c = stick ? touch.AddStick(name, Vec2(0), 1, x, y) : touch.AddPad(name, Vec2(0), Vec2(0), x, y);
    registered_ = c != nullptr;  // a second control of one name was refused with an error
    registeredName_ = name;
    wasHeld_ = false;
    if (!c) return;
    c->sensitivity = sensitivity;
    c->drawnByUI = true;
    Place(*c);
}

void OnScreenStick::OnDisabled() {
    if (registered_)
        if (Engine* e = Engine::CurrentOrNull())
            if (TouchControls* touch = e->FindService<TouchControls>()) touch->Remove(registeredName_);
    registered_ = false;
    wasHeld_ = false;
    // A finger may still be holding the knob off centre at this point, so it is put back for the
    // next time it is shown.
    if (knob && knobHomeKnown_) knob->SetAnchoredPosition(knobHome_);
}

void OnScreenStick::Place(TouchControl& c) const {
    const RectTransform* rt = gameObject().Find<RectTransform>();
    const UIRect r = rt ? rt->ScreenRect() : UIRect();
    const bool shown = gameObject().activeInHierarchy() && CanvasGroup::AlphaOf(gameObject()) > 0 &&
                       CanvasGroup::AllowsInteraction(gameObject()) && r.width > 0 && r.height > 0;
    if (c.visible != shown) {
        c.visible = shown;
        // Hiding lets go of the finger and zeroes the value; otherwise the last deflection would
        // stay on the control after its element vanished.
        if (!shown) {
            c.touchId = -1;
            c.steered = false;
            c.value = Vec2(0);
        }
    }
    if (c.kind == TouchControl::Kind::Stick) {
        c.centre = r.center();
        // The circle fits the shorter side: 200 by 120 pixels gives a radius of 60. The floor of 1
        // keeps an empty rectangle from giving a zero radius.
        c.radius = std::max(1.0f, std::min(r.width, r.height) / 2);
    } else {
        c.min = r.min();
        c.max = r.max();
    }
}

void OnScreenStick::OnFrame() {
    TouchControl* c = Control();
    if (!c) return;
    Place(*c);
    Engine::Current().Service<TouchControls>().Update();
    const bool held = c->held();
    if (held && !wasHeld_) {
        ++used_;
        wasHeld_ = true;
        Ref<OnScreenStick> self(this);
        onUsed.Invoke();
        if (!self) return;
    }
    wasHeld_ = held;
    MoveKnob(*c);
}

// The knob follows the thumb within the stick's circle, in canvas units.
void OnScreenStick::MoveKnob(const TouchControl& c) {
    RectTransform* k = knob.get();
    if (!k || c.kind != TouchControl::Kind::Stick) return;
    // The rest position is read once, before the first move; reading it again later would take a
    // displaced knob for home and let it drift.
    if (!knobHomeKnown_) {
        knobHome_ = k->anchoredPosition();
        knobHomeKnown_ = true;
    }
    const RectTransform* rt = gameObject().Find<RectTransform>();
    const Canvas* canvas = rt ? rt->canvas() : nullptr;
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    // The radius is in screen pixels, so it is divided by the canvas scale: radius 120 at scale 2
    // is 60 units, and a value of (1, 0) moves the knob 36 to the right.
    k->SetAnchoredPosition(knobHome_ + c.value * (c.radius / scale) * 0.6f);
}

}  // namespace sortie
