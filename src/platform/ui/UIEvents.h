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
//
// The layout and the draw list are kept between frames and made again only
// when something they depend on changed (UIChanges counts the components'
// changes; the hierarchy, sibling order, the local scale and activation of
// elements and canvases, removals and the screen size are compared too). A steady frame lays nothing out, builds
// no draw list and asks the heap for nothing.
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
    // What the graphic is, so a front end draws it without asking its type.
    enum class Kind : uint8_t { Plain, Image, Text };
    Graphic* graphic = nullptr;  // valid until the frame's objects change
    UIRect screenRect;
    Color color;                 // tint and canvas-group alpha applied
    Kind kind = Kind::Plain;
    const RectTransform* rect = nullptr;  // the element's, for its pivot
    float canvasScale = 1;                // its root canvas's scale factor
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
        float groupsAlpha = 1;  // the alpha of every canvas group above, as CanvasGroup::AlphaOf gives it
        float canvasScale = 1;
    };
    // Every element of every root canvas on active objects, first drawn
    // first: the layout kept between frames, made again only after a change.
    const std::vector<LaidOutElement>& CurrentLayout() const;
    // The same laid out afresh from the canvases down, in one pass, into
    // lists the caller keeps (emptied first); the kept layout is not touched.
    void LayoutInto(std::vector<LaidOutElement>& out, std::vector<Canvas*>& roots) const;
    // A fresh layout in a new list.
    std::vector<LaidOutElement> Layout() const;
    std::vector<RectTransform*> ElementsInDrawOrder() const;
    // The enabled graphics in draw order with their screen rectangles and
    // colours: the list kept between frames, built again only after a change.
    const std::vector<UIDrawItem>& CurrentDrawList() const;
    // A copy of it.
    std::vector<UIDrawItem> DrawList() const;
    // A copy into a list the caller keeps, so a frame's drawing makes no new list.
    void DrawListInto(std::vector<UIDrawItem>& items) const;
    // The draw list built afresh from a fresh layout, leaving the kept one
    // alone (what the kept one must always equal).
    void DrawListFromScratchInto(std::vector<UIDrawItem>& items) const;
    // How many times the kept layout and draw list were made (for tests and benchmarks).
    uint64_t layoutCount() const { return layouts_; }
    uint64_t drawListBuildCount() const { return drawListBuilds_; }
    // Makes the kept layout and draw list again, and checks the sizes again,
    // in the next use, as after a change (the benchmarks' always-layout frame).
    void Invalidate() {
        haveLayout_ = false;
        sizesChecked_ = false;
    }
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
    // Everything the layout depends on that can change, as counts.
    struct LayoutKey {
        uint64_t changes = 0, hierarchy = 0, siblingOrder = 0, scales = 0, removals = 0;
        int width = 0, height = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    static LayoutKey CurrentLayoutKey();
    void BuildDrawList(const std::vector<LaidOutElement>& layout, std::vector<UIDrawItem>& items) const;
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
    std::vector<LaidOutElement> bySizeScratch_;  // the kept layout sorted by element, for the size check
    std::vector<GameObject*> changedScratch_;
    LayoutKey sizesCheckedAt_;
    bool sizesChecked_ = false;
    // The kept layout and draw list, and what they were made from.
    mutable std::vector<LaidOutElement> layout_;
    mutable std::vector<Canvas*> roots_;
    mutable std::vector<UIDrawItem> drawList_;
    mutable LayoutKey laidOutAt_;
    mutable uint64_t paintedAt_ = 0;
    mutable bool haveLayout_ = false;
    mutable bool haveDrawList_ = false;
    mutable uint64_t layouts_ = 0;
    mutable uint64_t drawListBuilds_ = 0;
    mutable std::vector<LaidOutElement> scratchLayout_;  // DrawListFromScratchInto's
    mutable std::vector<Canvas*> scratchRoots_;
};

}  // namespace sortie
