#pragma once
// Questions about the running session's navigation mesh, for game code that
// has no agent to hand (wandering targets, spawn points, line of walk).
#include <optional>

#include "platform/core/Math.h"
#include "platform/navigation/NavigationTypes.h"

namespace sortie {

class NavMesh {
public:
    // The point of the mesh nearest to `source`, if one lies within
    // `maxDistance` metres of it.
    static std::optional<Vec3> SamplePosition(Vec3 source, float maxDistance);
    // The walkable route from near `from` to `to` (ending at the reachable
    // point nearest `to` when it cannot be reached: PathPartial). False, with
    // an empty PathInvalid path, when either end is nowhere near the mesh.
    static bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
    // Walks a straight line over the mesh surface from `from` toward `to`
    // and reports the first mesh edge (wall) in the way.
    static NavMeshHit Raycast(Vec3 from, Vec3 to);
};

}  // namespace sortie
