#pragma once
// The surface UI elements are laid out and drawn on. A root canvas (one with
// no canvas above it) covers the whole screen; its elements are placed in
// canvas units, which scale with the screen so a layout made for the
// reference resolution fits any phone.
//
// Canvases draw in ascending `sortingOrder`, then in the order they were
// created; within a canvas, later siblings draw over earlier ones and
// children over their parent.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::CanvasScaleMode, {sortie::CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                  {sortie::CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})

namespace sortie {

class Canvas : public Component {
    SORTIE_TYPE(Canvas)
public:
    CanvasScaleMode scaleMode() const { return scaleMode_; }
    Vec2 referenceResolution() const { return referenceResolution_; }
    // 0 keeps the reference width on screen, 1 the reference height; in
    // between blends the two (in powers of two, so 0.5 treats a screen twice
    // as wide and half as high as unchanged).
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    float constantScaleFactor() const { return constantScaleFactor_; }  // pixels per canvas unit, ConstantPixelSize only
    int sortingOrder() const { return sortingOrder_; }
    // The setters tell the UI to lay out again (only when the value changes).
    void SetScaleMode(CanvasScaleMode mode);
    void SetReferenceResolution(Vec2 size);
    void SetMatchWidthOrHeight(float match);
    void SetConstantScaleFactor(float factor);
    void SetSortingOrder(int order);

    // No canvas above this one: it covers the screen and sets the scale.
    bool isRootCanvas() const;
    // The root canvas this one belongs to (itself when it is a root).
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The root canvas's size in canvas units.
    Vec2 size() const;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    uint64_t creationSerial() const { return serial_; }

private:
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution_{1280, 720};
    float matchWidthOrHeight_ = 0.5f;
    float constantScaleFactor_ = 1;
    int sortingOrder_ = 0;
    uint64_t serial_ = 0;
};

}  // namespace sortie
