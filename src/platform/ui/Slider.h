#pragma once
// A value between `minValue` and `maxValue` that a finger drags (the look
// sensitivity) or code sets (the rescue bar, a loading bar). The fill and
// handle elements, when set, follow the value.
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIValueEvent.h"

namespace sortie {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::SliderDirection, {sortie::SliderDirection::LeftToRight, "LeftToRight"},
                  {sortie::SliderDirection::RightToLeft, "RightToLeft"},
                  {sortie::SliderDirection::BottomToTop, "BottomToTop"},
                  {sortie::SliderDirection::TopToBottom, "TopToBottom"})

namespace sortie {

class Slider : public Selectable {
    SORTIE_TYPE(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // placed at the value
    UIValueEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers); listeners hear of a change only.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * math::Clamp01(t)); }
    void UpdateVisuals();

    void OnCreated() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;

private:
    float Sanitize(float v) const;
    void SetFromPointer(Vec2 screenPoint);
    float value_ = 0;  // read from content as "value"; clamped when created
};

}  // namespace sortie
