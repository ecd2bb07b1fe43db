/*
 * Holds the session's graphics quality, High until Set is called, and converts between its values
 * and the lowercase names, which ParseGraphicsQuality matches exactly: "High" gives nullopt.
 */
#include "platform/render/GraphicsQuality.h"

#include "platform/core/SessionStatic.h"

namespace sortie {

namespace {
SessionStatic<GraphicsQuality> chosen{GraphicsQuality::High};
}  // namespace

std::optional<GraphicsQuality> ParseGraphicsQuality(std::string_view s) {
    if (s == "low") return GraphicsQuality::Low;
    if (s == "medium") return GraphicsQuality::Medium;
    if (s == "high") return GraphicsQuality::High;
    return std::nullopt;
}

const char* GraphicsQualityName(GraphicsQuality q) {
    switch (q) {
        case GraphicsQuality::Low: return "low";
        case GraphicsQuality::Medium: return "medium";
        case GraphicsQuality::High: return "high";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "high";
}

GraphicsQuality GraphicsQualitySetting::Current() { return chosen.get(); }

void GraphicsQualitySetting::Set(GraphicsQuality q) { chosen = q; }

}  // namespace sortie
