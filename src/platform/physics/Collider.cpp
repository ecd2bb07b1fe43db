/*
 * Describes four collider shapes to the physics world and builds their Bullet shapes. Enabling a
 * collider hands it to the PhysicsWorld service. Each subclass then supplies two things: a
 * signature, the numbers whose change calls for a rebuild, and BuildShape, which checks the sizes
 * and returns either a shape with the world scale already worked in or null with a reason. Shapes
 * are built around their own origin and the centre offset travels separately through LocalCenter,
 * except for meshes, whose vertices carry their position. bounds() reads the pose back from
 * whichever Bullet object holds the shape.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/WorldLimits.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

namespace {

uint64_t g_nextSerial = 1;  // only ever grows, so creation order holds across sessions

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// A triangle mesh shape that owns the triangles it refers to.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The Bullet base keeps only a plain pointer to the triangles, so they must live as long as
    // the shape. The base is initialised first, while the parameter still owns the mesh; moving it
    // into mesh_ afterwards leaves the address unchanged.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
        : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace

// ------------------------------------------------------------------ Collider

Collider::Collider() : serial_(g_nextSerial++) {}

// The index test keeps a collider that is not in the world's list from being removed from it.
Collider::~Collider() {
    // Normally the collider left the world when it was disabled; a collider
    // dropped without its callbacks (a discarded load) still must not dangle.
    if (world_ && registryIndex_ >= 0) world_->RemoveCollider(*this);
}

void Collider::OnEnabled() { Engine::Current().Service<PhysicsWorld>().AddCollider(*this); }

void Collider::OnDisabled() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroyed() {
    if (world_) world_->ColliderDestroyed(*this);
}

// Finds the shape's pose by where it is held: its own object, a part group's compound or the
// body's shape. Any placement other than None and Standalone relies on body_ being set.
Bounds Collider::bounds() const {
    if (!isInWorld() || !shape_) {
        Vec3 p = const_cast<Collider*>(this)->transform().position();
        return {p, p};
    }
    btTransform pose;
    if (placement_ == Placement::Standalone) {
        pose = object_->getWorldTransform();
    } else if (PartGroup* g = body_->group_) {
        // Riding in a part group: the group's pose and the collider's place in it.
        PhysicsWorld::ReadyForTest(g->object.get());
        // childIndex_ counts within whichever compound holds the shape, here the group's and
        // further down the body's own.
        pose = g->object->getWorldTransform() * g->shape->getChildTransform(childIndex_);
    } else {
        // On a body: the body's pose, and its place in the body's compound if it has one.
        pose = body_->body_->getWorldTransform();
        const btCollisionShape* shape = body_->body_->getCollisionShape();
        // A body whose shape is not a compound carries the collider's shape directly, so there is
        // no child transform to apply.
        if (shape->isCompound()) pose = pose * static_cast<const btCompoundShape*>(shape)->getChildTransform(childIndex_);
    }
    btVector3 lo, hi;
    // The result is aligned to the world axes, so turning a shape can widen it: a unit cube turned
    // 45 degrees about Y measures about 1.41 across in X and Z.
    shape_->getAabb(pose, lo, hi);
    return {bullet::FromBt(lo), bullet::FromBt(hi)};
}

SORTIE_REGISTER(Collider) { t.field("isTrigger", &Collider::isTrigger); }

// ------------------------------------------------------------------ BoxCollider

Collider::ShapeSignature BoxCollider::Signature() const {
    // Unused places stay 0 so that they never look like a change. The world scale is not among
    // these numbers; it reaches BuildShape as an argument.
    return {size.x, size.y, size.z, center.x, center.y, center.z, 0, 0};
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vec3 scale, std::string& error) const {
    if (!Finite(size) || !Finite(center)) {
        error = "box size and center must be finite numbers";
        return nullptr;
    }
    // Bullet takes half extents. The absolute value lets negative sizes and mirrored scales give a
    // proper box: size (2, 1, 4) at scale (-1, 2, 0.5) gives half extents (1, 1, 1).
    Vec3 half = glm::abs(size * scale) * 0.5f;
    return std::make_unique<btBoxShape>(bullet::ToBt(half));
}

// Size is a full width, so it may reach twice the world extent, while the centre has to stay
// within it. Negative sizes are accepted here because BuildShape drops the sign.
SORTIE_REGISTER(BoxCollider) {
    t.base<Collider>()
        .field("size", &BoxCollider::size)
        .range(-2 * kMaxWorldExtent, 2 * kMaxWorldExtent)
        .field("center", &BoxCollider::center)
        .range(-kMaxWorldExtent, kMaxWorldExtent);
}

// ------------------------------------------------------------------ SphereCollider

Collider::ShapeSignature SphereCollider::Signature() const {
    return {radius, center.x, center.y, center.z, 0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vec3 scale, std::string& error) const {
    if (!std::isfinite(radius) || radius < 0 || !Finite(center)) {
        error = "sphere radius must be a finite number of at least 0";
        return nullptr;
    }
    // A sphere cannot stretch along one axis, so the largest scale wins: radius 0.5 at scale (1,
    // 3, 2) becomes 1.5.
    float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return std::make_unique<btSphereShape>(radius * s);
}

SORTIE_REGISTER(SphereCollider) {
    t.base<Collider>()
        .field("radius", &SphereCollider::radius)
        .range(0, kMaxWorldExtent)
        .field("center", &SphereCollider::center)
        .range(-kMaxWorldExtent, kMaxWorldExtent);
}

// ------------------------------------------------------------------ CapsuleCollider

Collider::ShapeSignature CapsuleCollider::Signature() const {
    // The direction goes in as its enum number, so turning the capsule from Y to Z changes the
    // signature from 1 to 2 in that place even when no size changes.
    return {radius, height, static_cast<float>(direction), center.x, center.y, center.z, 0, 0};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vec3 scale, std::string& error) const {
    if (!std::isfinite(radius) || !std::isfinite(height) || radius < 0 || height < 0 || !Finite(center)) {
        error = "capsule radius and height must be finite numbers of at least 0";
        return nullptr;
    }
    // The radius scales with the larger of the two cross axes, the length with the axis itself.
    float axisScale = 1, crossScale = 1;
    switch (direction) {
        case CapsuleDirection::X: axisScale = std::abs(scale.x); crossScale = MaxAbs(scale.y, scale.z); break;
        case CapsuleDirection::Y: axisScale = std::abs(scale.y); crossScale = MaxAbs(scale.x, scale.z); break;
        case CapsuleDirection::Z: axisScale = std::abs(scale.z); crossScale = MaxAbs(scale.x, scale.y); break;
    }
    float r = radius * crossScale;
    // Bullet's capsule height covers only the straight part between the cap centres, so both caps
    // come off the full length. Radius 0.5 and height 2 at scale 1 leave 1; at scale (2, 1, 1)
    // along Y the radius becomes 1 and nothing is left, which makes a sphere.
    float straight = std::max(0.0f, height * axisScale - 2 * r);  // a capsule never gets shorter than its caps
    switch (direction) {
        case CapsuleDirection::X: return std::make_unique<btCapsuleShapeX>(r, straight);
        case CapsuleDirection::Z: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

SORTIE_REGISTER(CapsuleCollider) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .range(0, kMaxWorldExtent)
        .field("height", &CapsuleCollider::height)
        .range(0, 2 * kMaxWorldExtent)
        .field("direction", &CapsuleCollider::direction)
        .field("center", &CapsuleCollider::center)
        .range(-kMaxWorldExtent, kMaxWorldExtent);
}

// ------------------------------------------------------------------ MeshCollider

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    // The signature holds counts, not contents. Without this step, swapping 8 vertices for 8
    // others with as many indices would look like no change.
    ++meshVersion_;
}

Collider::ShapeSignature MeshCollider::Signature() const {
    return {static_cast<float>(meshVersion_), convex ? 1.0f : 0.0f, static_cast<float>(vertices.size()),
            static_cast<float>(indices.size()), 0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(Vec3 scale, std::string& error) const {
    for (const Vec3& v : vertices) {
        if (!Finite(v)) {
            error = "mesh vertices must be finite numbers";
            return nullptr;
        }
    }
    // The hull needs only the points, so a convex mesh returns before the index checks and may
    // have no indices at all.
    if (convex) {
        if (vertices.empty()) {
            error = "a convex mesh needs at least one vertex";
            return nullptr;
        }
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounding box update for each point; the single
        // recalcLocalAabb after the loop does it once and must not be dropped.
        for (const Vec3& v : vertices) hull->addPoint(bullet::ToBt(v * scale), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (indices.empty() || indices.size() % 3 != 0) {
        error = "mesh indices must come in threes, one triangle each (got " + std::to_string(indices.size()) + ")";
        return nullptr;
    }
    // Every index is checked before any triangle is added, so the loop below can look up vertices
    // without tests of its own. With no vertices, the first index already fails.
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
            error = "mesh index " + std::to_string(i) + " is not one of the " + std::to_string(vertices.size()) +
                    " vertices";
            return nullptr;
        }
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    // The count is a multiple of three by now, so i + 1 and i + 2 stay inside the list.
    for (size_t i = 0; i < indices.size(); i += 3) {
        mesh->addTriangle(bullet::ToBt(vertices[static_cast<size_t>(indices[i])] * scale),
                          bullet::ToBt(vertices[static_cast<size_t>(indices[i + 1])] * scale),
                          bullet::ToBt(vertices[static_cast<size_t>(indices[i + 2])] * scale));
    }
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

SORTIE_REGISTER(MeshCollider) {
    t.base<Collider>()
        .field("vertices", &MeshCollider::vertices)
        .range(-kMaxWorldExtent, kMaxWorldExtent)
        .field("indices", &MeshCollider::indices)
        .atLeast(0)
        .field("convex", &MeshCollider::convex);
}

}  // namespace sortie
