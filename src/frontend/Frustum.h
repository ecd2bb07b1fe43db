#pragma once
// The six planes of a camera's view volume, taken from its view-projection
// matrix, to pass over shapes that cannot show before any is drawn.
#include <array>

#include "platform/core/Math.h"

namespace sortie::frontend {

class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection) {
        // Rows of the matrix (glm keeps columns); clip space runs -w ... w on every axis.
        auto row = [&](int i) { return Vec4(viewProjection[0][i], viewProjection[1][i], viewProjection[2][i], viewProjection[3][i]); };
        const Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
        const Vec4 planes[6] = {w + x, w - x, w + y, w - y, w + z, w - z};
        for (int i = 0; i < 6; ++i) {
            const float length = glm::length(Vec3(planes[i]));
            planes_[static_cast<size_t>(i)] = length > 0 ? planes[i] / length : planes[i];
        }
    }
    // False only when the whole sphere lies outside one of the planes.
    bool MayShow(Vec3 center, float radius) const {
        for (const Vec4& p : planes_)
            if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
        return true;
    }

private:
    std::array<Vec4, 6> planes_{};
};

}  // namespace sortie::frontend
