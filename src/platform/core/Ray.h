#pragma once
// A half-line in world space: camera picking and physics casts share it.
#include "platform/core/Math.h"

namespace sortie {

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace sortie
