// Selectable, Button, Slider and Toggle.
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIChanges.h"

namespace sortie {

SORTIE_REGISTER(Selectable) {
    t.field("interactable", &Selectable::interactable_)
        .field("targetGraphic", &Selectable::targetGraphic_)
        .field("normalColor", &Selectable::normalColor_)
        .field("highlightedColor", &Selectable::highlightedColor_)
        .field("pressedColor", &Selectable::pressedColor_)
        .field("disabledColor", &Selectable::disabledColor_)
        .field("onPress", &Selectable::onPress)
        .field("onRelease", &Selectable::onRelease);
}

SORTIE_REGISTER(Button) { t.base<Selectable>().field("onClick", &Button::onClick).method("Press", &Button::Press); }

SORTIE_REGISTER(Slider) {
    t.base<Selectable>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("value", &Slider::value_)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::SetValue);
}

SORTIE_REGISTER(Toggle) {
    t.base<Selectable>()
        .field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .method("SetIsOn", &Toggle::SetIsOn);
}

// ------------------------------------------------------------------ Selectable

bool Selectable::IsInteractable() const {
    // A group's lock is asked for here and not copied into interactable_, so unlocking the group
    // brings each control back to its own setting.
    return interactable_ && IsLive() && CanvasGroup::AllowsInteraction(gameObject());
}

