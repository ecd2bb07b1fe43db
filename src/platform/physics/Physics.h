/*
 * Forwards static calls to the physics world, looking it up through World() on each call and
 * keeping no pointer or other state here. Arguments pass through unchanged, and results come back
 * as the world gives them, apart from one answer that is negated. The defaults for queries are set
 * here: all layers, no distance limit where there is a distance, and triggers left out.
 */
#pragma once
// Shorthands for game code: the running session's physics world, so a
// component can write Physics::Raycast(origin, forward, 100, mask). See
// PhysicsWorld.h for what each query does.
#include <optional>
#include <vector>

#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

class Physics {
public:
    static PhysicsWorld& World();

    // An empty optional means that nothing was hit, so test the result before reading it.
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                             LayerMask mask = kAllLayers,
                                             QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().Raycast(origin, direction, maxDistance, mask, triggers);
    }
    // This overload has no defaults on purpose of overload choice: with them, a call without
    // `ignore` would match both versions and not compile. To pass `ignore`, spell out distance,
    // mask and triggers too.
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                             QueryTriggers triggers, QueryIgnore ignore) {
        return World().Raycast(origin, direction, maxDistance, mask, triggers, ignore);
    }
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                              LayerMask mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().RaycastAll(origin, direction, maxDistance, mask, triggers);
    }
    // The end point sets the reach, so there is no distance to pass; `to` is a position, not a
    // direction.
    static std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, LayerMask mask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().Linecast(from, to, mask, triggers);
    }
    static std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                                float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().SphereCast(origin, radius, direction, maxDistance, mask, triggers);
    }
    static std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers, QueryIgnore ignore) {
        return World().SphereCast(origin, radius, direction, maxDistance, mask, triggers, ignore);
    }
    static std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                                 float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                                                 QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().SphereCastAll(origin, radius, direction, maxDistance, mask, triggers);
    }
    // The pointers are plain and own nothing, so they must not be used once a collider has been
    // destroyed.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().OverlapSphere(center, radius, mask, triggers);
    }
    static bool CheckSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                            QueryTriggers triggers = QueryTriggers::Ignore) {
        return World().CheckSphere(center, radius, mask, triggers);
    }

    // `ignore` defaults to true in both calls; pass false to let the pair or the two layers
    // collide again.
    static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true) { World().IgnoreCollision(a, b, ignore); }
    static void IgnoreLayerCollision(int a, int b, bool ignore = true) { World().IgnoreLayerCollision(a, b, ignore); }
    // The world answers whether two layers collide and this asks whether they are ignored, hence
    // the negation: layers that collide give false here.
    static bool GetIgnoreLayerCollision(int a, int b) { return !World().GetLayerCollision(a, b); }
    static Vec3 gravity() { return World().gravity(); }
    static void SetGravity(Vec3 g) { World().SetGravity(g); }
    // Needed when code moves a static collider and queries in the same step. After a wall is moved
    // from x = 0 to x = 5, a ray finds it at 0 until this call or the next physics step.
    static void SyncTransforms() { World().SyncTransforms(); }
};

}  // namespace sortie
