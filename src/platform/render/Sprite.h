#pragma once
// A picture for UI images and on-screen marks (content/assets/<path>.json):
//   {"type": "Sprite", "image": "textures/ui/button.png", "rect": [0, 0, 128, 64],
//    "border": [8, 8, 8, 8]}
// or a plain colour with no image: {"type": "Sprite", "color": "#ff0000", "size": [4, 4]}.
// The image is a file under content/ that the front end loads; the model
// only keeps its path and sizes.
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Sprite : public Asset {
    SORTIE_TYPE(Sprite)
public:
    std::string image;             // path under content/, empty for a solid colour
    Color color = Color::White();  // tint of the image, or the fill without one
    // The region of the image in pixels (x, y from the top-left, width, height);
    // a zero width or height means the whole image.
    Vec4 rect{0};
    // Natural size in pixels; zero takes the rect's size.
    Vec2 size{0};
    // Nine-slice borders in pixels (left, bottom, right, top) for panels
    // and buttons that stretch.
    Vec4 border{0};

    std::string Validate() const override;
    bool hasImage() const { return !image.empty(); }
    // The size a UI image shows the sprite at when told to use its own size.
    Vec2 nativeSize() const;
};

}  // namespace sortie
