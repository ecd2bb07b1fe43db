#pragma once
// Results of navigation queries, shared by agents and the static helpers.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

enum class NavMeshPathStatus {
    PathComplete,  // reaches the destination
    PathPartial,   // ends at the reachable point nearest to it
    PathInvalid,   // no path at all
};

// A walkable route as the points where it turns, from start to end.
struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

    // Metres along the corners.
    float Length() const;
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

// Where a straight walk along the mesh surface stopped.
struct NavMeshHit {
    bool hit = false;        // the walk met an edge of the mesh before its end
    Vec3 position{0};        // where it stopped (the end point when nothing was hit)
    Vec3 normal{0};          // the edge's normal when hit
    float distance = 0;      // metres walked
};

namespace nav {
// Area and flag of walkable polygons.
constexpr uint8_t kWalkableArea = 63;
constexpr uint16_t kWalkFlag = 1;

inline void ToFloats(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vec3 FromFloats(const float* f) { return Vec3(f[0], f[1], f[2]); }
}  // namespace nav

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::NavMeshPathStatus, {sortie::NavMeshPathStatus::PathComplete, "PathComplete"},
                  {sortie::NavMeshPathStatus::PathPartial, "PathPartial"},
                  {sortie::NavMeshPathStatus::PathInvalid, "PathInvalid"})
