#pragma once
// The automatic player's way about a level: it walks the navigation mesh
// round buildings and through doorways instead of straight into a wall, and
// it tells whether a target can be seen from where the player's eyes are.
#include <cstddef>

#include "platform/core/Math.h"
#include "platform/navigation/NavigationTypes.h"

namespace sortie {

class GameObject;

class AutoPlayerRoute {
public:
    // Where to walk now on the way from `from` to `goal`: the next corner of
    // the way over the mesh, or the goal itself when there is no mesh or no
    // way to it. The way is planned again every `replanSeconds` and when the
    // goal has moved.
    Vec3 NextStep(Vec3 from, Vec3 goal, double now);
    void Clear();

    float replanSeconds = 0.5f;

private:
    NavMeshPath path_;
    size_t next_ = 1;  // the corner walked toward
    Vec3 goal_{0};
    double plannedAt_ = -1e9;
    bool planned_ = false;
};

// Whether the line from `eye` to `point` reaches `target` (or anything of its
// hierarchy) before any other solid thing.
bool InLineOfSight(Vec3 eye, GameObject& target, Vec3 point);

// Whether most rounds fired from `eye` at `point` with a gun of `spreadDegrees`
// land on `target`: lines through the edge of the spread, not only its middle,
// must reach it (a head over sandbags or in a window is small from afar).
bool ShotWouldLand(Vec3 eye, GameObject& target, Vec3 point, float spreadDegrees);

}  // namespace sortie
