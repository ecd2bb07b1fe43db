/*
 * Describes a triangle mesh to the reflection system, checks that its arrays agree with each other
 * and measures its box. Validate() returns an empty string for a sound mesh, otherwise a message
 * about the first fault, opening with the path of the field at fault.
 */
#include "platform/core/Reflection.h"
#include "platform/render/MeshAsset.h"

namespace sortie {

SORTIE_REGISTER(MeshAsset) {
    t.field("vertices", &MeshAsset::vertices)
        .field("normals", &MeshAsset::normals)
        .field("indices", &MeshAsset::indices)
        .field("color", &MeshAsset::color);
}

std::string MeshAsset::Validate() const {
    if (indices.size() % 3 != 0)
        return "/indices: expected whole triangles (a multiple of 3 indices), got " + std::to_string(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        int v = indices[i];
        // The sign is tested before the cast, which would wrap a negative index. With 3 vertices,
        // index 2 passes and 3 is refused.
        if (v < 0 || static_cast<size_t>(v) >= vertices.size())
            return "/indices/" + std::to_string(i) + ": vertex " + std::to_string(v) + " does not exist (" +
                   std::to_string(vertices.size()) + " vertices)";
    }
    if (!normals.empty() && normals.size() != vertices.size())
        return "/normals: expected one normal per vertex (" + std::to_string(vertices.size()) + "), got " +
               std::to_string(normals.size());
    return {};
}

Bounds MeshAsset::localBounds() const {
    if (vertices.empty()) return {};
    // Starts from a real vertex, not the origin: x values 2 and 5 give 2..5, not 0..5.
    Bounds b{vertices.front(), vertices.front()};
    for (Vec3 v : vertices) b.Encapsulate(v);
    return b;
}

}  // namespace sortie
