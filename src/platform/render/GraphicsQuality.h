#pragma once
// How much the window spends on the look (shadows, texture filtering,
// highlights), as the player chose it: low, medium or high. The window sets
// it at launch (the stored choice, or --quality) and follows a change made
// in the settings menu from its next frame.
#include <optional>
#include <string_view>

namespace sortie {

enum class GraphicsQuality { Low, Medium, High };

// "low", "medium" or "high"; nothing for any other text.
std::optional<GraphicsQuality> ParseGraphicsQuality(std::string_view text);
const char* GraphicsQualityName(GraphicsQuality quality);

class GraphicsQualitySetting {
public:
    static GraphicsQuality Current();
    static void Set(GraphicsQuality quality);
};

}  // namespace sortie
