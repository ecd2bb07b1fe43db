/*
 * Turns mouse and touch input into calls on controls, and keeps one laid-out list of elements that
 * hit tests, the draw list and the size check share. FrameUpdate reads input first and compares
 * sizes after, so a resize made by a click handler is noticed in the same frame. The kept lists
 * are remade on demand: CurrentLayout compares a key of change counts, CurrentDrawList also
 * compares the paint count, and a new layout discards the draw list made from the old one.
 * Handlers called from here may destroy controls or end pointers, so state is looked up again
 * after such calls.
 */
#include "platform/ui/UIEvents.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIChanges.h"

namespace sortie {

namespace {
// Touch pads yield fingers that land on a control (the fire button over the
// look pad).
bool PointerTakenByUI(Vec2 point) {
    // ControlAt gives null for a plain panel too, so a panel does not take the finger from a pad;
    // nor does anything when there is no engine or no UIEvents.
    Engine* e = Engine::CurrentOrNull();
    UIEvents* ui = e ? e->FindService<UIEvents>() : nullptr;
    return ui && ui->ControlAt(point);
}

// Disabled controls are skipped, so their graphics act as plain panels or belong to an enabled
// control further up.
Selectable* EnabledSelectableOn(const GameObject& o) {
    return o.FindWhere<Selectable>([](const Selectable& s) { return s.enabled(); });
}

// The control an element belongs to: its own, or the nearest above it (the
// label and icon of a button are part of the button).
Selectable* OwningSelectable(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (Selectable* s = EnabledSelectableOn(t->gameObject())) return s;
    return nullptr;
}

// An enabled control takes hits even without a graphic; any other object needs an enabled graphic
// with raycastTarget set.
bool IsHitTarget(const GameObject& o) {
    if (EnabledSelectableOn(o)) return true;
    const Graphic* g = o.Find<Graphic>();
    return g && g->enabled() && g->raycastTarget;
}

// What the canvas groups from the root down to an element add up to. It is passed down by value,
// so one branch's groups do not affect its siblings.
struct GroupState {
    bool interaction = true;
    bool raycasts = true;
    float alpha = 1;
};

// Two passes, so that a group ignoring its parents drops only what came from above, whatever the
// order of the groups on this object. With 0.5 from above and such a group at alpha 0.8, the
// result is 0.8, not 0.4.
GroupState ApplyGroups(const GameObject& o, GroupState above) {
    o.ForEach<CanvasGroup>([&](const CanvasGroup& g) {
        if (g.enabled() && g.ignoreParentGroups()) above = {};
    });
    o.ForEach<CanvasGroup>([&](const CanvasGroup& g) {
        if (!g.enabled()) return;
        above.interaction = above.interaction && g.interactable();
        above.raycasts = above.raycasts && g.blocksRaycasts();
        above.alpha *= math::Clamp01(g.alpha());
    });
    return above;
}

// Lays out `o` and its active descendants in draw order. Objects without a
// RectTransform pass their parent's placement through, as RectTransform does.
void LayOut(const GameObject& o, const RectTransform::Placement& parent, float scale, GroupState groups, bool isRoot,
            std::vector<UIEvents::LaidOutElement>& out) {
    // Ends the whole branch: the children of an inactive object are not visited either.
    if (!o.activeInHierarchy()) return;
    groups = ApplyGroups(o, groups);
    RectTransform::Placement here = parent;
    if (RectTransform* rt = o.Find<RectTransform>()) {
        // The root's rectangle comes from the canvas itself, with its own pivot, instead of being
        // placed in a parent. isRoot is passed only for objects that carry a Canvas, which the
        // dereference relies on.
        if (!isRoot) here = rt->PlaceIn(parent);
        else here = RectTransform::CanvasPlacement(*o.Find<Canvas>(), rt->pivot());
        const UIRect r = RectTransform::CanvasRectOf(here);
        // Canvas units become pixels here: at scale 2 a rectangle at (10, 5) sized 100 by 40
        // becomes (20, 10) sized 200 by 80. The element goes in before its children, so they draw
        // over it and ControlAt, walking backwards, meets them first.
        out.push_back({rt, UIRect(r.x * scale, r.y * scale, r.width * scale, r.height * scale),
                       here.local.size() * scale, groups.interaction, groups.raycasts, groups.alpha, scale});
    }
    for (const Transform* child : o.transform().children()) LayOut(child->gameObject(), here, scale, groups, false, out);
}

// Calls OnRectSizeChanged on the object's enabled components.
void NotifySizeChanged(GameObject& o) {
    // The list is copied into Refs first because a handler may add or remove components; each one
    // is tested again just before its call.
    std::vector<Ref<Component>> targets;
    for (const auto& c : o.Components()) targets.emplace_back(c.get());
    for (const Ref<Component>& c : targets)
        if (Component* comp = c.get(); comp && !comp->IsDestroyRequested() && comp->IsLive())
            comp->OnRectSizeChanged();
}

float ScaleOf(const RectTransform& rt) {
    const Canvas* c = rt.canvas();
    return c ? c->scaleFactor() : 1.0f;
}
}  // namespace

// The test is a plain function without an instance, so it finds the current engine's UIEvents each
// time it is asked.
UIEvents::UIEvents() { TouchControls::SetPointerTakenTest(&PointerTakenByUI); }

// New entries start with known false, so the first size check records their size without reporting
// a change. Entries of destroyed objects stay until CheckRectSizes drops them.
void UIEvents::Track(Canvas* canvas) { canvases_.push_back({canvas}); }
void UIEvents::Track(RectTransform* rect) { rects_.push_back({rect}); }

// ------------------------------------------------------------------ order and hits

std::vector<UIEvents::LaidOutElement> UIEvents::Layout() const {
    std::vector<LaidOutElement> out;
    std::vector<Canvas*> roots;
    LayoutInto(out, roots);
    return out;
}

void UIEvents::LayoutInto(std::vector<LaidOutElement>& out, std::vector<Canvas*>& roots) const {
    out.clear();
    roots.clear();
    // Nested canvases are left out because LayOut reaches them through their root; listing them
    // here would lay their elements out twice.
    for (const TrackedCanvas& t : canvases_)
        if (Canvas* c = t.canvas.get(); c && c->IsLive() && c->isRootCanvas()) roots.push_back(c);
    // Serials are unique, so the order is total and a plain sort (which needs no buffer) serves.
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->creationSerial() < b->creationSerial();
    });
    for (Canvas* c : roots) {
        // Children of a canvas object without a RectTransform are placed in this one; otherwise
        // LayOut replaces it using the element's own pivot.
        const RectTransform::Placement canvasPlacement = RectTransform::CanvasPlacement(*c, Vec2(0.5f));
        // Groups above a root canvas fade it too (hits have never looked there).
        GroupState above;
        if (const Transform* up = c->transform().parent()) above.alpha = CanvasGroup::AlphaOf(up->gameObject());
        LayOut(c->gameObject(), canvasPlacement, c->scaleFactor(), above, true, out);
    }
}

