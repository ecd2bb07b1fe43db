/*
 * Paints each material as a function of a point u, v in the unit square. MakeSurfaceTexture visits
 * the texel centres, Surface picks the material's painter, and Byte turns the colour into stored
 * bytes. The painters tint fixed colours with noise from Hash, whose lattices wrap at the tile's
 * edge, and with lines and waves that fit the tile a whole number of times. SurfaceTexture keeps
 * one finished texture per material.
 */
#include "frontend/SceneRendererTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace sortie::frontend {

namespace {

struct Rgb {
    float r, g, b;
};
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
Rgb Hex(uint32_t v) {
    return {static_cast<float>((v >> 16) & 255) / 255, static_cast<float>((v >> 8) & 255) / 255,
            static_cast<float>(v & 255) / 255};
}

// Mixes a cell and a seed in unsigned arithmetic, where overflow simply wraps. Only the low 24
// bits are kept, which a float holds exactly, so the result stays below 1.
float Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

// The remainder of a negative number is negative in C++, so the period is added and the remainder
// taken again: Wrap(-1, 4) is 3.
int Wrap(int i, int period) { return ((i % period) + period) % period; }

// Value noise on a lattice of `period` cells across the tile, so it repeats
// exactly at the tile's edge. u, v run 0 ... 1.
float TileNoise(float u, float v, int periodX, int periodY, uint32_t seed) {
    const float x = u * static_cast<float>(periodX), y = v * static_cast<float>(periodY);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // The eased fraction is flat at both ends, so no crease shows where two cells meet.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // With 4 cells, the right neighbour of cell 3 is cell 0 again, which is what joins the tile's
    // edges.
    auto at = [&](int dx, int dy) { return Hash(Wrap(ix + dx, periodX), Wrap(iy + dy, periodY), seed); };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
}
float TileNoise(float u, float v, int period, uint32_t seed) { return TileNoise(u, v, period, period, seed); }

// Octaves of noise from `period` cells up, about 0 ... 1.
float Fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps a whole number of cells in the tile: 4 gives 4, 8, 16 and so
        // on. Each octave has its own seed, so their lattices do not line up.
        sum += weight * TileNoise(u, v, period << o, seed + static_cast<uint32_t>(o) * 101u);
        total += weight;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores the full range. At
    // least one octave is needed, or this is 0 / 0.
    return sum / total;
}

// Eases from 0 at e0 to 1 at e1, which must differ.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgb Ground(float u, float v) {
    const float large = Fbm(u, v, 4, 6, 11);
    const float grit = Fbm(u, v, 64, 3, 12);
    const float pebbles = Smooth(0.72f, 0.8f, Fbm(u, v, 48, 2, 13)) * 0.12f;
    Rgb c = Mix(Hex(0x7f6f52), Hex(0x6d7248), Smooth(0.35f, 0.7f, large));
    c = Mix(c, Hex(0x5c4a36), Smooth(0.6f, 0.9f, Fbm(u, v, 8, 4, 14)) * 0.5f);
    return Scale(c, 0.8f + 0.36f * grit + pebbles);
}

Rgb Sand(float u, float v) {
    const float warp = Fbm(u, v, 4, 3, 21);
    // Twelve whole waves cross the tile, so the ripples meet at its edge; the warp, which repeats
    // as well, only bends them.
    const float ripple = 0.5f + 0.5f * std::sin((v * 12 + warp * 3.0f) * 2 * 3.14159265f);
    const float grain = Fbm(u, v, 128, 2, 22);
    Rgb c = Mix(Hex(0xd9c49a), Hex(0xc8ad7f), Fbm(u, v, 4, 4, 23));
    return Scale(c, 0.9f + 0.08f * ripple + 0.08f * grain);
}

Rgb Concrete(float u, float v) {
    const float blotch = Fbm(u, v, 4, 5, 31);
    const float pores = Smooth(0.82f, 0.9f, TileNoise(u, v, 96, 32));
    // Slab joints every half repeat.
    const float du = std::fmod(u * 2, 1.0f), dv = std::fmod(v * 2, 1.0f);
    // du and dv each run 0 ... 1 twice over the tile, and the distance to the nearer end finds the
    // joint. At 512 texels a half tile has 256, so two texels on each side of the line darken.
    const float joint = (std::min({du, 1 - du, dv, 1 - dv}) < 0.008f) ? 0.72f : 1.0f;
    Rgb c = Mix(Hex(0xa6a59f), Hex(0x8f8e88), blotch);
    return Scale(c, (0.92f + 0.12f * TileNoise(u, v, 48, 33) - 0.14f * pores) * joint);
}

Rgb Brick(float u, float v) {
    constexpr int kRows = 8, kColumns = 4;
    const float y = v * kRows;
    const int row = static_cast<int>(std::floor(y));
    // Odd rows shift by half a brick, so x there reaches 4.5. Column 4 is the other half of column
    // 0 across the tile's edge, and wrapping the column below gives both halves one shade.
    const float x = u * kColumns + (row % 2 ? 0.5f : 0.0f);
    const int column = static_cast<int>(std::floor(x));
    const float fx = x - static_cast<float>(column), fy = y - static_cast<float>(row);
    // A brick is twice as wide as it is tall on the tile, so half the fraction across gives mortar
    // of equal thickness both ways.
    const float mortarX = 0.035f, mortarY = 0.07f;
    const bool mortar = fx < mortarX || fx > 1 - mortarX || fy < mortarY || fy > 1 - mortarY;
    const float noise = TileNoise(u, v, 64, 41);
    if (mortar) return Scale(Hex(0xbdb5a6), 0.85f + 0.2f * noise);
    const float shade = Hash(Wrap(column, kColumns), row, 42);
    Rgb c = Mix(Hex(0xa4533a), Hex(0x8a4030), shade);
    c = Mix(c, Hex(0x6e3a2c), Smooth(0.65f, 0.95f, Fbm(u, v, 8, 3, 43)) * 0.6f);
    return Scale(c, 0.88f + 0.22f * noise);
}

