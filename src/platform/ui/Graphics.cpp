/*
 * Works out the colour a graphic is drawn with and the screen area a partly filled image covers. A
 * colour starts as the graphic's own, is multiplied by the tint of the control that targets it,
 * and then takes the alpha of the canvas groups above. Tints and group alphas are looked up on
 * each call and not stored, so color_ keeps the authored value. Colour changes and switching on or
 * off are reported to UIChanges as paint changes.
 */
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIChanges.h"

namespace sortie {

SORTIE_REGISTER(Graphic) { t.field("color", &Graphic::color_).field("raycastTarget", &Graphic::raycastTarget); }

SORTIE_REGISTER(Text) {
    t.base<Graphic>()
        .field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .method("SetText", &Text::SetText);
}

SORTIE_REGISTER(Image) {
    t.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::imageType)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("fillAmount", &Image::fillAmount)
        .field("preserveAspect", &Image::preserveAspect)
        .field("fillCenter", &Image::fillCenter);
}

RectTransform* Graphic::rectTransform() const { return gameObject().Find<RectTransform>(); }

float Graphic::EffectiveAlpha() const { return color_.a * CanvasGroup::AlphaOf(gameObject()); }

void Graphic::SetColor(Color c) { UIChanges::SetPaint(*this, color_, c); }
void Graphic::OnEnabled() { UIChanges::PaintChanged(); }
void Graphic::OnDisabled() { UIChanges::PaintChanged(); }

namespace {
// The control that tints this graphic: one on the same object or above it
// whose target graphic it is (a button usually targets its own image).
const Selectable* ControlTargeting(const Graphic& graphic) {
    // Asked for every drawn graphic each frame: no list is made on the way up.
    for (const Transform* t = &graphic.transform(); t; t = t->parent())
        if (const Selectable* s = t->gameObject().FindWhere<Selectable>(
                [&](const Selectable& c) { return c.TargetGraphic() == &graphic; }))
            return s;
    // No control targets the graphic, so TintedColor returns its colour untouched.
    return nullptr;
}
}  // namespace

Color Graphic::TintedColor() const {
    Color c = color_;
    // The search goes upward from the graphic's own object, so the nearest control that targets it
    // wins and tints do not pile up.
    if (const Selectable* s = ControlTargeting(*this)) {
        const Color tint = s->CurrentTint();
        // Channels multiply, so a white tint changes nothing and a tint of 0.5 turns 0.8 into 0.4.
        c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    }
    return c;
}

Color Graphic::DrawColor() const {
    Color c = TintedColor();
    c.a *= CanvasGroup::AlphaOf(gameObject());
    return c;
}

UIRect Image::FilledScreenRect() const {
    const RectTransform* rt = rectTransform();
    // Without a RectTransform there is no area, and the caller gets a default rect.
    if (!rt) return {};
    UIRect r = rt->ScreenRect();
    // A radial fill cannot be expressed as a smaller rectangle, so it returns the full one, as do
    // images that are not of the filled type.
    if (imageType != ImageType::Filled || fillMethod == FillMethod::Radial360) return r;
    const float f = fill();
    if (fillMethod == FillMethod::Horizontal) {
        const float w = r.width * f;
        // Origin 1 keeps the far edge in place: at a fill of 0.25, a width of 200 shrinks to 50
        // and x moves by 150. Other origins leave x alone and shrink toward it.
        if (fillOrigin == 1) r.x += r.width - w;
        r.width = w;
    } else {
        const float h = r.height * f;
        // The same for height, with y as the edge kept by other origins.
        if (fillOrigin == 1) r.y += r.height - h;
        r.height = h;
    }
    return r;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    const Vec2 size = sprite->nativeSize();
    // A sprite that names neither a size nor a rect reports zero, and the element then keeps its
    // current size and does not collapse.
    if (size.x > 0 && size.y > 0) rt->SetSizeDelta(size);
}

}  // namespace sortie
