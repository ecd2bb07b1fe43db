/*
 * Describes a drawable shape: its roughness, its colour and the boxes around it. Like the lines,
 * it is listed in RenderWorld while enabled. bounds() builds on localBounds(), which reads `size`
 * differently for each shape, so a new shape needs a case there.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderWorld.h"

namespace sortie {

SORTIE_REGISTER(Renderer) {
    t.field("shape", &Renderer::shape)
        .field("size", &Renderer::size)
        .field("center", &Renderer::center)
        .field("color", &Renderer::color)
        .field("mesh", &Renderer::mesh)
        .field("castShadows", &Renderer::castShadows)
        .field("material", &Renderer::material)
        .field("textureScale", &Renderer::textureScale)
        .range(0.05, 1000)
        .field("roughness", &Renderer::roughness)
        .range(0, 1)
        .field("firstPerson", &Renderer::firstPerson)
        .field("emissive", &Renderer::emissive);
}

float DefaultRoughness(SurfaceMaterial m) {
    switch (m) {
        case SurfaceMaterial::Plain: return 1;
        case SurfaceMaterial::Ground: return 1;
        case SurfaceMaterial::Sand: return 0.95f;
        case SurfaceMaterial::Concrete: return 0.85f;
        case SurfaceMaterial::Brick: return 0.9f;
        case SurfaceMaterial::Metal: return 0.35f;
        case SurfaceMaterial::Wood: return 0.75f;
        case SurfaceMaterial::Camouflage: return 0.9f;
    }
    return 1;
}

// A negative roughness means "take the material's": Metal then gives 0.35, while an explicit 0 is
// kept as 0.
float Renderer::surfaceRoughness() const { return roughness >= 0 ? roughness : DefaultRoughness(material); }

void Renderer::OnEnabled() { Engine::Current().Service<RenderWorld>().Add(this); }
void Renderer::OnDisabled() {
    if (auto* world = Engine::Current().FindService<RenderWorld>()) world->Remove(this);
}

Bounds Renderer::localBounds() const {
    switch (shape) {
        case PrimitiveShape::Mesh:
            if (!mesh) return Bounds::FromCenterSize(center, Vec3(0));
            {
                // A mesh brings its own extent, so `size` plays no part and `center` merely shifts
                // the box.
                Bounds b = mesh->localBounds();
                return {b.min + center, b.max + center};
            }
        case PrimitiveShape::Box: return Bounds::FromCenterSize(center, size);
        // `size.x` is the diameter, here and for the capsule and cylinder, whose full height is
        // `size.y`; the other components are ignored.
        case PrimitiveShape::Sphere: return Bounds::FromCenterSize(center, Vec3(size.x));
        case PrimitiveShape::Capsule:
        case PrimitiveShape::Cylinder: return Bounds::FromCenterSize(center, Vec3(size.x, size.y, size.x));
        case PrimitiveShape::Plane: return Bounds::FromCenterSize(center, Vec3(size.x, 0, size.z));
    }
    return Bounds::FromCenterSize(center, Vec3(0));
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Mat4 toWorld = transform().LocalToWorld();
    Bounds world;
    // The bits of `corner` pick max or min for x, y and z: 5 (binary 101) is max x, min y, max z.
    // All eight corners are needed, because under rotation any of them may end up outermost.
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
               (corner & 4) ? local.max.z : local.min.z);
        Vec3 w = Vec3(toWorld * Vec4(p, 1));
        // The first corner replaces the default box, so its initial values can't widen the result.
        if (corner == 0) world = {w, w};
        else world.Encapsulate(w);
    }
    return world;
}

Color Renderer::drawColor() const {
    // With a mesh the two colours multiply per channel, alpha included: 0.5 and 0.5 give 0.25, and
    // a white renderer colour shows the mesh's own.
    if (shape != PrimitiveShape::Mesh || !mesh) return color;
    const Color& m = mesh->color;
    return {m.r * color.r, m.g * color.g, m.b * color.b, m.a * color.a};
}

}  // namespace sortie