Rgb Metal(float u, float v) {
    // Brushed along u: noise stretched across v.
    const float streak = TileNoise(u, v, 2, 128, 51) * 0.6f + TileNoise(u, v, 16, 52) * 0.4f;
    const float dv = std::fmod(v * 2, 1.0f);
    const float seam = std::min(dv, 1 - dv) < 0.01f ? 0.65f : 1.0f;
    const float du = std::fmod(u * 8, 1.0f);
    // Eight rivets sit along one side of each seam, far enough from it (0.042 at the nearest
    // against 0.01) never to overlap.
    const float rivet = (std::abs(dv - 0.06f) < 0.018f && std::abs(du - 0.5f) < 0.07f) ? 1.15f : 1.0f;
    Rgb c = Mix(Hex(0x8d949b), Hex(0x767d84), Fbm(u, v, 4, 3, 53));
    return Scale(c, (0.88f + 0.2f * streak) * seam * rivet);
}

Rgb Wood(float u, float v) {
    constexpr int kPlanks = 4;
    const float y = v * kPlanks;
    const int plank = static_cast<int>(std::floor(y));
    const float fy = y - static_cast<float>(plank);
    // The plank's number is part of the seed, so the grain breaks at each seam instead of running
    // on into the next plank.
    const float warp = Fbm(u, v, 4, 3, 61 + static_cast<uint32_t>(plank));
    const float grain = 0.5f + 0.5f * std::sin((fy * 9 + warp * 6 + u * 2) * 2 * 3.14159265f);
    const float shade = Hash(plank, 0, 62);
    Rgb c = Mix(Hex(0xa47446), Hex(0x8a5c35), shade);
    c = Mix(c, Hex(0x6b4427), grain * 0.45f);
    const float seam = (fy < 0.025f || fy > 0.975f) ? 0.55f : 1.0f;
    return Scale(c, (0.9f + 0.15f * TileNoise(u, v, 64, 63)) * seam);
}

Rgb Camouflage(float u, float v) {
    const float a = Fbm(u, v, 4, 4, 71), b = Fbm(u, v, 4, 4, 72);
    Rgb c = Hex(0x6b7446);
    if (a > 0.56f) c = Hex(0x434d2b);
    if (b > 0.58f) c = Hex(0x7c6a47);
    // Later tests win over earlier ones, but this one can only replace the base colour: a low a
    // and a low b rule out both patches above.
    if (a < 0.4f && b < 0.45f) c = Hex(0x2f2c24);
    // The weave of the cloth.
    const int tx = static_cast<int>(u * 512), ty = static_cast<int>(v * 512);
    const float weave = ((tx + ty) % 2 == 0) ? 1.0f : 0.92f;
    return Scale(c, weave * (0.94f + 0.1f * TileNoise(u, v, 64, 73)));
}

Rgb Surface(SurfaceMaterial m, float u, float v) {
    switch (m) {
        case SurfaceMaterial::Plain: return {1, 1, 1};
        case SurfaceMaterial::Ground: return Ground(u, v);
        case SurfaceMaterial::Sand: return Sand(u, v);
        case SurfaceMaterial::Concrete: return Concrete(u, v);
        case SurfaceMaterial::Brick: return Brick(u, v);
        case SurfaceMaterial::Metal: return Metal(u, v);
        case SurfaceMaterial::Wood: return Wood(u, v);
        case SurfaceMaterial::Camouflage: return Camouflage(u, v);
    }
    return {1, 1, 1};
}

// Clamping comes first because the painters' brightness factors can exceed 1: 1.02 would round to
// 260 and be stored as 4.
uint8_t Byte(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); }

}  // namespace

std::vector<uint8_t> MakeSurfaceTexture(SurfaceMaterial material, int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1, so the row and
            // plank numbers stay in range.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const Rgb c = Surface(material, u, v);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    return rgba;
}

const std::vector<uint8_t>& SurfaceTexture(SurfaceMaterial material) {
    static std::vector<uint8_t> made[kSurfaceMaterials];
    static std::once_flag once[kSurfaceMaterials];
    const auto i = static_cast<size_t>(material);
    // Each material has its own flag: a second caller for the same one waits until it is made,
    // while others can be made meanwhile. The vector is not changed afterwards, so the returned
    // reference stays good.
    std::call_once(once[i], [&] { made[i] = MakeSurfaceTexture(material, kSurfaceTextureSize); });
    return made[i];
}

// These set the real size of the painted patterns: brick, 4 across and 8 up in 2 metres, comes out
// at 0.5 by 0.25 metres, and a plank is 0.4 metres wide.
float SurfaceTextureMetres(SurfaceMaterial material) {
    switch (material) {
        case SurfaceMaterial::Plain: return 1;
        case SurfaceMaterial::Ground: return 6;
        case SurfaceMaterial::Sand: return 6;
        case SurfaceMaterial::Concrete: return 4;
        case SurfaceMaterial::Brick: return 2;
        case SurfaceMaterial::Metal: return 2;
        case SurfaceMaterial::Wood: return 1.6f;
        case SurfaceMaterial::Camouflage: return 1.5f;
    }
    return 1;
}

}  // namespace sortie::frontend