std::vector<RectTransform*> UIEvents::ElementsInDrawOrder() const {
    std::vector<RectTransform*> out;
    for (const LaidOutElement& e : CurrentLayout()) out.push_back(e.rect);
    return out;
}

// ------------------------------------------------------------------ the kept layout

UIEvents::LayoutKey UIEvents::CurrentLayoutKey() {
    // The values must stay in the order of LayoutKey's fields, since nothing but position ties
    // them together. Keys are compared for equality only.
    return {UIChanges::LayoutCount(), Transform::HierarchyEpoch(), Transform::SiblingOrderEpoch(),
            Transform::WatchedChanges(), Component::RemovalRequests(), Screen::width(), Screen::height()};
}

const std::vector<UIEvents::LaidOutElement>& UIEvents::CurrentLayout() const {
    // The key is read before laying out, so a change counted during the pass makes the next call
    // lay out again instead of being missed.
    const LayoutKey now = CurrentLayoutKey();
    if (haveLayout_ && now == laidOutAt_) return layout_;
    LayoutInto(layout_, roots_);
    laidOutAt_ = now;
    haveLayout_ = true;
    haveDrawList_ = false;  // its rectangles and pointers came from the old layout
    ++layouts_;
    return layout_;
}

const std::vector<UIDrawItem>& UIEvents::CurrentDrawList() const {
    // The layout must be asked for before haveDrawList_ is tested: a new layout clears that flag,
    // and testing it first could return items whose pointers belong to the old layout.
    const std::vector<LaidOutElement>& layout = CurrentLayout();
    const uint64_t paint = UIChanges::PaintCount();
    if (haveDrawList_ && paint == paintedAt_) return drawList_;
    BuildDrawList(layout, drawList_);
    paintedAt_ = paint;
    haveDrawList_ = true;
    ++drawListBuilds_;
    return drawList_;
}

