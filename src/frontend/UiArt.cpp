/*
 * Paints small pictures in memory from simple shapes and writes them as PNG files with a sprite
 * asset for each. A shape is a yes-or-no test of a point; Canvas::Paint samples it sixteen times a
 * pixel and blends a colour by the share of hits, so a drawing function is a list of Paint calls
 * in which later ones cover earlier ones. Two tables pair these functions with a name, size and
 * border, and MakeUiArt walks them in order, stopping at the first failure. Coordinates are
 * absolute pixels, so a table size and the numbers in its function must change together.
 */
#include "frontend/UiArt.h"

#include "frontend/HudArt.h"
#include "frontend/SpriteAsset.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/Math.h"

namespace sortie::frontend {

namespace {

// A picture being drawn: straight-alpha RGBA, painted shape over shape.
class Canvas {
public:
    // Four floats a pixel, all zero: a new canvas is fully transparent, and whatever no shape
    // touches stays so in the PNG.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h) * 4, 0.0f) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints where `inside(x, y)` holds (x right, y down, in pixels), with
    // 4 x 4 samples a pixel for smooth edges.
    void Paint(const std::function<bool(float, float)>& inside, Color c) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Counts the samples inside, from 0 to 16. They sit at 1/8, 3/8, 5/8 and 7/8 of
                // the pixel both ways, so none falls on a pixel border and a box with whole-number
                // sides gets clean, unblurred edges.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4,
                                   static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4))
                            ++hits;
                // The share of hits scales the colour's own alpha: 8 of 16 hits with alpha 0.6
                // paint at 0.3. Paint calls blend one after another, so two half-transparent
                // shapes build up to 0.75 where they overlap.
                if (hits) Over(x, y, c, c.a * static_cast<float>(hits) / 16.0f);
            }
    }

    // The folder must exist already; MakeUiArt creates it before calling. Returns false when stb
    // cannot write the file.
    bool Write(const std::string& path) const {
        std::vector<uint8_t> bytes(px_.size());
        // Floats are kept until this point so that repeated blending does not pile up rounding
        // errors. Here 0.5 becomes 127.5 and rounds to 128.
        for (size_t i = 0; i < px_.size(); ++i)
            bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.0f, 1.0f) * 255));
        return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

private:
    // Source-over blending for colours not multiplied by their alpha. Black at 0.5 over white at
    // 0.5 gives alpha 0.5 + 0.5 x 0.5 = 0.75 and colour (0 + 1 x 0.5 x 0.5) / 0.75 = 0.33. Alpha
    // can only grow, so a later shape cannot cut a hole: dark details are painted on top, and true
    // holes have to be part of the shape's test.
    void Over(int x, int y, Color c, float a) {
        float* p = &px_[static_cast<size_t>(y * w_ + x) * 4];
        const float outA = a + p[3] * (1 - a);
        // Nothing here and nothing added: the division below would be by zero. The top row of
        // Shade, whose alpha is 0, comes this way.
        if (outA <= 0) return;
        for (int k = 0; k < 3; ++k) {
            const float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
            p[k] = (src * a + p[k] * p[3] * (1 - a)) / outA;
        }
        // Stored last, because the loop above still needs the old alpha for its weights.
        p[3] = outA;
    }

    int w_, h_;
    // Red, green, blue and alpha for a pixel, row after row from the top, the order the PNG writer
    // expects.
    std::vector<float> px_;
};

using Shape = std::function<bool(float, float)>;

// A rectangle, its corners rounded by `radius`. The radius must be no more than half the shorter
// side, or the limits given to std::clamp cross, which is undefined.
Shape Box(float x0, float y0, float x1, float y1, float radius = 0) {
    return [=](float x, float y) {
        // The nearest point of the rectangle shrunk by the radius. In Box(0, 0, 64, 64, 16) the
        // point (2, 2) maps to (16, 16), and its squared distance 392 exceeds 256, so it lies
        // outside the rounded corner.
        const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        return radius <= 0 || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}
Shape Circle(float cx, float cy, float r) {
    // Compares squared distances, which saves a square root for each sample.
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
// `r0` is the inner radius and `r1` the outer one; both edges belong to the ring.
Shape Ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d >= r0 * r0 && d <= r1 * r1;
    };
}
// A thick line with round ends.
Shape Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // How far along the line the nearest point lies, held between its ends, which is what
        // rounds them. A line of no length gets 0 and becomes a disc instead of dividing by zero.
        const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0;
        const float px = ax + dx * t - x, py = ay + dy * t - y;
        return px * px + py * py <= r * r;
    };
}
// Takes the corners in order, either way round, and closes the outline itself. Where an outline
// crosses itself, the doubly enclosed part counts as outside.
Shape Polygon(std::vector<Vec2> pts) {
    return [pts = std::move(pts)](float x, float y) {
        bool in = false;
        // Counts the edges crossed by a ray going right; an odd number means inside. `j` trails
        // `i` and starts at the last corner, so the closing edge is included. An edge counts only
        // when its ends lie on different sides of y, which also skips level edges and so keeps the
        // division from being by zero.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++)
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                in = !in;
        return in;
    };
}
// Five points with `outer` the radius of the tips and `inner` that of the notches between them.
Shape Star(float cx, float cy, float outer, float inner) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, as y runs down and -90 degrees therefore points to the top, then
        // steps a tenth of a turn. Star(64, 68, 60, 25) has its first tip at (64, 8) and its next
        // notch 36 degrees on.
        const float a = math::kDeg2Rad * (-90.0f + 36.0f * static_cast<float>(i));
        const float r = i % 2 ? inner : outer;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return Polygon(std::move(pts));
}

