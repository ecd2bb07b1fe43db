#pragma once
// A picture or a plain coloured area, optionally filled only in part (the
// rescue bar, the bomb planting progress, the loading bar).
#include <cmath>

#include "platform/core/Asset.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"

namespace sortie {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::ImageType, {sortie::ImageType::Simple, "Simple"}, {sortie::ImageType::Sliced, "Sliced"},
                  {sortie::ImageType::Filled, "Filled"})
SORTIE_ENUM_NAMES(sortie::FillMethod, {sortie::FillMethod::Horizontal, "Horizontal"},
                  {sortie::FillMethod::Vertical, "Vertical"}, {sortie::FillMethod::Radial360, "Radial360"})

namespace sortie {

class Image : public Graphic {
    SORTIE_TYPE(Image)
public:
    AssetRef<Sprite> sprite;  // none: a plain rectangle of `color`
    // Not "type": in content files that key names the component.
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 from
    // the bottom, 1 from the top. Radial: 0 starts at the bottom, 1 left,
    // 2 top, 3 right.
    int fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;  // 0 ... 1; only Filled images use it
    bool preserveAspect = false;
    // Sliced: false draws only the border pieces (a frame), not the middle.
    bool fillCenter = true;

    void SetFillAmount(float amount) { fillAmount = std::isfinite(amount) ? math::Clamp01(amount) : 0.0f; }
    float fill() const { return std::isfinite(fillAmount) ? math::Clamp01(fillAmount) : 0.0f; }
    // The part of the screen rectangle a horizontal or vertical fill covers
    // (the whole rectangle for other types and for radial fills).
    UIRect FilledScreenRect() const;
    // Sizes the element to its sprite's own size.
    void SetNativeSize();
};

}  // namespace sortie
