#pragma once
// Something a UI element draws (a text, an image). It fills its object's
// RectTransform; a raycast target also takes touches there, so a panel's
// background keeps touches from reaching the HUD beneath it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class RectTransform;

class Graphic : public Component {
    SORTIE_TYPE(Graphic)
public:
    Color color() const { return color_; }
    // Tells the UI to rebuild its draw list (only when the colour changes).
    void SetColor(Color c);
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The colour as drawn: the graphic's colour, tinted by a button or other
    // control that targets it, with the alpha of every canvas group above.
    Color DrawColor() const;
    // The colour with the control's tint only (the layout multiplies in the
    // groups' alpha it carries down the tree).
    Color TintedColor() const;
    // The alpha of every canvas group above times the colour's alpha.
    float EffectiveAlpha() const;

    // Shown or hidden: the draw list changes.
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    Color color_ = Color::White();
};

}  // namespace sortie
