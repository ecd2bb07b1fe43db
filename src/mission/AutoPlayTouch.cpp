/*
 * Turns the movement, look and presses the automatic player wants into touch input: stick and pad
 * deflections go to TouchControls, presses go to the UI as pointers or to CrossInput by name.
 * Begin comes first, since it finds the InputControl whose direction buttons Move uses. The list
 * of thumbs pairs each held control with its pointer, so a release ends the same press that began
 * it. After a lift, Move or Look leaves that control alone until the next frame.
 */
#include "mission/AutoPlayTouch.h"

#include <algorithm>

#include "mission/InputControl.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/CrossInput.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvents.h"

namespace sortie {

bool AutoPlayTouch::Drives(const GameObject& player) {
    const InputControl* control = player.Find<InputControl>();
    return control && control->enabled();
}

void AutoPlayTouch::Begin(GameObject& player) {
    Engine::Current().Service<TouchControls>().ShowLayout(true);
    player_ = player.Find<InputControl>();
}

// The stick's value that gives `wanted` once InputControl has taken its dead zone off.
void AutoPlayTouch::Move(Vec2 wanted) {
    if (lifted_ == "MoveStick" && liftedIn_ == Engine::Current().clock().frameCount) return;
    TouchControls& touch = Engine::Current().Service<TouchControls>();
    // A step to the side while running ahead is the direction buttons' (the
    // stick alone would slow the run to keep within its circle).
    if (wanted.y > 0 && wanted.x != 0) {
        if (InputControl* control = player_.get()) control->SetMoveXButton(std::clamp(wanted.x, -1.0f, 1.0f));
        wanted.x = 0;
    } else if (InputControl* control = player_.get()) {
        // Any other movement sets the direction buttons back to 0, so a sidestep from an earlier
        // call does not linger beside the stick.
        control->SetMoveXButton(0);
    }
    const float m = std::min(glm::length(wanted), 1.0f);
    // The thumb stays on the stick when it rests, as a player's does.
    if (m <= 0) {
        touch.Steer("MoveStick", Vec2(0));
        return;
    }
    // With a dead zone of 0.2, a wanted length of 0.5 steers to 0.2 + 0.8 * 0.5 = 0.6, and (0.6 -
    // 0.2) / 0.8 gives 0.5 back. A zero length has returned above, so the division is sound.
    touch.Steer("MoveStick", wanted / glm::length(wanted) * (deadzone_ + (1 - deadzone_) * m));
}

void AutoPlayTouch::Lift(const std::string& controlName) {
    Engine::Current().Service<TouchControls>().Unsteer(controlName);
    // Name and frame are kept because a Move or Look later in this frame would put the thumb
    // straight back.
    lifted_ = controlName;
    liftedIn_ = Engine::Current().clock().frameCount;
}

void AutoPlayTouch::Look(Vec2 look) {
    if (lifted_ == "LookPad" && liftedIn_ == Engine::Current().clock().frameCount) return;
    TouchControls& touch = Engine::Current().Service<TouchControls>();
    touch.Steer("LookPad", look);
}

bool AutoPlayTouch::MiddleOf(GameObject& control, Vec2& at) {
    const RectTransform* rt = control.Find<RectTransform>();
    if (!rt || !control.activeInHierarchy()) return false;
    at = rt->ScreenRect().center();
    return true;
}

bool AutoPlayTouch::Holding(const GameObject* control) const {
    return control && std::any_of(thumbs_.begin(), thumbs_.end(), [&](const Thumb& t) { return t.control.get() == control; });
}

void AutoPlayTouch::Hold(GameObject* control, bool hold) {
    UIEvents& ui = Engine::Current().Service<UIEvents>();
    auto it = std::find_if(thumbs_.begin(), thumbs_.end(), [&](const Thumb& t) { return t.control.get() == control; });
    if (!hold) {
        if (it == thumbs_.end()) return;
        Vec2 at(0);
        // A control hidden or gone while held has no middle to let go at, so its press is
        // cancelled instead of released.
        if (GameObject* c = it->control.get(); c && MiddleOf(*c, at)) ui.PointerUp(it->pointer, at);
        else ui.PointerCancel(it->pointer);
        thumbs_.erase(it);
        return;
    }
    if (it != thumbs_.end() || !control) return;
    Vec2 at(0);
    if (!MiddleOf(*control, at)) return;
    // A fresh number for each press keeps it apart from pointers still down.
    const int pointer = nextPointer_++;
    ui.PointerDown(pointer, at);
    thumbs_.push_back({control, pointer});
}

void AutoPlayTouch::Tap(GameObject* control) {
    Vec2 at(0);
    // A held control is left alone: a second pointer would press and release it under the resting
    // thumb.
    if (!control || Holding(control) || !MiddleOf(*control, at)) return;
    UIEvents& ui = Engine::Current().Service<UIEvents>();
    const int pointer = nextPointer_++;
    ui.PointerDown(pointer, at);
    ui.PointerUp(pointer, at);
}

void AutoPlayTouch::TapNamed(const std::string& buttonName) {
    const uint64_t frame = Engine::Current().clock().frameCount;
    auto it = std::find_if(taps_.begin(), taps_.end(), [&](const auto& t) { return t.first == buttonName; });
    if (it == taps_.end()) it = taps_.insert(taps_.end(), {buttonName, 0});
    else if (frame < it->second + 4) return;
    it->second = frame;
    CrossInput::SetButtonDown(buttonName);
    CrossInput::SetButtonUp(buttonName);
}

// A thumb whose control is gone passes null to Hold, which then finds an entry with a null
// control. Each round so removes one entry, and the loop ends.
void AutoPlayTouch::LetGoOfEverything() {
    while (!thumbs_.empty()) Hold(thumbs_.back().control.get(), false);
    if (Engine* e = Engine::CurrentOrNull())
        if (TouchControls* touch = e->FindService<TouchControls>()) {
            touch->Unsteer("MoveStick");
            touch->Unsteer("LookPad");
        }
}

}  // namespace sortie