// A tint is multiplied in when a sprite is drawn, so pure white takes on the tint exactly.
const Color kWhite(1, 1, 1, 1);
const Color kShade(0.78f, 0.8f, 0.78f, 1);
// Weapons are drawn light, to read on the HUD's dark buttons.
const Color kMetal(0.74f, 0.76f, 0.77f, 1);
const Color kMetalLight(0.95f, 0.96f, 0.96f, 1);
const Color kWood(0.85f, 0.62f, 0.38f, 1);
const Color kOlive(0.64f, 0.72f, 0.46f, 1);

// One table entry. `name` becomes part of both the PNG path and the asset path, so renaming an
// entry moves both files.
struct Picture {
    std::string name;  // under ui/
    int w, h;
    std::function<void(Canvas&)> draw;
    // Must reach past the rounded corners, since only the corner parts keep their shape when the
    // picture is stretched. The 64-pixel frames use 20 for corners of radius 16, which leaves a
    // 24-pixel middle. Entries that leave it out get 0.
    float border = 0;  // nine-slice border in pixels
};

// Weapons: side views, muzzle to the right, on 256 x 96.
void Knife(Canvas& c) {
    c.Paint(Box(40, 40, 110, 58, 8), kWood);
    // The guard comes after the handle and before the blade: it hides the handle's end at x 104 to
    // 110, and the blade starts flush with its right side.
    c.Paint(Box(104, 34, 116, 64, 3), kMetal);
    c.Paint(Polygon({{116, 40}, {212, 44}, {232, 50}, {212, 56}, {116, 58}}), kMetalLight);
    // A darker strip over the upper part of the blade; it has to follow the full blade, which
    // would cover it otherwise.
    c.Paint(Polygon({{116, 40}, {212, 44}, {226, 48}, {116, 47}}), kShade);
}
void Pistol(Canvas& c) {
    c.Paint(Box(70, 28, 200, 48, 4), kMetal);
    c.Paint(Box(74, 30, 196, 36, 2), kMetalLight);
    c.Paint(Polygon({{78, 46}, {112, 46}, {102, 86}, {70, 86}}), kMetal);
    c.Paint(Ring(116, 54, 6, 10), kMetal);
    c.Paint(Box(196, 34, 206, 42), kMetal);
}
void Rifle(Canvas& c) {
    c.Paint(Box(20, 38, 70, 52, 4), kMetal);                           // stock
    c.Paint(Box(60, 30, 170, 54, 5), kMetal);                          // receiver
    c.Paint(Box(64, 32, 166, 38, 2), kMetalLight);
    c.Paint(Box(165, 38, 232, 46, 3), kMetal);                         // barrel
    c.Paint(Polygon({{110, 52}, {130, 52}, {124, 88}, {106, 88}}), kMetal);  // magazine
    c.Paint(Polygon({{78, 52}, {98, 52}, {92, 80}, {74, 80}}), kMetal);      // grip
}
void Shotgun(Canvas& c) {
    c.Paint(Polygon({{12, 44}, {76, 38}, {76, 58}, {12, 68}}), kWood);  // stock
    c.Paint(Box(72, 34, 150, 54, 4), kMetal);
    c.Paint(Box(146, 36, 244, 44, 3), kMetal);                          // barrel
    c.Paint(Box(150, 46, 210, 56, 4), kWood);                           // pump
    c.Paint(Box(76, 36, 146, 40, 2), kMetalLight);
}
void Sniper(Canvas& c) {
    c.Paint(Polygon({{8, 46}, {80, 40}, {80, 58}, {8, 70}}), kOlive);   // stock
    c.Paint(Box(76, 40, 150, 56, 4), kOlive);
    c.Paint(Box(146, 43, 250, 49, 2), kMetal);                          // long barrel
    c.Paint(Box(88, 22, 150, 32, 5), kMetal);                           // scope
    c.Paint(Box(84, 20, 96, 34, 3), kMetal);
    c.Paint(Box(142, 20, 154, 34, 3), kMetal);
    // Two mounts fill the gap between the scope's lower edge at y 32 and the top of the body at y
    // 40, so the scope does not float.
    c.Paint(Box(104, 32, 110, 40), kMetal);
    c.Paint(Box(128, 32, 134, 40), kMetal);
}
void Launcher(Canvas& c) {
    c.Paint(Box(20, 34, 236, 58, 10), kOlive);                          // tube
    // Bands at the two ends, 2 pixels taller than the tube above and below, cover its rounded
    // ends.
    c.Paint(Box(20, 32, 34, 60, 4), kMetal);
    c.Paint(Box(222, 32, 238, 60, 4), kMetal);
    c.Paint(Polygon({{110, 56}, {128, 56}, {122, 84}, {104, 84}}), kMetal);  // grip
    c.Paint(Box(140, 24, 170, 34, 3), kMetal);                          // sight
    c.Paint(Polygon({{236, 40}, {250, 46}, {236, 52}}), kWood);         // warhead
}

