#pragma once
// Where the sun's shadow map looks: a square `reach` metres across around a
// point ahead of the camera, seen along the sunlight. Its centre moves only
// in whole texels of the map, so as the camera walks and turns every fixed
// point of the world keeps its place within a texel, and shadow edges hold
// still instead of crawling.
#include "platform/core/Math.h"

namespace sortie::frontend {

struct SunView {
    Mat4 viewProjection{1};  // world to the map's clip space (-1 ... 1)
    float texelWorld = 0;    // metres one texel of the map covers
};

SunView FitSunView(Vec3 eye, Vec3 forward, Vec3 toSun, float reach, int mapSize);

}  // namespace sortie::frontend
