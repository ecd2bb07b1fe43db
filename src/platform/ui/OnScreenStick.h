#pragma once
// A touch stick or look pad placed in the UI like any other element: its
// rectangle on the canvas is the control's patch of screen (a stick's
// circle fits inside it), so it moves and scales with the canvas and hides
// with its panel. It registers a touch control of its name with
// TouchControls while enabled, and runs `onUsed` each time a finger (or a
// driver's virtual thumb) takes it, so a tutorial can hear which control
// was used.
//
//   {"type": "OnScreenStick", "kind": "Stick", "knob": "moveKnob",
//    "onUsed": [{"target": "tutorial", "component": "InGameTutorial",
//                "method": "EventTutorialCalled", "arg": "MoveStick"}]}
#include <string>

#include "platform/core/Actions.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class RectTransform;
struct TouchControl;

enum class OnScreenStickKind { Stick, Pad };

class OnScreenStick : public Component {
    SORTIE_TYPE(OnScreenStick)
public:
    OnScreenStickKind kind = OnScreenStickKind::Stick;
    std::string controlName;  // the touch control's name; the object's name when empty
    // The axes it gives; empty: "Horizontal"/"Vertical" for a stick,
    // "Mouse X"/"Mouse Y" for a pad.
    std::string xAxis, yAxis;
    float sensitivity = 0.1f;  // pad: look units per pixel dragged
    Ref<RectTransform> knob;   // stick: moved with the thumb, may be absent
    ActionList onUsed;

    // The name the control is registered under.
    std::string ControlName() const;
    // The registered control, or null while it is not.
    TouchControl* Control() const;
    int timesUsed() const { return used_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    // Places the control where the element is on screen now, shown only
    // while the element is drawn and usable.
    void Place(TouchControl& control) const;
    void MoveKnob(const TouchControl& control);

    bool registered_ = false;
    std::string registeredName_;
    bool wasHeld_ = false;
    int used_ = 0;
    Vec2 knobHome_{0, 0};
    bool knobHomeKnown_ = false;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::OnScreenStickKind, {sortie::OnScreenStickKind::Stick, "Stick"},
                  {sortie::OnScreenStickKind::Pad, "Pad"})