// Icons: white on a transparent ground (tinted by the HUD), on 128 x 128.
void PauseIcon(Canvas& c) {
    c.Paint(Box(34, 24, 56, 104, 5), kWhite);
    c.Paint(Box(72, 24, 94, 104, 5), kWhite);
}
void FireIcon(Canvas& c) {
    c.Paint(Ring(64, 64, 30, 38), kWhite);
    // The four arms run from 54 down to 24 pixels from the centre, so they cross the ring at 30 to
    // 38 and stop well short of the dot.
    c.Paint(Box(60, 10, 68, 40, 3), kWhite);
    c.Paint(Box(60, 88, 68, 118, 3), kWhite);
    c.Paint(Box(10, 60, 40, 68, 3), kWhite);
    c.Paint(Box(88, 60, 118, 68, 3), kWhite);
    c.Paint(Circle(64, 64, 8), kWhite);
}
void GrenadeIcon(Canvas& c) {
    c.Paint(Circle(60, 74, 36), kWhite);
    c.Paint(Box(48, 26, 74, 44, 4), kWhite);
    c.Paint(Capsule(72, 30, 100, 52, 6), kWhite);
    c.Paint(Ring(86, 26, 8, 13), kWhite);
    // Opaque grey rather than a gap: under a tint it shows as a darker shade of the same colour.
    c.Paint(Box(30, 70, 90, 76), Color(0.55f, 0.55f, 0.55f, 1));
}
void RocketIcon(Canvas& c) {
    // The last corner repeats the first. The extra edge has no height, so the crossing test skips
    // it.
    c.Paint(Polygon({{24, 104}, {84, 44}, {100, 28}, {108, 20}, {100, 44}, {84, 60}, {24, 104}}), kWhite);
    c.Paint(Capsule(36, 92, 92, 36, 12), kWhite);
    c.Paint(Polygon({{92, 36}, {112, 16}, {100, 44}}), kWhite);
    c.Paint(Polygon({{30, 70}, {48, 76}, {40, 86}}), kWhite);
    c.Paint(Polygon({{58, 98}, {52, 80}, {42, 88}}), kWhite);
}
void GrabIcon(Canvas& c) {
    c.Paint(Box(36, 56, 96, 112, 14), kWhite);  // palm
    // Finger centres at x 42, 58, 74 and 90 with a radius of 7 leave 2 pixels between neighbours.
    // The outer two end lower than the middle two, and their feet at y 64 lie inside the palm,
    // whose top is at y 56.
    for (int i = 0; i < 4; ++i) {
        const float x = 42 + 16 * static_cast<float>(i);
        c.Paint(Capsule(x, 64, x, i == 0 || i == 3 ? 34 : 22, 7), kWhite);
    }
    c.Paint(Capsule(38, 86, 18, 64, 8), kWhite);  // thumb
}
void CrosshairIcon(Canvas& c) {
    // Arms end 18 pixels from the centre, leaving a clear gap of 13 round the 5-pixel dot.
    c.Paint(Box(60, 8, 68, 46, 3), kWhite);
    c.Paint(Box(60, 82, 68, 120, 3), kWhite);
    c.Paint(Box(8, 60, 46, 68, 3), kWhite);
    c.Paint(Box(82, 60, 120, 68, 3), kWhite);
    c.Paint(Circle(64, 64, 5), kWhite);
}
void StarIcon(Canvas& c) {
    // The largest star is painted first and stays visible only as a dark outline round the gold
    // one; the small pale star is a highlight set up and to the left.
    c.Paint(Star(64, 68, 60, 25), Color(0.55f, 0.36f, 0.05f, 1));
    c.Paint(Star(64, 68, 52, 21), Color(1, 0.8f, 0.2f, 1));
    c.Paint(Star(60, 60, 28, 12), Color(1, 0.92f, 0.55f, 1));
}
void StarSlotIcon(Canvas& c) {
    // The same centre and sizes as StarIcon, so an earned star drawn in the same place covers the
    // slot exactly. Both layers are see-through: inside the smaller star the alpha comes to 0.6 +
    // 0.45 x 0.4 = 0.78.
    c.Paint(Star(64, 68, 60, 25), Color(0, 0, 0, 0.45f));
    c.Paint(Star(64, 68, 52, 21), Color(0.3f, 0.3f, 0.3f, 0.6f));
}
void RoundIcon(Canvas& c) {
    c.Paint(Circle(64, 64, 62), kWhite);
    c.Paint(Ring(64, 64, 54, 62), Color(1, 1, 1, 0.55f));
}
void DiscIcon(Canvas& c) { c.Paint(Circle(64, 64, 63), kWhite); }
void PanelIcon(Canvas& c) {
    // Leaves a rim 3 pixels wide at alpha 0.6 round the solid middle. The inner radius is 3
    // smaller too, which keeps the rim equally wide round the corners.
    c.Paint(Box(0, 0, 64, 64, 16), Color(1, 1, 1, 0.6f));
    c.Paint(Box(3, 3, 61, 61, 13), kWhite);
}


