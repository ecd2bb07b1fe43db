#pragma once
// The surfaces' textures, drawn by code when the window opens: noise
// ground, sand, concrete, brick, metal, wood and camouflage cloth, each a
// square that repeats without a seam. They are coloured as the material
// looks; a renderer's colour tints them (white shows them as made). No file
// holds them: opening the window makes them again, the same every time.
#include <cstdint>
#include <vector>

#include "platform/render/Renderer.h"

namespace sortie::frontend {

inline constexpr int kSurfaceTextureSize = 512;

// RGBA rows of a `size` x `size` texture of `material` (Plain is white).
std::vector<uint8_t> MakeSurfaceTexture(SurfaceMaterial material, int size = kSurfaceTextureSize);
// The texture at the window's size, made the first time it is asked for and
// kept for the rest of the run (a window opened again does not wait for it).
const std::vector<uint8_t>& SurfaceTexture(SurfaceMaterial material);

// Metres one repeat of the material's texture covers at a texture scale of 1.
float SurfaceTextureMetres(SurfaceMaterial material);

}  // namespace sortie::frontend
