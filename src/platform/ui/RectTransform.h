#pragma once
// Placement of a UI element inside its parent element's rectangle.
//
// The anchors are fractions of the parent's rectangle (0,0 = bottom-left,
// 1,1 = top-right). With both anchors at one point the element has the size
// `sizeDelta` and its pivot sits `anchoredPosition` away from that point;
// with the anchors apart the element stretches with the parent and
// `sizeDelta` is how much larger than the anchor box it is. The pivot is the
// point of the element (as fractions of its own size) that the anchored
// position places, and about which the object's transform scales it.
//
// Units are canvas units: the canvas's reference resolution scaled to the
// screen (see Canvas). The object's transform supplies the local scale (the
// UI tweens pop elements in with it); its position does not move the
// element, and its rotation is for drawing only: hits use the unrotated
// rectangle.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/UIRect.h"

namespace sortie {

class Canvas;

class RectTransform : public Component {
    SORTIE_TYPE(RectTransform)
public:
    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    // The setters tell the UI to lay out again (only when the value changes).
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);

    // The element's own rectangle relative to its pivot, unscaled:
    // x = -width * pivot.x, y = -height * pivot.y.
    UIRect rect() const;
    // Where the element lies on its canvas, after every ancestor's and its
    // own local scale.
    UIRect CanvasRect() const;
    // The same in screen pixels (Screen::width() x Screen::height()).
    UIRect ScreenRect() const;

    // The root canvas this element is drawn on, or null when it is on none.
    Canvas* canvas() const;
    // The parent element, or null for a root canvas (or an element whose
    // parent object has no RectTransform).
    RectTransform* parentRect() const;

    // Convenience setters for code that lays elements out.
    void SetAnchors(Vec2 min, Vec2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }
    void SetSize(Vec2 size) { SetSizeDelta(size); }
    // Stretches the element over its whole parent.
    void StretchToParent();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // Placement of the element's pivot-relative space on the canvas:
    // canvasPoint = origin + scale * localPoint.
    struct Placement {
        Vec2 origin{0, 0};
        Vec2 scale{1, 1};
        UIRect local;  // rect()
    };
    Placement ComputePlacement() const;
    // The placement when the parent's is already known (layout passes that
    // walk the hierarchy from the top).
    Placement PlaceIn(const Placement& parent) const;
    // A root canvas's placement: the canvas from (0, 0) to its size.
    static Placement CanvasPlacement(const Canvas& canvas, Vec2 pivot);
    // The rectangle on the canvas that a placement covers.
    static UIRect CanvasRectOf(const Placement& p);

private:
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
};

}  // namespace sortie
