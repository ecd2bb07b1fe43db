#pragma once
// The UI's part of the frame: it turns the mouse and touches into presses,
// drags and clicks on controls, keeps hover and press state for the front
// end to draw, gives the front end the elements in draw order, and tells
// components when their element's rectangle changed size (the screen
// turned, or a layout changed).
//
// Hits: a press goes to the top-most control under the point that is
// interactable. Dimmed controls, and everything under a canvas group that
// is not interactable or lets hits through, are passed over; any other
// raycast-target graphic (a panel's background) stops the press there.
// A click is a press and a release on the same control.
//
// Pointers are read from the session's InputSource in the service's frame
// update, after the components' per-frame calls, so click handlers run then.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/UIRect.h"

namespace sortie {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;

struct UIDrawItem {
    Graphic* graphic = nullptr;  // valid until the frame's objects change
    UIRect screenRect;
    Color color;                 // tint and canvas-group alpha applied
};

class UIEvents : public EngineService {
public:
    UIEvents();
    int Order() const override { return -50; }
    void FrameUpdate(double dt) override;

    // Called by canvases and elements when they are created.
    void Track(Canvas* canvas);
    void Track(RectTransform* rect);

    // One element of the laid-out UI, with what the canvas groups above it say.
    struct LaidOutElement {
        RectTransform* rect;
        UIRect screenRect;
        Vec2 pixelSize;  // the element's own size in pixels, before local scale
        bool groupsAllowInteraction;
        bool groupsAllowRaycasts;
    };
    // Every element of every root canvas on active objects, first drawn
    // first, laid out in one pass from the canvases down.
    std::vector<LaidOutElement> Layout() const;
    // The same into lists the caller keeps (emptied first), for every frame's use.
    void LayoutInto(std::vector<LaidOutElement>& out, std::vector<Canvas*>& roots) const;
    std::vector<RectTransform*> ElementsInDrawOrder() const;
    // The enabled graphics in draw order with their screen rectangles and colours.
    std::vector<UIDrawItem> DrawList() const;
    // The same into a list the caller keeps (emptied first), so a frame's drawing makes no new list.
    void DrawListInto(std::vector<UIDrawItem>& items) const;
    // The control a press at this screen point would go to, or null.
    Selectable* ControlAt(Vec2 screenPoint) const;

    // --- pointers (fed from the InputSource; a front end may call them itself) ---
    void PointerDown(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void PointerCancel(int pointerId);
    // Read the mouse and touches of the InputSource each frame (default on).
    bool readsInputSource = true;

    Selectable* hoveredControl() const;
    Selectable* lastClicked() const;
    uint64_t clickCount() const { return clicks_; }

    // Compares every element's size with the last frame's and tells the
    // components of those that changed. Runs each frame; callable at once.
    void CheckRectSizes();

private:
    struct Pointer {
        int id;
        Ref<Selectable> pressed;
        Vec2 pressPosition;
        Vec2 lastPosition;
        std::optional<unsigned> pressEpoch;  // set once the control's press actions ran
    };
    struct TrackedRect {
        Ref<RectTransform> rect;
        Vec2 pixelSize{0, 0};
        bool known = false;
    };
    struct TrackedCanvas {
        Ref<Canvas> canvas;
        Vec2 pixelSize{0, 0};
        bool known = false;
    };
    Pointer* FindPointer(int id);
    void ReadInputSource();
    void UpdateHover(bool hasMouse, Vec2 mouse);
    void EndPointer(int pointerId, Vec2 position, bool mayClick);

    std::vector<Pointer> pointers_;
    Ref<Selectable> hovered_;
    Ref<Selectable> lastClicked_;
    uint64_t clicks_ = 0;
    std::vector<TrackedCanvas> canvases_;
    std::vector<TrackedRect> rects_;
    std::vector<LaidOutElement> layoutScratch_;
    std::vector<Canvas*> rootScratch_;
    std::vector<GameObject*> changedScratch_;
    mutable std::vector<LaidOutElement> drawLayoutScratch_;  // DrawListInto's, apart from the size check's
    mutable std::vector<Canvas*> drawRootScratch_;
    mutable std::vector<LaidOutElement> hitLayoutScratch_;  // ControlAt's
    mutable std::vector<Canvas*> hitRootScratch_;
};

}  // namespace sortie