std::vector<UIDrawItem> UIEvents::DrawList() const { return CurrentDrawList(); }

void UIEvents::DrawListInto(std::vector<UIDrawItem>& items) const { items = CurrentDrawList(); }

void UIEvents::DrawListFromScratchInto(std::vector<UIDrawItem>& items) const {
    // Separate buffers keep the kept layout, its key and its counters untouched, so the result can
    // be compared with the kept draw list.
    LayoutInto(scratchLayout_, scratchRoots_);
    BuildDrawList(scratchLayout_, items);
}

void UIEvents::BuildDrawList(const std::vector<LaidOutElement>& layout, std::vector<UIDrawItem>& items) const {
    items.clear();
    static const TypeInfo* const image = StaticTypeOf<Image>();
    static const TypeInfo* const text = StaticTypeOf<Text>();
    for (const LaidOutElement& e : layout)
        e.rect->gameObject().ForEach<Graphic>([&](Graphic& g) {
            if (!g.enabled()) return;
            // The groups' alpha came down with the layout: DrawColor without its walk up.
            Color c = g.TintedColor();
            // A graphic with alpha 0.8 under groups that multiply to 0.5 is drawn at 0.4.
            c.a *= e.groupsAlpha;
            const TypeInfo* type = g.Type();
            const UIDrawItem::Kind kind = type->Is(image)  ? UIDrawItem::Kind::Image
                                          : type->Is(text) ? UIDrawItem::Kind::Text
                                                           : UIDrawItem::Kind::Plain;
            items.push_back({&g, e.screenRect, c, kind, e.rect, e.canvasScale});
        });
}

Selectable* UIEvents::ControlAt(Vec2 point) const {
    // The kept layout: the touch controls ask for every new finger, the hover for every frame.
    const std::vector<LaidOutElement>& order = CurrentLayout();
    // Later elements are drawn on top, so the search runs from the end of the list.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (!it->screenRect.Contains(point)) continue;
        // Hidden and locked screens let touches through to what is beneath.
        if (!it->groupsAllowRaycasts || !it->groupsAllowInteraction) continue;
        const GameObject& o = it->rect->gameObject();
        if (!IsHitTarget(o)) continue;
        // The element hit may be a label inside a button, so the control can be found through a
        // child even where the point lies outside the control's own rectangle.
        if (Selectable* s = OwningSelectable(o)) {
            if (s->IsInteractable()) return s;
            continue;  // a dimmed control is passed over
        }
        return nullptr;  // a panel: the press stops here
    }
    return nullptr;
}

// ------------------------------------------------------------------ pointers

