#pragma once
// The common part of every control a finger or the mouse operates (buttons,
// sliders, toggles, on-screen game buttons): whether it takes input, its
// hover and press state, and the colour it tints its target graphic with.
// UIEvents decides which control a pointer hits and calls the hooks below.
#include "platform/core/Actions.h"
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
    // The tint follows these: the setters tell the UI to rebuild its draw
    // list (only when the value changes).
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // The graphic tinted by the state; empty: the graphic on this object.
    void SetTargetGraphic(Graphic* graphic);
    Color normalColor() const { return normalColor_; }
    Color highlightedColor() const { return highlightedColor_; }
    Color pressedColor() const { return pressedColor_; }
    Color disabledColor() const { return disabledColor_; }
    void SetNormalColor(Color c);
    void SetHighlightedColor(Color c);
    void SetPressedColor(Color c);
    void SetDisabledColor(Color c);
    // Run when a finger or the mouse goes down on the control, and when it
    // lets go again, wherever it is then (a thumb that slid off the grenade
    // button still lets it go). Each press gets exactly one release: also
    // when the control is switched off under the finger. The actions carry
    // their own argument ("GrenadeThrow" true, then false).
    ActionList onPress;
    ActionList onRelease;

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

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class UIEvents;
    void SetHovered(bool on);
    void SetPresses(int presses);
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    Color normalColor_ = Color::White();
    Color highlightedColor_{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    // Returns the press's epoch; a release of an older epoch was already
    // given when the control was switched off.
    unsigned RunPressActions();
    void RunReleaseActions(unsigned epoch);
    int presses_ = 0;
    int pressActionsHeld_ = 0;  // presses whose release actions are still owed
    unsigned pressEpoch_ = 0;
    int hovers_ = 0;
};

}  // namespace sortie
