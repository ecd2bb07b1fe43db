#pragma once
// Triangle meshes of the primitive shapes, built once on the CPU: unit
// shapes centred on the origin that a renderer's size scales (a capsule is
// built for its proportions, since stretching would flatten its ends).
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace sortie {
class MeshAsset;
}

namespace sortie::frontend {

// Texture coordinates run 0 ... 1 over each face of a box and plane, and
// around (u) and up (v) a round shape; the renderer scales them to metres.
struct ShapeMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
};

ShapeMesh BoxShape();                 // edges of 1
ShapeMesh SphereShape(int segments = 32, int rings = 16);  // diameter 1
ShapeMesh CylinderShape(int segments = 32);  // diameter 1, height 1 along Y
// Diameter 1; `height` (at least 1) is the full height, ends included.
ShapeMesh CapsuleShape(float height, int segments = 32, int rings = 8);
ShapeMesh PlaneShape();               // 1 x 1 in XZ, facing +Y
// An authored mesh; without normals (or with a wrong number of them) each
// triangle gets its own flat normal. Its texture coordinates are taken from
// the position across the face's two widest axes, in metres.
ShapeMesh MeshShape(const MeshAsset& mesh);

}  // namespace sortie::frontend