// The phone's controls: white on a transparent ground, on 128 x 128.
void ZoomIcon(Canvas& c) {
    c.Paint(Ring(54, 54, 28, 38), kWhite);
    // The handle begins about 40 pixels from the lens centre, just past the ring's outer radius of
    // 38, and its round end of 9 overlaps the ring.
    c.Paint(Capsule(82, 82, 110, 110, 9), kWhite);
    c.Paint(Box(50, 36, 58, 72, 3), kWhite);
    c.Paint(Box(36, 50, 72, 58, 3), kWhite);
}
void ReloadIcon(Canvas& c) {
    // A ring with a piece left out at the upper right, where x is over 64 and y between 30 and 60.
    // The arrowhead painted next sits at that opening.
    const auto arc = [](float x, float y) {
        const float d = std::hypot(x - 64, y - 64);
        return d >= 30 && d <= 42 && !(x > 64 && y < 60 && y > 30);
    };
    c.Paint(arc, kWhite);
    c.Paint(Polygon({{86, 12}, {114, 44}, {74, 52}}), kWhite);
}
void JumpIcon(Canvas& c) {
    c.Paint(Polygon({{64, 12}, {104, 58}, {78, 58}, {78, 90}, {50, 90}, {50, 58}, {24, 58}}), kWhite);
    c.Paint(Box(22, 102, 106, 114, 4), kWhite);
}
void CrouchIcon(Canvas& c) {
    // The arrow of JumpIcon upside down, each y replaced by 104 - y (12 becomes 92, 58 becomes
    // 46), over the same ground bar. Keep the two in step when changing one.
    c.Paint(Polygon({{64, 92}, {104, 46}, {78, 46}, {78, 14}, {50, 14}, {50, 46}, {24, 46}}), kWhite);
    c.Paint(Box(22, 102, 106, 114, 4), kWhite);
}
void UseIcon(Canvas& c) {
    c.Paint(Ring(64, 64, 44, 54), kWhite);
    c.Paint(Box(58, 30, 70, 76, 4), kWhite);
    c.Paint(Circle(64, 92, 8), kWhite);
}
void NextWeaponIcon(Canvas& c) {
    c.Paint(Polygon({{20, 40}, {80, 40}, {80, 20}, {112, 52}, {80, 84}, {80, 64}, {20, 64}}), kWhite);
    c.Paint(Box(20, 90, 108, 100, 4), Color(1, 1, 1, 0.6f));
}
void MoveIcon(Canvas& c) {  // four ways out of the middle
    // The four triangles have their tips 6 pixels from the picture's edges and their bases 34 from
    // the centre.
    c.Paint(Polygon({{64, 6}, {84, 30}, {44, 30}}), kWhite);
    c.Paint(Polygon({{64, 122}, {84, 98}, {44, 98}}), kWhite);
    c.Paint(Polygon({{6, 64}, {30, 44}, {30, 84}}), kWhite);
    c.Paint(Polygon({{122, 64}, {98, 44}, {98, 84}}), kWhite);
}
void LookIcon(Canvas& c) {  // an eye
    // An ellipse: dividing by the half-width 56 and half-height 30 turns it into a unit circle, so
    // the eye spans x 8 to 120 and y 34 to 94.
    const auto eye = [](float x, float y) {
        const float dx = (x - 64) / 56, dy = (y - 64) / 30;
        return dx * dx + dy * dy <= 1;
    };
    c.Paint(eye, kWhite);
    c.Paint(Circle(64, 64, 20), Color(0.2f, 0.2f, 0.2f, 1));
    c.Paint(Circle(64, 64, 9), kWhite);
}
// Pointers: the tutorial's arrow and the off-screen markers' arrows, pointing right.
void PointerIcon(Canvas& c) {
    c.Paint(Polygon({{8, 44}, {72, 44}, {72, 16}, {122, 64}, {72, 112}, {72, 84}, {8, 84}}), kWhite);
}
void MarkerArrowIcon(Canvas& c) {
    // Points right because UiRenderer::Arrow takes that as 0 degrees and turns the sprite from
    // there.
    c.Paint(Polygon({{16, 20}, {120, 64}, {16, 108}, {40, 64}}), kWhite);
}
void HostageIcon(Canvas& c) {  // a figure with raised hands
    c.Paint(Circle(64, 30, 16), kWhite);
    c.Paint(Box(46, 50, 82, 96, 10), kWhite);
    c.Paint(Capsule(46, 56, 26, 18, 7), kWhite);
    c.Paint(Capsule(82, 56, 102, 18, 7), kWhite);
    c.Paint(Capsule(54, 94, 50, 122, 8), kWhite);
    c.Paint(Capsule(74, 94, 78, 122, 8), kWhite);
}
void TargetIcon(Canvas& c) {
    c.Paint(Ring(64, 64, 46, 56), kWhite);
    c.Paint(Ring(64, 64, 20, 30), kWhite);
    c.Paint(Circle(64, 64, 8), kWhite);
}
void BombIcon(Canvas& c) {
    c.Paint(Circle(58, 74, 40), kWhite);
    c.Paint(Box(74, 26, 96, 44, 3), kWhite);
    c.Paint(Capsule(92, 30, 112, 12, 4), kWhite);
}

