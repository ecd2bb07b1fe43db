#pragma once
// A push button: a click (down and up on the button) runs `onClick`, the
// authored actions first and then the listeners added by code.
#include "platform/core/Actions.h"
#include "platform/ui/Selectable.h"

namespace sortie {

class Button : public Selectable {
    SORTIE_TYPE(Button)
public:
    ActionList onClick;

    // Clicks the button from code, as a finger would (nothing when it is not
    // interactable).
    void Press();
    void OnPointerClick(const PointerEvent&) override;

    int clickCount() const { return clicks_; }

private:
    int clicks_ = 0;
};

}  // namespace sortie
