#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIEvents.h"

namespace sortie {

SORTIE_REGISTER(Canvas) {
    t.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("constantScaleFactor", &Canvas::constantScaleFactor)
        .field("sortingOrder", &Canvas::sortingOrder);
}

bool Canvas::isRootCanvas() const {
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().Find<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (const Transform* p = transform().parent(); p; p = p->parent())
        if (Canvas* c = p->gameObject().Find<Canvas>()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.0f;
    const float match = math::Clamp01(matchWidthOrHeight);
    const float logW = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::size() const {
    return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

void Canvas::OnCreated() {
    static uint64_t serials = 0;
    serial_ = ++serials;
    Engine::Current().Service<UIEvents>().Track(this);
}

}  // namespace sortie
