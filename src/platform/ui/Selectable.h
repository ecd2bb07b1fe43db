#pragma once
// The common part of every control a finger or the mouse operates (buttons,
// sliders, toggles, on-screen game buttons): whether it takes input, its
// hover and press state, and the colour it tints its target graphic with.
// UIEvents decides which control a pointer hits and calls the hooks below.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Graphic;
class RectTransform;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct PointerEvent {
    int pointerId = -1;  // -1 the mouse, otherwise the touch id
    Vec2 position{0, 0};       // screen pixels
    Vec2 pressPosition{0, 0};  // where the pointer went down
    Vec2 delta{0, 0};          // moved since the last event of this pointer
};

class Selectable : public Component {
    SORTIE_TYPE(Selectable)
public:
    bool interactable = true;
    // The graphic tinted by the state; empty: the graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled on an active object, and every canvas group
    // above lets it be used. A dimmed control takes no touches.
    bool IsInteractable() const;
    bool hovered() const { return hovers_ > 0; }
    bool pressed() const { return presses_ > 0; }
    SelectionState state() const;
    Color CurrentTint() const;
    Graphic* TargetGraphic() const;
    RectTransform* rectTransform() const;

    // --- pointer hooks, called by UIEvents ---
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Down and up on this same control.
    virtual void OnPointerClick(const PointerEvent&) {}
    // The pointer that went down on this control moved.
    virtual void OnPointerDrag(const PointerEvent&) {}

    void OnDisabled() override;

private:
    friend class UIEvents;
    int presses_ = 0;
    int hovers_ = 0;
};

}  // namespace sortie
