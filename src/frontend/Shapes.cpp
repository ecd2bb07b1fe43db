/*
 * Builds meshes by appending pieces to a ShapeMesh: Quad adds a flat face, Revolve sweeps a
 * profile around Y and Disc adds a round end. Each piece notes how many positions are already
 * there and offsets its indices by that, so pieces can follow one another in one mesh. Positions,
 * normals and texture coordinates must grow together, since one index reads all three. Authored
 * meshes go through FlatOrSmoothMesh first and get their texture coordinates from the result.
 */
#include "frontend/Shapes.h"

#include <cmath>

#include "platform/render/MeshAsset.h"

namespace sortie::frontend {

namespace {
// u and v are half edges, so the face is twice as long as each. They must be ordered so that
// cross(v, u) points along the normal; swapping them turns the triangles to face the other way.
void Quad(ShapeMesh& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    const Vec3 corners[] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    const Vec2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(normal);
        m.uvs.push_back(uvs[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Rings of a surface of revolution about Y: `profile` gives (radius, y, normal) per ring.
struct RingPoint {
    float radius, y;
    Vec2 normal;  // (outward, up)
};
void Revolve(ShapeMesh& m, const std::vector<RingPoint>& profile, int segments) {
    const auto base = static_cast<uint32_t>(m.positions.size());
    // A profile needs at least one point. The small floor keeps a flat one from dividing by zero.
    const float bottom = profile.front().y, height = std::max(profile.back().y - bottom, 1e-6f);
    for (const RingPoint& r : profile)
        for (int s = 0; s <= segments; ++s) {
            m.uvs.push_back({static_cast<float>(s) / static_cast<float>(segments), (r.y - bottom) / height});
            const float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * math::kPi;
            const float c = std::cos(a), sn = std::sin(a);
            m.positions.push_back({r.radius * c, r.y, r.radius * sn});
            m.normals.push_back(math::Normalized(Vec3(r.normal.x * c, r.normal.y, r.normal.x * sn)));
        }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t ring = 0; ring + 1 < profile.size(); ++ring)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // b is the vertex at the same angle as a, one ring further along the profile.
            const uint32_t a = base + ring * stride + s, b = a + stride;
            for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
        }
}

// The end has vertices of its own, even where its rim touches a wall, because a vertex carries one
// normal and the edge must stay sharp.
void Disc(ShapeMesh& m, float y, float up, int segments) {
    const auto centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back({0, y, 0});
    m.normals.push_back({0, up, 0});
    m.uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        const float a = static_cast<float>(s) / static_cast<float>(segments) * 2 * math::kPi;
        m.positions.push_back({0.5f * std::cos(a), y, 0.5f * std::sin(a)});
        m.normals.push_back({0, up, 0});
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    // The rim's segments + 1 vertices follow the centre, so centre + 2 + s still exists for the
    // last segment.
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        for (uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) m.indices.push_back(i);
}
}  // namespace

ShapeMesh BoxShape() {
    ShapeMesh m;
    const Vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    Quad(m, x, z, y, {1, 0, 0});
    Quad(m, -x, y, z, {-1, 0, 0});
    Quad(m, y, x, z, {0, 1, 0});
    Quad(m, -y, z, x, {0, -1, 0});
    Quad(m, z, y, x, {0, 0, 1});
    Quad(m, -z, x, y, {0, 0, -1});
    return m;
}

ShapeMesh SphereShape(int segments, int rings) {
    ShapeMesh m;
    std::vector<RingPoint> profile;
    for (int r = 0; r <= rings; ++r) {
        // The angle runs from the bottom pole to the top one, hence the minus on the cosine:
        // Revolve takes the first ring as the bottom, where v is 0.
        const float polar = static_cast<float>(r) / static_cast<float>(rings) * math::kPi;
        const float s = std::sin(polar), c = -std::cos(polar);
        profile.push_back({0.5f * s, 0.5f * c, {s, c}});
    }
    Revolve(m, profile, segments);
    return m;
}

ShapeMesh CylinderShape(int segments) {
    ShapeMesh m;
    Revolve(m, {{0.5f, -0.5f, {1, 0}}, {0.5f, 0.5f, {1, 0}}}, segments);
    Disc(m, 0.5f, 1, segments);
    Disc(m, -0.5f, -1, segments);
    return m;
}

ShapeMesh CapsuleShape(float height, int segments, int rings) {
    ShapeMesh m;
    // A height of 2 gives 0.5: the caps are centred at -0.5 and 0.5 and the poles lie at -1 and 1.
    // A height of 1 or less gives 0, a plain sphere.
    const float straight = std::max(0.0f, height - 1) * 0.5f;  // half the straight part
    std::vector<RingPoint> profile;
    for (int r = 0; r <= rings; ++r) {  // the bottom cap, from the pole up
        const float polar = static_cast<float>(r) / static_cast<float>(rings) * 0.5f * math::kPi;
        const float s = std::sin(polar), c = -std::cos(polar);
        profile.push_back({0.5f * s, -straight + 0.5f * c, {s, c}});
    }
    // The equator is in the profile twice, once per cap, with the same outward normal. The strip
    // Revolve puts between the two is the straight wall, so it needs no piece of its own.
    for (int r = 0; r <= rings; ++r) {  // the top cap, from the equator up
        const float polar = 0.5f * math::kPi + static_cast<float>(r) / static_cast<float>(rings) * 0.5f * math::kPi;
        const float s = std::sin(polar), c = -std::cos(polar);
        profile.push_back({0.5f * s, straight + 0.5f * c, {s, c}});
    }
    Revolve(m, profile, segments);
    return m;
}

ShapeMesh PlaneShape() {
    ShapeMesh m;
    Quad(m, Vec3(0), {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    return m;
}

namespace {
ShapeMesh FlatOrSmoothMesh(const MeshAsset& mesh);
// Metres across the two axes the face spans most.
Vec2 PlanarUv(Vec3 p, Vec3 normal) {
    // The axis the normal leans on most is dropped: (0, 0.9, 0.4) gives x and z. Ties go to x,
    // then y.
    const Vec3 a = glm::abs(normal);
    if (a.x >= a.y && a.x >= a.z) return {p.z, p.y};
    if (a.y >= a.z) return {p.x, p.z};
    return {p.x, p.y};
}
}  // namespace

ShapeMesh MeshShape(const MeshAsset& mesh) {
    ShapeMesh m = FlatOrSmoothMesh(mesh);
    m.uvs.reserve(m.positions.size());
    // The projection reads the finished normals, so this has to follow FlatOrSmoothMesh.
    for (size_t i = 0; i < m.positions.size(); ++i) m.uvs.push_back(PlanarUv(m.positions[i], m.normals[i]));
    return m;
}

namespace {
ShapeMesh FlatOrSmoothMesh(const MeshAsset& mesh) {
    ShapeMesh m;
    const size_t n = mesh.vertices.size();
    auto valid = [&](int i) { return i >= 0 && static_cast<size_t>(i) < n; };
    // A mesh with matching normals keeps its vertices, shared ones included. An empty mesh also
    // comes this way and stays empty.
    if (mesh.normals.size() == n) {
        m.positions = mesh.vertices;
        m.normals = mesh.normals;
        // One or two indices left over at the end are ignored, and a triangle with an index out of
        // range is dropped whole, so the rest stay in threes.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            if (valid(mesh.indices[i]) && valid(mesh.indices[i + 1]) && valid(mesh.indices[i + 2]))
                for (size_t k = 0; k < 3; ++k) m.indices.push_back(static_cast<uint32_t>(mesh.indices[i + k]));
        return m;
    }
    // Flat normals rule out sharing, so each triangle gets three new vertices: a cube of 8
    // vertices and 12 triangles becomes 36.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (!valid(mesh.indices[i]) || !valid(mesh.indices[i + 1]) || !valid(mesh.indices[i + 2])) continue;
        const Vec3 a = mesh.vertices[mesh.indices[i]], b = mesh.vertices[mesh.indices[i + 1]],
                   c = mesh.vertices[mesh.indices[i + 2]];
        // Counter-clockwise seen from the front in a left-handed world.
        const Vec3 normal = math::Normalized(glm::cross(c - a, b - a));
        for (Vec3 p : {a, b, c}) {
            m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
            m.positions.push_back(p);
            m.normals.push_back(normal);
        }
    }
    return m;
}

}  // namespace

}  // namespace sortie::frontend
