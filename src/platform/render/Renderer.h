#pragma once
// Something the front end draws: a primitive shape or a mesh asset, with a
// colour, placed by its object's transform. Switching the component off
// hides it (muzzle flashes, a barrel's model after it blew up).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Bounds.h"
#include "platform/render/MeshAsset.h"

namespace sortie {

enum class PrimitiveShape { Mesh, Box, Sphere, Capsule, Cylinder, Plane };

class Renderer : public Component {
    SORTIE_TYPE(Renderer)
public:
    // Mesh draws `mesh`; the other shapes are unit shapes scaled by `size`.
    PrimitiveShape shape = PrimitiveShape::Box;
    // Box: the edge lengths. Sphere: the diameter (x). Capsule and Cylinder:
    // diameter (x) and full height (y) along local Y. Plane: x and z edge
    // lengths, facing local +Y.
    Vec3 size{1};
    Vec3 center{0};  // offset of the shape in the object's space
    Color color = Color::White();
    AssetRef<MeshAsset> mesh;
    bool castShadows = true;

    // The shape's box in the object's own space.
    Bounds localBounds() const;
    // The box around the shape as placed in the world (scale and rotation
    // of the object included).
    Bounds bounds() const;
    // Colour the shape is drawn with: the mesh's colour tinted by `color`.
    Color drawColor() const;

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::PrimitiveShape, {sortie::PrimitiveShape::Mesh, "Mesh"},
                  {sortie::PrimitiveShape::Box, "Box"}, {sortie::PrimitiveShape::Sphere, "Sphere"},
                  {sortie::PrimitiveShape::Capsule, "Capsule"}, {sortie::PrimitiveShape::Cylinder, "Cylinder"},
                  {sortie::PrimitiveShape::Plane, "Plane"})
