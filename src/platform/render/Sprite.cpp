/*
 * Registers the sprite's authored fields, refuses unsafe image paths and negative sizes with a
 * message that names the field, and picks the size a UI image takes from it.
 */
#include "platform/render/Sprite.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(Sprite) {
    t.field("image", &Sprite::image)
        .field("color", &Sprite::color)
        .field("rect", &Sprite::rect)
        .field("size", &Sprite::size)
        .field("border", &Sprite::border);
}

std::string Sprite::Validate() const {
    if (!image.empty() && !ContentLibrary::IsSafeName(image))
        return "/image: \"" + image + "\" is not a path inside the content folder";
    if (rect.x < 0 || rect.y < 0 || rect.z < 0 || rect.w < 0) return "/rect: expected non-negative pixels";
    if (size.x < 0 || size.y < 0) return "/size: expected non-negative pixels";
    if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0) return "/border: expected non-negative pixels";
    return {};
}

Vec2 Sprite::nativeSize() const {
    // Both sides must be set: a size of 64 by 0 falls back to the rect's width and height.
    if (size.x > 0 && size.y > 0) return size;
    return {rect.z, rect.w};
}

}  // namespace sortie
