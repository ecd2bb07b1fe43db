/*
 * Plays mouse and finger input by writing it into the engine's InputSource and stepping one frame
 * after each change, so UIEvents must have readsInputSource on to see it. Clicks are detected by
 * comparing UIEvents' click count before and after.
 */
#include "platform/ui/UITestDriver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace sortie {

namespace {
InputSource& SourceOf(Engine& e) { return e.Service<InputSystem>().source(); }
}  // namespace

void UITestDriver::PressAt(Vec2 p) {
    // The position is set before the step, so the press is read at p and not where the mouse was
    // last.
    SourceOf(engine_).SetMousePosition(p);
    SourceOf(engine_).SetMouseButton(0, true);
    engine_.Step(frame_);
}

void UITestDriver::ReleaseAt(Vec2 p) {
    SourceOf(engine_).SetMousePosition(p);
    SourceOf(engine_).SetMouseButton(0, false);
    engine_.Step(frame_);
}

void UITestDriver::TouchDown(int finger, Vec2 p) {
    SourceOf(engine_).TouchBegan(finger, p);
    engine_.Step(frame_);
}

void UITestDriver::TouchMove(int finger, Vec2 p) {
    SourceOf(engine_).TouchMoved(finger, p);
    engine_.Step(frame_);
}

void UITestDriver::TouchUp(int finger, Vec2 p) {
    SourceOf(engine_).TouchEnded(finger, p);
    engine_.Step(frame_);
}

Selectable* UITestDriver::ClickAt(Vec2 p) {
    UIEvents& ui = engine_.Service<UIEvents>();
    const uint64_t before = ui.clickCount();
    PressAt(p);
    ReleaseAt(p);
    // lastClicked may still hold an earlier click, so it counts only when the number rose. It is
    // null if the click destroyed the control.
    return ui.clickCount() != before ? ui.lastClicked() : nullptr;
}

Selectable* UITestDriver::TapAt(Vec2 p, int finger) {
    UIEvents& ui = engine_.Service<UIEvents>();
    const uint64_t before = ui.clickCount();
    TouchDown(finger, p);
    TouchUp(finger, p);
    return ui.clickCount() != before ? ui.lastClicked() : nullptr;
}

Button* UITestDriver::FindButton(std::string_view name) const {
    Button* found = nullptr;
    engine_.ForEachObject([&](GameObject* o) {
        // The first match with a Button wins; objects of the same name without one do not end the
        // search.
        if (!found && o->name == name) found = o->Find<Button>();
    });
    return found;
}

bool UITestDriver::ClickButton(std::string_view name) {
    Button* button = FindButton(name);
    RectTransform* rt = button ? button->rectTransform() : nullptr;
    if (!rt) {
        LogWarning("No active button named \"" + std::string(name) + "\" to click");
        return false;
    }
    Ref<Button> target = button;
    Selectable* clicked = ClickAt(rt->ScreenRect().center());
    // If the click destroyed the button, both pointers are null and would compare equal; testing
    // target first makes that case return false.
    if (!target || clicked != target.get()) {
        LogWarning("Clicking button \"" + std::string(name) + "\" did not reach it" +
                   (clicked ? " (\"" + clicked->gameObject().name + "\" took the click)" : ""));
        return false;
    }
    return true;
}

}  // namespace sortie
