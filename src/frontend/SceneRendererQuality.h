#pragma once
// How much the scene renderer spends on the look. Low keeps a phone (or a
// software renderer on two cores) near 60 frames a second: no shadows, plain
// texture filtering, light worked out at the corners of the triangles, and
// the world drawn at half size each way under a full-size UI. High draws a large, finely filtered shadow map
// over a longer reach.
#include <optional>
#include <string_view>

namespace sortie::frontend {

// In the order of sortie::GraphicsQuality (the player's choice), which converts to it one to one.
enum class RenderQuality { Low, Medium, High };

struct QualitySettings {
    int shadowMapSize = 0;       // pixels across the sun's depth map (0: no shadows)
    int shadowTaps = 0;          // filtered lookups of it per pixel (1 or 4)
    float shadowReach = 0;       // metres across the shadowed area around the camera
    bool trilinear = false;      // blend between texture sizes as well as within one
    bool specular = false;       // highlights on smooth materials
    bool skySun = false;         // the sun's disc and glow in the sky
    bool vertexLight = false;    // lit per vertex and fogged by depth, instead of per pixel
    float renderScale = 1;       // the world drawn this much smaller each way and stretched (the UI is not)
};

inline QualitySettings SettingsFor(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low: return {0, 0, 0, false, false, false, true, 0.5f};
        case RenderQuality::Medium: return {1024, 1, 60, false, true, true, false, 1};
        case RenderQuality::High: return {2048, 4, 90, true, true, true, false, 1};
    }
    return {};
}

// "low", "medium" or "high".
inline std::optional<RenderQuality> ParseQuality(std::string_view s) {
    if (s == "low") return RenderQuality::Low;
    if (s == "medium") return RenderQuality::Medium;
    if (s == "high") return RenderQuality::High;
    return std::nullopt;
}

inline const char* QualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    return "?";
}

}  // namespace sortie::frontend