const std::vector<Picture>& Pictures() {
    // Built on the first call and kept, so the returned reference stays valid. The order here is
    // the order of writing.
    static const std::vector<Picture> all = {
        {"weapons/Knife", 256, 96, Knife},         {"weapons/PistolM1911", 256, 96, Pistol},
        {"weapons/RifleMP5", 256, 96, Rifle},      {"weapons/ShotgunM870", 256, 96, Shotgun},
        {"weapons/SniperM24", 256, 96, Sniper},    {"weapons/RGP", 256, 96, Launcher},
        {"hud/Pause", 128, 128, PauseIcon},        {"hud/Fire", 128, 128, FireIcon},
        {"hud/Grenade", 128, 128, GrenadeIcon},    {"hud/Rocket", 128, 128, RocketIcon},
        {"hud/Grab", 128, 128, GrabIcon},          {"hud/Crosshair", 128, 128, CrosshairIcon},
        {"hud/Star", 128, 128, StarIcon},          {"hud/StarSlot", 128, 128, StarSlotIcon},
        {"hud/Round", 128, 128, RoundIcon},        {"hud/Disc", 128, 128, DiscIcon},
        {"hud/Panel", 64, 64, PanelIcon, 20},
        {"touch/Zoom", 128, 128, ZoomIcon},        {"touch/Reload", 128, 128, ReloadIcon},
        {"touch/Jump", 128, 128, JumpIcon},        {"touch/Crouch", 128, 128, CrouchIcon},
        {"touch/Use", 128, 128, UseIcon},          {"touch/NextWeapon", 128, 128, NextWeaponIcon},
        {"touch/Move", 128, 128, MoveIcon},        {"touch/Look", 128, 128, LookIcon},
        {"touch/Pointer", 128, 128, PointerIcon},  {"markers/Arrow", 128, 128, MarkerArrowIcon},
        {"markers/Hostage", 128, 128, HostageIcon}, {"markers/Target", 128, 128, TargetIcon},
        {"markers/Bomb", 128, 128, BombIcon},
    };
    return all;
}

// ------------------------------------------------------------------ menu pictures

