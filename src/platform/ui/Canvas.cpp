/*
 * Turns screen pixels into canvas units and reports changes that affect the layout. Scale and size
 * come from the outermost canvas, found by walking up the parents, so nested canvases share one
 * unit. The setters hand their field to UIChanges, while enabling, disabling and destroying a
 * canvas ask for a new layout directly.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIChanges.h"
#include "platform/ui/UIEvents.h"

namespace sortie {

SORTIE_REGISTER(Canvas) {
    t.field("scaleMode", &Canvas::scaleMode_)
        .field("referenceResolution", &Canvas::referenceResolution_)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight_)
        .field("constantScaleFactor", &Canvas::constantScaleFactor_)
        .field("sortingOrder", &Canvas::sortingOrder_);
}

void Canvas::SetScaleMode(CanvasScaleMode mode) { UIChanges::SetLayout(*this, scaleMode_, mode); }
void Canvas::SetReferenceResolution(Vec2 size) { UIChanges::SetLayout(*this, referenceResolution_, size); }
void Canvas::SetMatchWidthOrHeight(float match) { UIChanges::SetLayout(*this, matchWidthOrHeight_, match); }
void Canvas::SetConstantScaleFactor(float factor) { UIChanges::SetLayout(*this, constantScaleFactor_, factor); }
void Canvas::SetSortingOrder(int order) { UIChanges::SetLayout(*this, sortingOrder_, order); }

bool Canvas::isRootCanvas() const {
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().Find<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // The walk does not stop at the first canvas found: each one higher up replaces the last,
    // which leaves the outermost.
    Canvas* root = const_cast<Canvas*>(this);
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (Canvas* c = p->gameObject().Find<Canvas>()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // This recurses once at most, because a root canvas finds itself as its root.
    if (root != this) return root->scaleFactor();
    if (scaleMode_ == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor_ > 0 ? constantScaleFactor_ : 1.0f;
    // Written as a negated test so that NaN is refused along with zero and negative sizes, before
    // the division and the logarithm.
    if (!(referenceResolution_.x > 0) || !(referenceResolution_.y > 0)) return 1.0f;
    const float match = math::Clamp01(matchWidthOrHeight_);
    const float logW = std::log2(static_cast<float>(Screen::width()) / referenceResolution_.x);
    const float logH = std::log2(static_cast<float>(Screen::height()) / referenceResolution_.y);
    // Blending the logarithms makes doubling and halving cancel out. For a 1280 by 720 reference
    // and match 0.5, a 2560 by 360 screen gives 1 and -1, so the scale is 2 to the power 0, which
    // is 1.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

void Canvas::OnCreated() {
    static uint64_t serials = 0;
    // Counting starts at 1, so 0 marks a canvas that has not been created yet.
    serial_ = ++serials;
    transform().Watch();  // a canvas shown or hidden, also when switched off
    Engine::Current().Service<UIEvents>().Track(this);
}

// A canvas shown or hidden changes the list of root canvases and their order.
void Canvas::OnEnabled() { UIChanges::LayoutChanged(); }
void Canvas::OnDisabled() { UIChanges::LayoutChanged(); }
void Canvas::OnDestroyed() { UIChanges::LayoutChanged(); }

}  // namespace sortie