SelectionState Selectable::state() const {
    // The order of these tests is the priority: a locked control looks disabled even under a
    // finger, and a pressed one that is also hovered looks pressed.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed()) return SelectionState::Pressed;
    if (hovered()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::CurrentTint() const {
    switch (state()) {
        case SelectionState::Normal: return normalColor_;
        case SelectionState::Highlighted: return highlightedColor_;
        case SelectionState::Pressed: return pressedColor_;
        case SelectionState::Disabled: return disabledColor_;
    }
    // Reached only if the state is none of the listed values.
    return normalColor_;
}

void Selectable::SetInteractable(bool on) { UIChanges::SetPaint(*this, interactable_, on); }
void Selectable::SetNormalColor(Color c) { UIChanges::SetPaint(*this, normalColor_, c); }
void Selectable::SetHighlightedColor(Color c) { UIChanges::SetPaint(*this, highlightedColor_, c); }
void Selectable::SetPressedColor(Color c) { UIChanges::SetPaint(*this, pressedColor_, c); }
void Selectable::SetDisabledColor(Color c) { UIChanges::SetPaint(*this, disabledColor_, c); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (targetGraphic_.get() == graphic) return;
    targetGraphic_ = graphic;
    UIChanges::PaintChangedOn(*this);
}

// Hover and press pick the tint.
void Selectable::SetHovered(bool on) { UIChanges::SetPaint(*this, hovers_, on ? 1 : 0); }
void Selectable::SetPresses(int presses) {
    // Only the tint's state is drawn: a second finger on a pressed control changes nothing on screen.
    const bool before = presses_ > 0;
    // Going from 1 to 2 presses or back repaints nothing; going from 0 to 1 or from 1 to 0 does.
    presses_ = presses;
    if (before != (presses_ > 0)) UIChanges::PaintChangedOn(*this);
}

// Switched on or off, the control is drawn in another state.
void Selectable::OnEnabled() { UIChanges::PaintChanged(); }
// A switched-off control still tints its graphic (dimmed) until it is gone.
void Selectable::OnDestroyed() { UIChanges::PaintChanged(); }

Graphic* Selectable::TargetGraphic() const {
    // With no target set, the control tints a graphic on its own object. Graphic looks up its
    // control through this method, so the fallback applies to drawing too.
    if (Graphic* g = targetGraphic_.get()) return g;
    return gameObject().Find<Graphic>();
}

RectTransform* Selectable::rectTransform() const { return gameObject().Find<RectTransform>(); }

void Selectable::OnDisabled() {
    // UIEvents drops its pointers on this control when it next looks; the
    // drawn state must not stay pressed meanwhile.
    presses_ = 0;
    hovers_ = 0;
    UIChanges::PaintChanged();
    // A control that goes away under a finger lets go of what it pressed.
    ++pressEpoch_;
    // However many presses are held, onRelease runs once. The count is cleared first, so an action
    // that leads back here finds nothing left to release.
    if (pressActionsHeld_ > 0) {
        pressActionsHeld_ = 0;
        onRelease.Invoke();
    }
}

// Starts a press and returns the epoch that its matching RunReleaseActions needs. The count and
// the epoch are taken before onPress runs, because an action may switch this control off.
// OnDisabled then releases the press and moves the epoch on, and the older value returned here
// marks the press as already released.
unsigned Selectable::RunPressActions() {
    ++pressActionsHeld_;
    const unsigned epoch = pressEpoch_;
    onPress.Invoke();
    return epoch;
}

void Selectable::RunReleaseActions(unsigned epoch) {
    // A press begun in epoch 3 and cut off by OnDisabled leaves the epoch at 4, so its late
    // release with 3 is ignored and cannot end a newer press.
    if (epoch != pressEpoch_ || pressActionsHeld_ == 0) return;  // let go when it was switched off
    --pressActionsHeld_;
    onRelease.Invoke();
}

// ------------------------------------------------------------------ Button

void Button::Press() {
    if (!IsInteractable()) return;
    // Counted before the actions run, so a listener that reads clickCount() sees this click
    // included.
    ++clicks_;
    onClick.Invoke();
}

// Going through Press keeps one interactable check and one click count for fingers and code alike.
void Button::OnPointerClick(const PointerEvent&) { Press(); }

// ------------------------------------------------------------------ Slider

float Slider::Sanitize(float v) const {
    // The limits are sorted, so a slider authored with minValue above maxValue still clamps
    // properly.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN and both infinities go to the lower limit, so positive infinity does not end up at the
    // top.
    if (!std::isfinite(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Sanitize(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    // Compares the cleaned value, not the requested one: with a maximum of 1 and the value already
    // there, asking for 5 notifies nobody. Listeners receive the stored value.
    if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // An empty range has no position to report and would divide by zero below.
    if (maxValue == minValue) return 0;
    // Reversed limits work because both signs flip: from 10 to 0, a value of 2.5 gives -7.5 / -10
    // = 0.75. The clamp matters when the public limits were changed after the value was stored.
    return math::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float t = normalizedValue();
    // Only the anchors along the slider's axis move; the other axis keeps what was authored. At t
    // = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed.
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
        lo[axis] = reversed ? 1 - t : 0;
        hi[axis] = reversed ? 1 : t;
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        // Both anchors meet at one point, so the handle moves along the axis without being
        // stretched by its parent.
        lo[axis] = hi[axis] = reversed ? 1 - t : t;
        handle->SetAnchors(lo, hi);
    }
}

// Cleans the authored value and places the fill and handle to match, without telling listeners
// about a change nobody made.
void Slider::OnCreated() { SetValueWithoutNotify(value_); }

void Slider::SetFromPointer(Vec2 p) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const UIRect r = rt->ScreenRect();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const float length = vertical ? r.height : r.width;
    // A rect without length, or with a NaN one, has no position to measure, so the value stays as
    // it is.
    if (!(length > 0)) return;
    // For a rect starting at 100 and 200 wide, a pointer at 150 gives 0.25, which becomes 0.75
    // when reversed.
    float t = vertical ? (p.y - r.y) / length : (p.x - r.x) / length;
    if (reversed) t = 1 - t;
    SetNormalizedValue(t);
}

// Pressing already sets the value, so a tap on the track moves the slider without a drag.
void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e.position); }
void Slider::OnPointerDrag(const PointerEvent& e) { SetFromPointer(e.position); }

// ------------------------------------------------------------------ Toggle

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    // The graphic follows the state through its enabled flag, and it is set even when the state
    // did not change, which is what OnCreated relies on.
    if (Graphic* g = graphic.get()) g->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
    // Must be worked out before the next call overwrites isOn.
    const bool changed = on != isOn;
    SetIsOnWithoutNotify(on);
    if (changed) onValueChanged.Invoke(isOn);
}

void Toggle::OnCreated() { SetIsOnWithoutNotify(isOn); }

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

}  // namespace sortie