// Menu icons: white on a transparent ground, tinted by the menus, 128 x 128.
void NoteShape(Canvas& c, Color col) {
    // The stems end flush with the right sides of the heads: 40 + 16 = 56 and 90 + 16 = 106.
    c.Paint(Circle(40, 92, 16), col);
    c.Paint(Circle(90, 82, 16), col);
    c.Paint(Box(48, 26, 56, 92), col);
    c.Paint(Box(98, 16, 106, 82), col);
    c.Paint(Polygon({{48, 26}, {106, 14}, {106, 32}, {48, 44}}), col);
}
void Slash(Canvas& c) {
    // The black stroke is 3 pixels wider on either side than the white one over it, so the bar
    // stands out from a white icon. It must be painted after the icon.
    c.Paint(Capsule(20, 20, 108, 108, 9), Color(0, 0, 0, 0.9f));
    c.Paint(Capsule(20, 20, 108, 108, 6), kWhite);
}
void MusicIcon(Canvas& c) { NoteShape(c, kWhite); }
void MusicOffIcon(Canvas& c) {
    NoteShape(c, Color(1, 1, 1, 0.5f));
    Slash(c);
}
void SpeakerShape(Canvas& c, Color col) {
    c.Paint(Box(16, 46, 40, 82, 3), col);
    c.Paint(Polygon({{38, 46}, {70, 18}, {70, 110}, {38, 82}}), col);
}
void SoundIcon(Canvas& c) {
    SpeakerShape(c, kWhite);
    // Two rings about the speaker's mouth at x 70, cut off on the left so that only arcs to the
    // right remain, as sound waves.
    c.Paint([](float x, float y) { return x > 80 && Ring(70, 64, 18, 26)(x, y); }, kWhite);
    c.Paint([](float x, float y) { return x > 86 && Ring(70, 64, 36, 44)(x, y); }, kWhite);
}
void SoundOffIcon(Canvas& c) {
    SpeakerShape(c, Color(1, 1, 1, 0.5f));
    Slash(c);
}
void GearIcon(Canvas& c) {
    // Teeth are thick lines from the centre at 45-degree steps. With their round ends they reach
    // 48 + 10 = 58 pixels out, and the disc of radius 38 fills the space between their inner
    // parts.
    for (int i = 0; i < 8; ++i) {
        const float a = math::kDeg2Rad * 45.0f * static_cast<float>(i);
        c.Paint(Capsule(64, 64, 64 + 48 * std::cos(a), 64 + 48 * std::sin(a), 10), kWhite);
    }
    c.Paint(Circle(64, 64, 38), kWhite);
    // The hub is painted dark, since painting cannot take alpha away again.
    c.Paint(Circle(64, 64, 16), Color(0.2f, 0.22f, 0.2f, 1));
}
void CoinIcon(Canvas& c) {
    c.Paint(Circle(64, 64, 58), Color(0.62f, 0.42f, 0.05f, 1));
    c.Paint(Circle(64, 64, 52), Color(1, 0.78f, 0.2f, 1));
    c.Paint(Ring(64, 64, 38, 43), Color(0.85f, 0.6f, 0.1f, 1));
    c.Paint(Box(56, 34, 72, 94, 4), Color(0.85f, 0.6f, 0.1f, 1));
    c.Paint(Circle(48, 44, 10), Color(1, 0.93f, 0.6f, 1));
}
void MedalIcon(Canvas& c) {
    c.Paint(Polygon({{34, 4}, {58, 4}, {74, 56}, {54, 62}}), Color(0.75f, 0.15f, 0.12f, 1));
    c.Paint(Polygon({{94, 4}, {70, 4}, {54, 56}, {74, 62}}), Color(0.2f, 0.35f, 0.7f, 1));
    // The medal's disc reaches up to y 46 and so hides the lower ends of both ribbons at y 56 to
    // 62.
    c.Paint(Circle(64, 84, 38), Color(0.55f, 0.36f, 0.05f, 1));
    c.Paint(Circle(64, 84, 33), Color(1, 0.8f, 0.25f, 1));
    c.Paint(Star(64, 86, 24, 10), Color(1, 0.95f, 0.7f, 1));
}
void BackIcon(Canvas& c) {
    c.Paint(Capsule(30, 64, 104, 64, 10), kWhite);
    // The three strokes share the point (30, 64), where their round ends merge into one smooth
    // tip.
    c.Paint(Capsule(30, 64, 66, 28, 10), kWhite);
    c.Paint(Capsule(30, 64, 66, 100, 10), kWhite);
}
void ArrowRightIcon(Canvas& c) {
    c.Paint(Capsule(44, 24, 88, 64, 12), kWhite);
    c.Paint(Capsule(44, 104, 88, 64, 12), kWhite);
}
void ArrowLeftIcon(Canvas& c) {
    // ArrowRightIcon mirrored, each x replaced by 128 - x.
    c.Paint(Capsule(84, 24, 40, 64, 12), kWhite);
    c.Paint(Capsule(84, 104, 40, 64, 12), kWhite);
}
void LockIcon(Canvas& c) {
    // Only the part of the ring above y 60 is kept as the shackle. The body starts at y 56, and
    // this overlap of 4 pixels hides the cut.
    c.Paint([](float x, float y) { return y < 60 && Ring(64, 50, 22, 34)(x, y); }, kWhite);
    c.Paint(Box(24, 56, 104, 118, 10), kWhite);
    c.Paint(Circle(64, 82, 10), Color(0.15f, 0.15f, 0.15f, 1));
    c.Paint(Box(60, 84, 68, 104, 2), Color(0.15f, 0.15f, 0.15f, 1));
}
void PlayIcon(Canvas& c) { c.Paint(Polygon({{36, 18}, {108, 64}, {36, 110}}), kWhite); }
void CartIcon(Canvas& c) {
    c.Paint(Capsule(8, 22, 28, 22, 6), kWhite);
    c.Paint(Polygon({{24, 30}, {118, 30}, {104, 80}, {38, 80}}), kWhite);
    c.Paint(Box(36, 86, 104, 94, 4), kWhite);
    c.Paint(Circle(46, 108, 10), kWhite);
    c.Paint(Circle(96, 108, 10), kWhite);
}
void MedikitIcon(Canvas& c) {
    c.Paint(Box(10, 26, 118, 112, 14), Color(0.93f, 0.93f, 0.9f, 1));
    c.Paint(Box(44, 12, 84, 30, 6), Color(0.6f, 0.6f, 0.58f, 1));
    // Two bars of 20 by 60 pixels that cross at (64, 70), in the same opaque red so that no seam
    // shows.
    c.Paint(Box(54, 40, 74, 100, 3), Color(0.85f, 0.12f, 0.1f, 1));
    c.Paint(Box(34, 60, 94, 80, 3), Color(0.85f, 0.12f, 0.1f, 1));
}
void VideoIcon(Canvas& c) {
    c.Paint(Box(8, 24, 120, 104, 14), kWhite);
    c.Paint(Polygon({{50, 42}, {88, 64}, {50, 86}}), Color(0.15f, 0.15f, 0.15f, 1));
}
void CloseIcon(Canvas& c) {
    c.Paint(Capsule(30, 30, 98, 98, 11), kWhite);
    c.Paint(Capsule(98, 30, 30, 98, 11), kWhite);
}
void CheckIcon(Canvas& c) {
    c.Paint(Capsule(20, 68, 50, 98, 12), kWhite);
    c.Paint(Capsule(50, 98, 108, 32, 12), kWhite);
}
void PowerIcon(Canvas& c) {
    // The ring is open at the top for 22 pixels either side of the middle. The bar through it is 8
    // either side, so 14 pixels stay clear on both sides.
    c.Paint([](float x, float y) { return Ring(64, 68, 36, 48)(x, y) && !(y < 60 && std::fabs(x - 64) < 22); }, kWhite);
    c.Paint(Capsule(64, 14, 64, 62, 8), kWhite);
}
void GridIcon(Canvas& c) {
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Squares of 44 with a gap of 12 take up 14 to 58 and 70 to 114, leaving an equal
            // margin of 14 all round.
            const float x = 14 + 56 * static_cast<float>(i), y = 14 + 56 * static_cast<float>(j);
            c.Paint(Box(x, y, x + 44, y + 44, 10), kWhite);
        }
}
void TrophyIcon(Canvas& c) {
    const Color gold(1, 0.8f, 0.25f, 1);
    c.Paint(Ring(30, 46, 12, 20), gold);
    c.Paint(Ring(98, 46, 12, 20), gold);
    c.Paint(Polygon({{26, 14}, {102, 14}, {94, 60}, {64, 82}, {34, 60}}), gold);
    c.Paint(Box(56, 78, 72, 100), gold);
    c.Paint(Box(36, 100, 92, 116, 4), gold);
}
void CrosshairBadge(Canvas& c) {
    c.Paint(Ring(64, 64, 40, 48), kWhite);
    c.Paint(Box(60, 4, 68, 44, 3), kWhite);
    c.Paint(Box(60, 84, 68, 124, 3), kWhite);
    c.Paint(Box(4, 60, 44, 68, 3), kWhite);
    c.Paint(Box(84, 60, 124, 68, 3), kWhite);
}
// The game's emblem for the start and main menu: a shield with a star and
// crossed rifles, in colour, 256 x 256.
void Emblem(Canvas& c) {
    const Color olive(0.33f, 0.4f, 0.22f, 1), dark(0.12f, 0.15f, 0.1f, 1), gold(1, 0.8f, 0.28f, 1);
    // The rifles come first, dark outline before metal, so the shield painted next covers their
    // crossing and only the ends show.
    c.Paint(Capsule(28, 212, 228, 44, 9), dark);
    c.Paint(Capsule(228, 212, 28, 44, 9), dark);
    c.Paint(Capsule(32, 208, 224, 48, 6), kMetal);
    c.Paint(Capsule(224, 208, 32, 48, 6), kMetal);
    c.Paint(Polygon({{128, 16}, {222, 48}, {212, 150}, {128, 240}, {44, 150}, {34, 48}}), gold);
    // The smaller shield leaves the gold one visible as a rim, 12 pixels at the top point and 14
    // at the bottom.
    c.Paint(Polygon({{128, 28}, {210, 56}, {200, 146}, {128, 226}, {56, 146}, {46, 56}}), olive);
    c.Paint(Star(128, 120, 62, 25), gold);
    c.Paint(Star(128, 120, 50, 20), Color(1, 0.92f, 0.6f, 1));
}
// A frame for highlighted controls (the menu tutorial, the selected level): nine-sliced.
void HighlightFrame(Canvas& c) {
    const Shape outer = Box(0, 0, 64, 64, 16), inner = Box(7, 7, 57, 57, 10);
    // The middle is taken out within the test itself, so it stays truly transparent and whatever
    // the frame surrounds shows through.
    c.Paint([=](float x, float y) { return outer(x, y) && !inner(x, y); }, kWhite);
}
// A soft vertical shade for the menu backdrop, which covers the lower 70%
// of the screen: dark at the bottom, fading out over its top fifth.
void Shade(Canvas& c) {
    for (int y = 0; y < c.height(); ++y) {
        // Dividing by the height less one makes the last row exactly 1.
        const float t = static_cast<float>(y) / static_cast<float>(c.height() - 1);
        // The picture starts 30% down the screen, so this runs from 0.3 at its top row to 1 at the
        // bottom.
        const float s = 0.3f + 0.7f * t;  // down the screen, from its top
        // Reaches 1 after 0.28 of the picture, which is 0.28 x 0.7, or about a fifth, of the
        // screen's height.
        const float fadeIn = std::clamp(t / 0.28f, 0.0f, 1.0f);
        // Darkness grows with the square of the height down the screen, and the fade is eased so
        // that neither of its ends shows as a line. The top row gets 0, the bottom row 0.15 + 0.7
        // = 0.85.
        const float alpha = (0.15f + 0.7f * s * s) * fadeIn * fadeIn * (3 - 2 * fadeIn);
        // A box exactly one row high: the row's samples all fall inside and none of its
        // neighbours' do, so rows do not blend into each other.
        c.Paint(Box(0, static_cast<float>(y), static_cast<float>(c.width()), static_cast<float>(y + 1)),
                Color(0.03f, 0.05f, 0.03f, alpha));
    }
}

