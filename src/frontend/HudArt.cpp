#include "frontend/HudArt.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "frontend/SpriteAsset.h"
#include "platform/core/Math.h"

namespace sortie::frontend {

namespace {

// A picture as a function of the pixel's position (x right, y down, in
// pixels) giving straight-alpha colour, sampled 4 x 4 times a pixel.
using Shader = std::function<Color(float, float)>;

bool WritePicture(const std::string& path, int w, int h, const Shader& shade) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w * h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const Color c = shade(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                                          static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4);
                    r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
                }
            uint8_t* p = &bytes[static_cast<size_t>(y * w + x) * 4];
            const float k = a > 0 ? 1 / a : 0;  // back to straight alpha
            const float rgba[4] = {r * k, g * k, b * k, a / 16};
            for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255));
        }
    return stbi_write_png(path.c_str(), w, h, 4, bytes.data(), w * 4) != 0;
}

// Distance from a point to a shape, negative inside.
using Distance = std::function<float(float, float)>;

Distance Segment(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0;
        return std::hypot(ax + dx * t - x, ay + dy * t - y) - radius;
    };
}
Distance Disc(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}
Distance Ring(float cx, float cy, float radius, float half) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - half; };
}
Distance Union(std::vector<Distance> parts) {
    return [parts = std::move(parts)](float x, float y) {
        float d = 1e9f;
        for (const Distance& p : parts) d = std::min(d, p(x, y));
        return d;
    };
}

// White inside, a dark rim `rim` pixels wide around it, clear beyond.
Shader Rimmed(Distance shape, float rim) {
    return [shape = std::move(shape), rim](float x, float y) {
        const float d = shape(x, y);
        if (d <= 0) return Color(1, 1, 1, 1);
        if (d <= rim) return Color(0.05f, 0.05f, 0.05f, 0.7f);
        return Color(0, 0, 0, 0);
    };
}

// Four bars round a gap, and a dot: the crosshair off target.
Shader Reticle() {
    return Rimmed(Union({Segment(64, 14, 64, 44, 4), Segment(64, 84, 64, 114, 4), Segment(14, 64, 44, 64, 4),
                         Segment(84, 64, 114, 64, 4), Disc(64, 64, 4.5f)}),
                  3);
}
// On a target the bars close in inside a ring, so it reads without colour too.
Shader ReticleOnTarget() {
    return Rimmed(Union({Ring(64, 64, 40, 3.5f), Segment(64, 10, 64, 36, 4.5f), Segment(64, 92, 64, 118, 4.5f),
                         Segment(10, 64, 36, 64, 4.5f), Segment(92, 64, 118, 64, 4.5f), Disc(64, 64, 5)}),
                  3);
}
// Four strokes on the diagonals, clear of the crosshair's middle.
Shader HitMarker() {
    const float a = 64 - 20, b = 64 - 46, c = 64 + 20, d = 64 + 46;
    return Rimmed(Union({Segment(a, a, b, b, 5), Segment(c, a, d, b, 5), Segment(a, c, b, d, 5), Segment(c, c, d, d, 5)}), 3);
}
Shader HealthCross() { return Rimmed(Union({Segment(64, 24, 64, 104, 15), Segment(24, 64, 104, 64, 15)}), 4); }
// A cartridge standing up: the case and the bullet's nose.
Shader Cartridge() {
    return Rimmed(Union({Segment(32, 70, 32, 116, 14), Segment(32, 40, 32, 70, 11), Disc(32, 34, 11),
                         Segment(32, 14, 32, 30, 5)}),
                  3);
}

// The red of a hurt edge: strongest at the screen's edge (`across` 0),
// gone at 1, and softer towards both ends of the edge (`along` 0 ... 1).
Color HurtRed(float across, float along) {
    const float falloff = std::pow(std::clamp(1 - across, 0.0f, 1.0f), 1.5f);
    const float ends = std::pow(std::sin(math::kPi * std::clamp(along, 0.0f, 1.0f)), 0.5f);
    return Color(0.85f, 0.02f, 0.02f, 0.9f * falloff * (0.4f + 0.6f * ends));
}

struct HudPicture {
    std::string name;  // under ui/hud/
    int w, h;
    Shader shade;
};

std::vector<HudPicture> Pictures() {
    constexpr float kEdge = 64, kLength = 256;
    return {
        {"Reticle", 128, 128, Reticle()},
        {"ReticleOnTarget", 128, 128, ReticleOnTarget()},
        {"HitMarker", 128, 128, HitMarker()},
        {"HealthCross", 128, 128, HealthCross()},
        {"Cartridge", 64, 128, Cartridge()},
        {"HurtLeft", 64, 256, [=](float x, float y) { return HurtRed(x / kEdge, y / kLength); }},
        {"HurtRight", 64, 256, [=](float x, float y) { return HurtRed(1 - x / kEdge, y / kLength); }},
        {"HurtTop", 256, 64, [=](float x, float y) { return HurtRed(y / kEdge, x / kLength); }},
        {"HurtBottom", 256, 64, [=](float x, float y) { return HurtRed(1 - y / kEdge, x / kLength); }},
    };
}

}  // namespace

bool MakeHudArt(const std::string& contentRoot, std::vector<std::string>& written, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(contentRoot + "/textures/ui/hud", ec);
    fs::create_directories(contentRoot + "/assets/ui/hud", ec);
    for (const HudPicture& p : Pictures()) {
        const std::string image = "textures/ui/hud/" + p.name + ".png";
        const std::string asset = "assets/ui/hud/" + p.name + ".json";
        if (!WritePicture(contentRoot + "/" + image, p.w, p.h, p.shade)) {
            error = contentRoot + "/" + image + ": cannot be written";
            return false;
        }
        written.push_back(image);
        if (!WriteSpriteAsset(contentRoot, asset, image, 0, written, error)) return false;
    }
    return true;
}

}  // namespace sortie::frontend
