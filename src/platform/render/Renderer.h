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

// What a surface is made of: the texture the window paints on it (made by
// the game's own code) and how rough it is. Plain is the colour alone.
enum class SurfaceMaterial { Plain, Ground, Sand, Concrete, Brick, Metal, Wood, Camouflage };
inline constexpr int kSurfaceMaterials = 8;
// How rough a material is when its renderer does not say: 0 polished, 1 matte.
float DefaultRoughness(SurfaceMaterial m);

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
    // The surface: a texture tinted by `color` and a roughness.
    SurfaceMaterial material = SurfaceMaterial::Plain;
    // Metres one repeat of the texture covers (bricks stay brick-sized on a
    // long wall).
    float textureScale = 1;
    // 0 (polished, a tight highlight) to 1 (matte); below 0 (the default)
    // takes the material's own.
    float roughness = -1;
    // Drawn over the world, after it, on a depth of its own: what the player
    // holds at the eye (the weapon in hand) never sinks into a wall in front
    // of them. It casts no shadow.
    bool firstPerson = false;
    // Shines with its own colour: neither lit nor shaded (a muzzle flash).
    bool emissive = false;

    // The shape's box in the object's own space.
    Bounds localBounds() const;
    // The box around the shape as placed in the world (scale and rotation
    // of the object included).
    Bounds bounds() const;
    // Colour the shape is drawn with: the mesh's colour tinted by `color`.
    Color drawColor() const;
    // `roughness`, or the material's when it is not set.
    float surfaceRoughness() const;

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::PrimitiveShape, {sortie::PrimitiveShape::Mesh, "Mesh"},
                  {sortie::PrimitiveShape::Box, "Box"}, {sortie::PrimitiveShape::Sphere, "Sphere"},
                  {sortie::PrimitiveShape::Capsule, "Capsule"}, {sortie::PrimitiveShape::Cylinder, "Cylinder"},
                  {sortie::PrimitiveShape::Plane, "Plane"})
SORTIE_ENUM_NAMES(sortie::SurfaceMaterial, {sortie::SurfaceMaterial::Plain, "Plain"},
                  {sortie::SurfaceMaterial::Ground, "Ground"}, {sortie::SurfaceMaterial::Sand, "Sand"},
                  {sortie::SurfaceMaterial::Concrete, "Concrete"}, {sortie::SurfaceMaterial::Brick, "Brick"},
                  {sortie::SurfaceMaterial::Metal, "Metal"}, {sortie::SurfaceMaterial::Wood, "Wood"},
                  {sortie::SurfaceMaterial::Camouflage, "Camouflage"})
