/*
 * Ties an obstacle to the NavigationWorld for as long as it is enabled and works out the space it
 * fills. Volume reads the transform afresh on each call, and the avoidance disc is derived from
 * it, so both follow the object as it moves.
 */
#include "platform/navigation/NavMeshObstacle.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavigationWorld.h"

namespace sortie {

SORTIE_REGISTER(NavMeshObstacle) {
    t.field("shape", &NavMeshObstacle::shape)
        .field("center", &NavMeshObstacle::center)
        .field("size", &NavMeshObstacle::size)
        .field("radius", &NavMeshObstacle::radius)
        .field("height", &NavMeshObstacle::height)
        .field("carve", &NavMeshObstacle::carve);
}

void NavMeshObstacle::OnEnabled() {
    world_ = &Engine::Current().Service<NavigationWorld>();
    world_->AddObstacle(this);
}

void NavMeshObstacle::OnDisabled() {
    if (world_) world_->RemoveObstacle(this);
    world_ = nullptr;
}

nav::CarveVolume NavMeshObstacle::Volume() const {
    if (shape == NavMeshObstacleShape::Box) return nav::CarveVolume::Box(transform().LocalToWorld(), center, size);
    // The cylinder stays upright however the object is turned; only position and scale count. The
    // wider horizontal scale wins: radius 0.5 at scale (2, 1, 3) gives 1.5. Half the height is
    // taken off because `center` is the middle and Cylinder wants the base.
    const Vec3 scale = glm::abs(transform().globalScale());
    const float r = radius * std::max(scale.x, scale.z);
    const float h = height * scale.y;
    return nav::CarveVolume::Cylinder(transform().TransformPoint(center) - Vec3(0, h * 0.5f, 0), r, h);
}

Vec3 NavMeshObstacle::AvoidanceCenter() const {
    const nav::CarveVolume v = Volume();
    return v.cylinder ? v.center : Vec3((v.boundsMin.x + v.boundsMax.x) * 0.5f, v.minY, (v.boundsMin.z + v.boundsMax.z) * 0.5f);
}

float NavMeshObstacle::AvoidanceRadius() const {
    const nav::CarveVolume v = Volume();
    if (v.cylinder) return v.radius;
    const Vec3 c = AvoidanceCenter();
    float r = 0;
    // Reaches the farthest corner, so an outline of 6 by 8 gives radius 5.
    for (const Vec3& p : v.footprint) r = std::max(r, glm::length(Vec2(p.x - c.x, p.z - c.z)));
    return r;
}

}  // namespace sortie