UIEvents::Pointer* UIEvents::FindPointer(int id) {
    // The result points into pointers_ and is invalid once an entry is added or erased, so it must
    // not be kept across a call to a handler.
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void UIEvents::PointerDown(int id, Vec2 position) {
    if (FindPointer(id)) PointerCancel(id);  // a lost release: start afresh
    Selectable* target = ControlAt(position);
    // The pointer is recorded even when it hit nothing. Its target is fixed here, so a finger that
    // lands on empty space and slides onto a button does not click it.
    pointers_.push_back({id, target, position, position, std::nullopt});
    if (!target) return;
    // Presses are counted, not flagged: with two fingers on one control the count is 2, and
    // lifting one leaves it pressed at 1.
    target->SetPresses(target->presses_ + 1);
    Ref<Selectable> pressed(target);
    target->OnPointerDown({id, position, position, Vec2(0)});
    // OnPointerDown may have destroyed the control or ended this pointer. The press actions are
    // then skipped, and with pressEpoch empty EndPointer runs no release actions.
    if (Selectable* s = pressed.get(); s && s->IsLive())
        if (Pointer* p = FindPointer(id)) p->pressEpoch = s->RunPressActions();
}

void UIEvents::PointerMove(int id, Vec2 position) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    // The movement is taken before lastPosition is overwritten: from (100, 50) to (110, 45) it is
    // (10, -5). Drags go to the control pressed at the start, even once the pointer has left its
    // rectangle.
    const PointerEvent e{id, position, p->pressPosition, position - p->lastPosition};
    p->lastPosition = position;
    if (Selectable* s = p->pressed.get(); s && s->IsInteractable()) s->OnPointerDrag(e);
}

void UIEvents::EndPointer(int id, Vec2 position, bool mayClick) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, so handlers find the pointer already gone and may
    // begin a new press with the same id.
    const Pointer p = *it;
    pointers_.erase(it);
    Selectable* s = p.pressed.get();
    if (!s) return;
    const PointerEvent e{id, position, p.pressPosition, position - p.lastPosition};
    s->SetPresses(std::max(0, s->presses_ - 1));
    s->OnPointerUp(e);
    // Release actions pair with press actions: they run only if those ran, with the epoch they
    // returned, and only if the control outlived OnPointerUp. A cancelled press gets them too.
    if (p.pressed.get() == s && p.pressEpoch) s->RunReleaseActions(*p.pressEpoch);
    // The handlers above may have switched the control off.
    if (!mayClick || p.pressed.get() != s || !s->IsInteractable() || ControlAt(position) != s) return;
    // Recorded before the click handler runs, so the click counts even when the handler destroys
    // the control.
    lastClicked_ = s;
    ++clicks_;
    s->OnPointerClick(e);
}

void UIEvents::PointerUp(int id, Vec2 position) { EndPointer(id, position, true); }

// Ends the press at the last known position: the control gets its up event and release actions,
// but no click.
void UIEvents::PointerCancel(int id) {
    Pointer* p = FindPointer(id);
    if (p) EndPointer(id, p->lastPosition, false);
}

Selectable* UIEvents::hoveredControl() const { return hovered_.get(); }
Selectable* UIEvents::lastClicked() const { return lastClicked_.get(); }

void UIEvents::UpdateHover(bool hasMouse, Vec2 mouse) {
    Selectable* now = hasMouse ? ControlAt(mouse) : nullptr;
    // A hovered control that has been destroyed reads as null here, so it is not told that the
    // hover ended.
    Selectable* before = hovered_.get();
    if (now == before) return;
    if (before) before->SetHovered(false);
    if (now) now->SetHovered(true);
    hovered_ = now;
}

void UIEvents::ReadInputSource() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return;
    InputSource& src = engine->Service<InputSystem>().source();
    const Vec2 mouse = src.mousePosition();
    // The mouse is pointer -1. The release is tested separately from the press, so a press and
    // release within one frame still make a full click.
    if (src.KeyDown("mouse 0")) PointerDown(-1, mouse);
    else if (src.Key("mouse 0") && src.mouseDelta() != Vec2(0)) PointerMove(-1, mouse);
    if (src.KeyUp("mouse 0")) PointerUp(-1, mouse);

    const std::vector<Touch> touches = src.touches();  // handlers may read input too
    for (const Touch& t : touches) {
        switch (t.phase) {
            case TouchPhase::Began:
                // The press goes where the finger first landed, and any travel since then follows
                // as a drag, so a quick swipe still grabs the control it began on.
                PointerDown(t.id, t.startPosition);
                if (t.position != t.startPosition) PointerMove(t.id, t.position);
                break;
            case TouchPhase::Moved: PointerMove(t.id, t.position); break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: PointerUp(t.id, t.position); break;
            case TouchPhase::Canceled: PointerCancel(t.id); break;
        }
    }
    // Hover comes last, so it reflects what this frame's handlers changed. While any touch is
    // listed, nothing is hovered.
    UpdateHover(src.hasMouse() && touches.empty(), mouse);
}

