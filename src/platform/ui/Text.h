#pragma once
// A text label.
#include <string>

#include "platform/core/Asset.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace sortie {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::TextAnchor, {sortie::TextAnchor::UpperLeft, "UpperLeft"},
                  {sortie::TextAnchor::UpperCenter, "UpperCenter"}, {sortie::TextAnchor::UpperRight, "UpperRight"},
                  {sortie::TextAnchor::MiddleLeft, "MiddleLeft"}, {sortie::TextAnchor::MiddleCenter, "MiddleCenter"},
                  {sortie::TextAnchor::MiddleRight, "MiddleRight"}, {sortie::TextAnchor::LowerLeft, "LowerLeft"},
                  {sortie::TextAnchor::LowerCenter, "LowerCenter"}, {sortie::TextAnchor::LowerRight, "LowerRight"})

namespace sortie {

class Text : public Graphic {
    SORTIE_TYPE(Text)
public:
    Text() {
        color_ = Color(0.2f, 0.2f, 0.2f, 1);
        raycastTarget = false;  // labels on a button or over the look pad do not take touches
    }
    std::string text;
    AssetRef<Font> font;  // none: the default font ("fonts/DejaVuSans")
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    // For authored actions ("SetText" with a string argument).
    void SetText(std::string value) { text = std::move(value); }
};

}  // namespace sortie
