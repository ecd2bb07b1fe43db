#pragma once
// Something agents must walk around: a wreck, a barricade, a parked truck.
// A carving obstacle (the default) cuts its outline, widened by the agent
// radius, out of the navigation mesh: paths plan around it, and only the
// mesh tiles under it are rebuilt (at the next frame update) when it
// appears, moves more than 5 cm or goes away. A non-carving obstacle is instead a disc that agents steer
// around and are pushed off, like another agent that never moves by
// itself; use it for things that move all the time. A box is avoided as the
// circle around its outline.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/navigation/NavMeshBuilder.h"

namespace sortie {

class NavigationWorld;

enum class NavMeshObstacleShape { Box, Cylinder };

class NavMeshObstacle : public Component {
    SORTIE_TYPE(NavMeshObstacle)
public:
    NavMeshObstacleShape shape = NavMeshObstacleShape::Box;
    Vec3 center{0};  // middle of the shape, in the object's own space
    Vec3 size{1};    // box
    float radius = 0.5f;  // cylinder
    float height = 2.0f;  // cylinder
    bool carve = true;

    void OnEnabled() override;
    void OnDisabled() override;

    // The world-space volume it occupies now.
    nav::CarveVolume Volume() const;
    // Centre and radius of the disc agents avoid (non-carving).
    Vec3 AvoidanceCenter() const;
    float AvoidanceRadius() const;

private:
    friend class NavigationWorld;
    NavigationWorld* world_ = nullptr;
    // Kept by the world: what is carved now, or the crowd slot of the disc.
    bool carved_ = false;
    nav::CarveVolume carvedVolume_;
    int crowdIndex_ = -1;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::NavMeshObstacleShape, {sortie::NavMeshObstacleShape::Box, "Box"},
                  {sortie::NavMeshObstacleShape::Cylinder, "Cylinder"})
