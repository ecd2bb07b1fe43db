#pragma once
// Marks level geometry the navigation mesh is built from: floors, ramps and
// walls carry one. A walkable source can be walked on where it is flat
// enough; a blocking one (walls, crates, cliffs) only keeps agents out.
// Sources are read when the mesh is built: enabling or disabling one
// rebuilds the tiles under it at the next frame; after moving or reshaping
// one, call NavigationWorld::RequestRebuild().
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class NavigationWorld;
namespace nav {
struct Geometry;
}

enum class NavMeshSourceShape { Box, Mesh };

class NavMeshSource : public Component {
    SORTIE_TYPE(NavMeshSource)
public:
    NavMeshSourceShape shape = NavMeshSourceShape::Box;
    // Box: centre and size in the object's own space.
    Vec3 center{0};
    Vec3 size{1};
    // Mesh: vertices in the object's own space and three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool walkable = true;

    void OnEnabled() override;
    void OnDisabled() override;

    // Adds this source's triangles, in world space. A malformed mesh adds
    // nothing and explains why in `error`.
    bool AppendTo(nav::Geometry& geometry, std::string* error) const;

private:
    friend class NavigationWorld;
    NavigationWorld* world_ = nullptr;
    // What the world last built from this source, to rebuild only there.
    bool built_ = false;
    Vec3 builtMin_{0}, builtMax_{0};
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::NavMeshSourceShape, {sortie::NavMeshSourceShape::Box, "Box"},
                  {sortie::NavMeshSourceShape::Mesh, "Mesh"})
