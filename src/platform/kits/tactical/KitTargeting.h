#pragma once
// Aiming helpers shared by the kit's characters and projectiles: where to
// aim at a target, whether it can be seen, an aim spoiled by an error
// angle, and a ray or sweep that looks past the shooter's own colliders.
#include <optional>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace sortie {

class GameObject;
class Transform;

namespace kit_targeting {

// The middle of the target's first collider in the world (its body), or a
// point a metre above its origin when it has none.
Vec3 AimPointOf(const GameObject& target);

// The first solid thing on the ray or sphere sweep (radius 0: a ray) that
// belongs to neither `ignoreA` nor `ignoreB` (nor their children).
std::optional<RaycastHit> FirstHit(Vec3 origin, Vec3 direction, float distance, float radius, LayerMask mask,
                                   const GameObject* ignoreA, const GameObject* ignoreB = nullptr);

// Nothing but the target itself lies between `eye` and its aim point (the
// viewer's own colliders do not count).
bool CanSee(Vec3 eye, const GameObject& viewer, const GameObject& target, float maxDistance, LayerMask mask);

// `direction` turned off by a random angle up to `maxDegrees`, spread
// evenly over the cone.
Vec3 Scatter(Vec3 direction, float maxDegrees);

// The target is a kit character or the kit player that has died.
bool IsDead(const GameObject& target);

// Turns `t` about the vertical toward `point`, at most `maxDegrees`; returns
// the angle left between its facing and the point, in degrees (ignoring height).
float TurnTowards(Transform& t, Vec3 point, float maxDegrees);

}  // namespace kit_targeting

}  // namespace sortie
