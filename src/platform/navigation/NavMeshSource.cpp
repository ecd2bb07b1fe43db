#include "platform/navigation/NavMeshSource.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavigationWorld.h"

namespace sortie {

SORTIE_REGISTER(NavMeshSource) {
    t.field("shape", &NavMeshSource::shape)
        .field("center", &NavMeshSource::center)
        .field("size", &NavMeshSource::size)
        .field("vertices", &NavMeshSource::vertices)
        .field("indices", &NavMeshSource::indices)
        .field("walkable", &NavMeshSource::walkable);
}

void NavMeshSource::OnEnabled() {
    world_ = &Engine::Current().Service<NavigationWorld>();
    world_->AddSource(this);
}

void NavMeshSource::OnDisabled() {
    if (world_) world_->RemoveSource(this);
    world_ = nullptr;
}

bool NavMeshSource::AppendTo(nav::Geometry& geometry, std::string* error) const {
    const Mat4 toWorld = transform().LocalToWorld();
    if (shape == NavMeshSourceShape::Box) {
        if (size.x < 0 || size.y < 0 || size.z < 0) {
            if (error) *error = "box size has a negative side";
            return false;
        }
        geometry.AddBox(toWorld, center, size, walkable);
        return true;
    }
    if (indices.size() % 3 != 0) {
        if (error) *error = "mesh has " + std::to_string(indices.size()) + " indices, not a multiple of 3";
        return false;
    }
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            if (error)
                *error = "mesh index " + std::to_string(i) + " is outside its " + std::to_string(vertices.size()) +
                         " vertices";
            return false;
        }
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        auto world = [&](int i) { return Vec3(toWorld * Vec4(vertices[static_cast<size_t>(i)], 1)); };
        geometry.AddTriangle(world(indices[t]), world(indices[t + 1]), world(indices[t + 2]), walkable);
    }
    return true;
}

}  // namespace sortie
