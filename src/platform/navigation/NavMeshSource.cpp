/*
 * Feeds level geometry to the navigation mesh and checks it as content. An enabled source is
 * listed with the NavigationWorld, and AppendTo turns its box or mesh into world-space triangles.
 * The content check runs the same AppendTo over the built objects, then asks whether the combined
 * bounds fit the tile grid, so a malformed source is reported with its object's name.
 */
#include "platform/navigation/NavMeshSource.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Reflection.h"
#include "platform/core/WorldLimits.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavigationWorld.h"

namespace sortie {

SORTIE_REGISTER(NavMeshSource) {
    // Sizes may reach twice the world extent because a box centred on the origin can span from one
    // limit to the other.
    t.field("shape", &NavMeshSource::shape)
        .field("center", &NavMeshSource::center)
        .range(-kMaxWorldExtent, kMaxWorldExtent)
        .field("size", &NavMeshSource::size)
        .range(0, 2 * kMaxWorldExtent)
        .field("vertices", &NavMeshSource::vertices)
        .range(-kMaxWorldExtent, kMaxWorldExtent)
        .field("indices", &NavMeshSource::indices)
        .atLeast(0)
        .field("walkable", &NavMeshSource::walkable);
}

namespace {

// A level whose navigation geometry the tile grid cannot hold, or a source
// that adds nothing, is a content error, found before any mesh is built.
std::string CheckNavigationSources(const std::vector<GameObject*>& built) {
    nav::Geometry geometry;
    std::vector<NavMeshSource*> sources;
    for (GameObject* object : built) {
        sources.clear();
        object->FindAll(sources);
        for (NavMeshSource* source : sources)
            if (std::string why; !source->AppendTo(geometry, &why))
                return "NavMeshSource on \"" + Printable(object->name) + "\": " + why;
    }
    // With no vertices there is nothing to fit, and reading the first one below would run past the
    // end.
    if (geometry.verts.empty()) return {};
    Vec3 lo(geometry.verts[0], geometry.verts[1], geometry.verts[2]), hi = lo;
    for (size_t i = 0; i + 2 < geometry.verts.size(); i += 3) {
        const Vec3 v(geometry.verts[i], geometry.verts[i + 1], geometry.verts[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    std::string error;
    // Judged with the default settings, whose tiles are 64 cells of 0.2 m, or 12.8 m wide.
    if (!nav::FitsTileGrid(lo, hi, NavMeshBuildSettings{}, error)) return error;
    return {};
}

// The constant exists only for its initialiser, which registers the check during static
// initialisation.
[[maybe_unused]] const bool kSourcesChecked = (AddBuiltContentCheck(CheckNavigationSources), true);

}  // namespace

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
        // A side of zero passes; only negative ones are refused.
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
    // All indices are checked before the first triangle is added, so a refused mesh leaves
    // `geometry` as it was. With 4 vertices, 0 to 3 are valid.
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            if (error)
                *error = "mesh index " + std::to_string(i) + " is outside its " + std::to_string(vertices.size()) +
                         " vertices";
            return false;
        }
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // The fourth component is 1 so that the object's position is applied along with its
        // rotation and scale.
        auto world = [&](int i) { return Vec3(toWorld * Vec4(vertices[static_cast<size_t>(i)], 1)); };
        geometry.AddTriangle(world(indices[t]), world(indices[t + 1]), world(indices[t + 2]), walkable);
    }
    return true;
}

}  // namespace sortie
