/*
 * Stores a box as two corners and derives the rest from them, relying on min not exceeding max on
 * each axis.
 */
#pragma once
// An axis-aligned box: what a renderer or a collider covers in the world.
#include <algorithm>

#include "platform/core/Math.h"

namespace sortie {

struct Bounds {
    Vec3 min{0};
    Vec3 max{0};

    static Bounds FromCenterSize(Vec3 center, Vec3 size) { return {center - size * 0.5f, center + size * 0.5f}; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    // Boxes that only touch count as intersecting, as points on a face count as contained.
    bool Intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    // A default box is the point at the origin, so growing one keeps the origin inside.
    void Encapsulate(Vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

}  // namespace sortie
