#include "platform/ui/RectTransform.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIChanges.h"
#include "platform/ui/UIEvents.h"

namespace sortie {

SORTIE_REGISTER(RectTransform) {
    t.field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
}

namespace {
using Placement = RectTransform::Placement;

Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

// Elements on no canvas are laid out on the screen itself, in pixels (a
// manager that only wants to hear about screen rotation).
Placement ScreenPlacement() {
    const Vec2 size = ScreenSize();
    return {Vec2(0), Vec2(1), UIRect(0, 0, size.x, size.y)};
}

// The placement a child of `object` is laid out in. Objects without a
// RectTransform in between pass their parent's placement through.
Placement PlacementForChildrenOf(const GameObject* object) {
    for (; object; object = object->transform().parent() ? &object->transform().parent()->gameObject() : nullptr) {
        if (const RectTransform* rt = object->Find<RectTransform>()) return rt->ComputePlacement();
        if (const Canvas* c = object->Find<Canvas>(); c && c->isRootCanvas()) return RectTransform::CanvasPlacement(*c, Vec2(0.5f));
    }
    return ScreenPlacement();
}
}  // namespace

// A root canvas spans the canvas from (0, 0) to its size, whatever its own
// anchors say; its pivot only says where its local origin is.
RectTransform::Placement RectTransform::CanvasPlacement(const Canvas& canvas, Vec2 pivot) {
    const Vec2 size = canvas.size();
    return {size * pivot, Vec2(1), UIRect(-size.x * pivot.x, -size.y * pivot.y, size.x, size.y)};
}

RectTransform::Placement RectTransform::ComputePlacement() const {
    if (const Canvas* c = gameObject().Find<Canvas>(); c && c->isRootCanvas()) return CanvasPlacement(*c, pivot_);
    const Transform* parent = transform().parent();
    return PlaceIn(PlacementForChildrenOf(parent ? &parent->gameObject() : nullptr));
}

RectTransform::Placement RectTransform::PlaceIn(const Placement& p) const {
    const Vec2 boxMin = p.local.min() + anchorMin_ * p.local.size();
    const Vec2 boxMax = p.local.min() + anchorMax_ * p.local.size();
    const Vec2 size = (boxMax - boxMin) + sizeDelta_;
    const Vec2 pivotInParent = boxMin + (boxMax - boxMin) * pivot_ + anchoredPosition_;
    const Vec3 s = transform().localScale();

    Placement out;
    out.local = UIRect(-size.x * pivot_.x, -size.y * pivot_.y, size.x, size.y);
    out.origin = p.origin + p.scale * pivotInParent;
    out.scale = p.scale * Vec2(s.x, s.y);
    return out;
}

UIRect RectTransform::rect() const { return ComputePlacement().local; }

UIRect RectTransform::CanvasRect() const { return CanvasRectOf(ComputePlacement()); }

UIRect RectTransform::CanvasRectOf(const Placement& p) {
    const Vec2 a = p.origin + p.scale * p.local.min();
    const Vec2 b = p.origin + p.scale * p.local.max();
    return UIRect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

UIRect RectTransform::ScreenRect() const {
    const Canvas* c = canvas();
    const float k = c ? c->scaleFactor() : 1.0f;
    const UIRect r = CanvasRect();
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().Find<Canvas>()) found = c;
    return found;
}

RectTransform* RectTransform::parentRect() const {
    const Transform* parent = transform().parent();
    return parent ? parent->gameObject().Find<RectTransform>() : nullptr;
}

void RectTransform::StretchToParent() {
    SetAnchors(Vec2(0), Vec2(1));
    SetSizeDelta(Vec2(0));
    SetAnchoredPosition(Vec2(0));
}

void RectTransform::SetAnchorMin(Vec2 v) { UIChanges::SetLayout(*this, anchorMin_, v); }
void RectTransform::SetAnchorMax(Vec2 v) { UIChanges::SetLayout(*this, anchorMax_, v); }
void RectTransform::SetPivot(Vec2 v) { UIChanges::SetLayout(*this, pivot_, v); }
void RectTransform::SetAnchoredPosition(Vec2 v) { UIChanges::SetLayout(*this, anchoredPosition_, v); }
void RectTransform::SetSizeDelta(Vec2 v) { UIChanges::SetLayout(*this, sizeDelta_, v); }

void RectTransform::OnCreated() {
    // The layout reads the local scale (tweens pop elements in with it) and
    // the activation, also of a switched-off element.
    transform().Watch();
    Engine::Current().Service<UIEvents>().Track(this);
}

// Shown or hidden (its own object or one above): the layout changes. Also
// runs when the element is destroyed.
void RectTransform::OnEnabled() { UIChanges::LayoutChanged(); }
void RectTransform::OnDisabled() { UIChanges::LayoutChanged(); }
// (A switched-off element is still laid out, and is destroyed without being disabled again.)
void RectTransform::OnDestroyed() { UIChanges::LayoutChanged(); }

}  // namespace sortie