void UIEvents::FrameUpdate(double) {
    // With this off, a front end feeds the pointers itself, and sizes are still checked.
    if (readsInputSource) ReadInputSource();
    CheckRectSizes();
}

// ------------------------------------------------------------------ size changes

void UIEvents::CheckRectSizes() {
    // Sizes change only with the layout: a frame after no change checks nothing.
    if (const LayoutKey now = CurrentLayoutKey(); sizesChecked_ && now == sizesCheckedAt_) return;
    // Dead entries go first because the loops below use the pointers without testing them.
    std::erase_if(rects_, [](const TrackedRect& t) { return !t.rect; });
    std::erase_if(canvases_, [](const TrackedCanvas& t) { return !t.canvas; });
    const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // Elements on canvases come from the kept layout; the few others (on no
    // canvas) are placed one by one. Sorted by element for the look-ups
    // below (each element is laid out once). The buffers are kept between
    // frames.
    bySizeScratch_ = CurrentLayout();
    // Must follow CurrentLayout, which may just have updated laidOutAt_. It is also set before
    // anyone is notified, so a change counted in a handler leads to another check next time.
    sizesCheckedAt_ = laidOutAt_;
    sizesChecked_ = true;
    std::vector<LaidOutElement>& bySize = bySizeScratch_;
    // std::less gives pointers a total order, which the plain operator does not promise; the
    // look-up below must use the same order.
    std::sort(bySize.begin(), bySize.end(),
              [](const LaidOutElement& a, const LaidOutElement& b) { return std::less<>{}(a.rect, b.rect); });
    std::vector<GameObject*>& changed = changedScratch_;
    changed.clear();
    for (TrackedRect& t : rects_) {
        RectTransform* rt = t.rect.get();
        // An inactive element keeps its last recorded size, so when it comes back it is compared
        // with the size it had before.
        if (!rt->gameObject().activeInHierarchy()) continue;
        auto found = std::lower_bound(bySize.begin(), bySize.end(), rt,
                                      [](const LaidOutElement& e, const RectTransform* r) { return std::less<>{}(e.rect, r); });
        const bool laidOut = found != bySize.end() && found->rect == rt;
        // Both ways give pixels: an element of 200 by 60 units at scale 1.5 is 300 by 90.
        const Vec2 px = laidOut ? found->pixelSize : rt->rect().size() * ScaleOf(*rt);
        if (t.known && px != t.pixelSize) changed.push_back(&rt->gameObject());
        t.pixelSize = px;
        t.known = true;
    }
    // A canvas object without a RectTransform of its own spans the screen.
    for (TrackedCanvas& t : canvases_) {
        Canvas* c = t.canvas.get();
        // An object with its own RectTransform is left to the loop above, so it is not reported
        // from here as well.
        if (c->gameObject().Find<RectTransform>() || !c->gameObject().activeInHierarchy()) continue;
        if (t.known && screen != t.pixelSize) changed.push_back(&c->gameObject());
        t.pixelSize = screen;
        t.known = true;
    }
    if (changed.empty()) return;
    // Handlers run only after both loops, since one that creates an element would grow the lists
    // being walked. The Refs let the loop skip objects that an earlier handler destroyed.
    std::vector<Ref<GameObject>> refs(changed.begin(), changed.end());
    for (const Ref<GameObject>& o : refs)
        if (GameObject* obj = o.get()) NotifySizeChanged(*obj);
}

}  // namespace sortie