const std::vector<Picture>& MenuPictures() {
    // Same rules as Pictures(). The shade is only 16 pixels wide because it does not vary from
    // left to right.
    static const std::vector<Picture> all = {
        {"menu/Music", 128, 128, MusicIcon},       {"menu/MusicOff", 128, 128, MusicOffIcon},
        {"menu/Sound", 128, 128, SoundIcon},       {"menu/SoundOff", 128, 128, SoundOffIcon},
        {"menu/Settings", 128, 128, GearIcon},     {"menu/Coin", 128, 128, CoinIcon},
        {"menu/Medal", 128, 128, MedalIcon},       {"menu/Back", 128, 128, BackIcon},
        {"menu/ArrowRight", 128, 128, ArrowRightIcon}, {"menu/ArrowLeft", 128, 128, ArrowLeftIcon},
        {"menu/Lock", 128, 128, LockIcon},         {"menu/Play", 128, 128, PlayIcon},
        {"menu/Cart", 128, 128, CartIcon},         {"menu/Medikit", 128, 128, MedikitIcon},
        {"menu/Video", 128, 128, VideoIcon},       {"menu/Close", 128, 128, CloseIcon},
        {"menu/Check", 128, 128, CheckIcon},       {"menu/Power", 128, 128, PowerIcon},
        {"menu/Grid", 128, 128, GridIcon},         {"menu/Trophy", 128, 128, TrophyIcon},
        {"menu/Target", 128, 128, CrosshairBadge}, {"menu/Emblem", 256, 256, Emblem},
        {"menu/Highlight", 64, 64, HighlightFrame, 20}, {"menu/Shade", 16, 128, Shade},
    };
    return all;
}

}  // namespace

