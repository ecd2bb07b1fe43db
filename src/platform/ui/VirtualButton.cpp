/*
 * Turns touches on an on-screen control into a held cross-platform button: the count of fingers
 * decides when CrossInput hears a press or a release.
 */
#include "platform/ui/VirtualButton.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/input/CrossInput.h"

namespace sortie {

SORTIE_REGISTER(VirtualButton) { t.base<Selectable>().field("buttonName", &VirtualButton::buttonName); }

void VirtualButton::OnPointerDown(const PointerEvent&) {
    if (buttonName.empty()) {
        LogWarning("On-screen button \"" + gameObject().name + "\" has no button name; the press goes nowhere");
        return;
    }
    // Only the step from 0 to 1 presses; a second finger just raises the count.
    if (fingers_++ == 0) CrossInput::SetButtonDown(buttonName);
}

void VirtualButton::OnPointerUp(const PointerEvent&) {
    // LetGo may have zeroed the count while the finger was still down, so its late lift must not
    // take it below zero.
    if (fingers_ == 0) return;
    if (--fingers_ == 0) CrossInput::SetButtonUp(buttonName);
}

// A button that goes away under a finger must not leave the game firing.
void VirtualButton::LetGo() {
    if (fingers_ > 0 && !buttonName.empty()) CrossInput::SetButtonUp(buttonName);
    fingers_ = 0;
}

void VirtualButton::OnDisabled() {
    LetGo();
    Selectable::OnDisabled();
}

void VirtualButton::OnDestroyed() {
    LetGo();
    Selectable::OnDestroyed();
}

}  // namespace sortie
