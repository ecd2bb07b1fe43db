#pragma once
// A triangle mesh authored as data (content/assets/<path>.json):
//   {"type": "MeshAsset", "vertices": [[x, y, z], ...], "normals": [...],
//    "indices": [0, 1, 2, ...], "color": "#808080"}
// Normals are optional (the front end computes flat ones when absent);
// indices come in threes, counter-clockwise seen from the front.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Bounds.h"

namespace sortie {

class MeshAsset : public Asset {
    SORTIE_TYPE(MeshAsset)
public:
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<int> indices;
    Color color = Color::White();

    std::string Validate() const override;
    // Box around the vertices in the mesh's own space.
    Bounds localBounds() const;
};

}  // namespace sortie