bool MakeUiArt(const std::string& contentRoot, std::vector<std::string>& written, std::string& error) {
    namespace fs = std::filesystem;
    // A copy, so that the menu entries can be appended without changing the kept table.
    std::vector<Picture> pictures = Pictures();
    pictures.insert(pictures.end(), MenuPictures().begin(), MenuPictures().end());
    for (const Picture& p : pictures) {
        const std::string image = "textures/ui/" + p.name + ".png";
        std::error_code ec;
        // Names hold subfolders, so the parent is made for each picture. A failure is not reported
        // here; the write below then fails and names the path.
        fs::create_directories(fs::path(contentRoot + "/" + image).parent_path(), ec);
        Canvas canvas(p.w, p.h);
        p.draw(canvas);
        if (!canvas.Write(contentRoot + "/" + image)) {
            error = contentRoot + "/" + image + ": cannot be written";
            return false;
        }
        // Added only once the file is on disk. `written` is appended to and never cleared here, so
        // after a failure it still lists what was finished.
        written.push_back(image);
        // The asset refers to the image by its path relative to the content folder, not by the
        // full path used for writing.
        if (!WriteSpriteAsset(contentRoot, "assets/ui/" + p.name + ".json", image, p.border, written, error))
            return false;
    }
    // Reached only when the pictures above have been written; its result becomes the result of the
    // whole run.
    return MakeHudArt(contentRoot, written, error);
}

}  // namespace sortie::frontend
