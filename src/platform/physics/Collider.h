#pragma once
// Colliders give an object a shape in the physics world. A collider on an
// object with a rigid body, or on a child of one, moves with that body (all
// of a body's solid colliders form one compound shape); any other collider
// is static, and follows its object's transform when code moves it (the
// world picks the new place up at the next physics step or SyncTransforms).
//
// The collider's layer and tag are its object's. A disabled collider, or
// one on an inactive object, is not in the world: nothing hits it and it
// touches nothing. Sizes, isTrigger and the layer may be changed at run
// time; the world takes them up at the next physics step. Sizes are scaled
// by the object's world scale. To set a new collider up before it enters
// the world, add it to an inactive object and activate that afterwards.
//
// Triggers report overlaps (OnTriggerEnter/Stay/Exit) instead of colliding.
// A pair of colliders only ever reports anything when at least one side
// moves: a trigger needs a rigid body or the character mover on one side,
// a solid contact needs a non-kinematic rigid body on one side (see
// PhysicsWorld.h for how contacts are delivered).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsTypes.h"

class btCollisionObject;
class btCollisionShape;

namespace sortie {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
    SORTIE_TYPE(Collider)
public:
    ~Collider() override;

    bool isTrigger = false;

    // The rigid body this collider moves with (on its object or an
    // ancestor), or null for a static collider.
    RigidBody* attachedRigidbody() const { return body_; }
    // In the physics world right now (enabled, active and with a valid shape).
    bool isInWorld() const { return placement_ != Placement::None; }
    // Where the world last put the shape; empty bounds at the object's
    // position while the collider is out of the world.
    Bounds bounds() const;
    // Colliders made earlier sort first in query results.
    uint64_t creationOrder() const { return serial_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // The numbers that decide the shape; when they change the shape is rebuilt.
    using ShapeSignature = std::array<float, 8>;

protected:
    Collider();
    virtual ShapeSignature Signature() const = 0;
    // Builds the shape in the object's space at the given world scale; on
    // bad sizes returns null and says why.
    virtual std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const = 0;
    // Offset of the shape's centre in the object's space.
    virtual Vec3 LocalCenter() const { return Vec3(0); }
    virtual bool IsCharacter() const { return false; }
    // Colliders that may not ride in a compound of a moving body say so here.
    virtual bool SuitsMovingBody() const { return true; }

private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend class CharacterMover;
    friend class MoverSweep;
    friend class MoverOverlap;
    friend struct ColliderQueryFilter;

    enum class Placement : uint8_t { None, Standalone, Compound };

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // its own object when not in a body's compound
    PhysicsProxy proxy_;
    RigidBody* body_ = nullptr;
    Placement placement_ = Placement::None;
    int childIndex_ = -1;     // in the body's compound
    int registryIndex_ = -1;  // in the world's list of enabled colliders
    // What the world last built and placed, to tell what code changed since.
    ShapeSignature builtSignature_{};
    Vec3 builtScale_{1};
    bool builtTrigger_ = false;
    int builtLayer_ = 0;
    bool shapeFailed_ = false;
    uint64_t syncedVersion_ = ~uint64_t(0);
    // When the body this collider rides on was last looked for: the world's
    // body count of changes and the session's re-parentings at that moment.
    uint64_t homeBodiesEpoch_ = ~uint64_t(0);
    uint64_t homeHierarchyVersion_ = ~uint64_t(0);
    uint64_t serial_ = 0;
    int pairCount_ = 0;    // contact pairs the world tracks for this collider
    int ignoreCount_ = 0;  // IgnoreCollision entries naming this collider
};

// A box of `size` (in the object's space) centred on `center`.
class BoxCollider : public Collider {
    SORTIE_TYPE(BoxCollider)
public:
    Vec3 size{1};
    Vec3 center{0};

protected:
    ShapeSignature Signature() const override;
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const override;
    Vec3 LocalCenter() const override { return center; }
};

class SphereCollider : public Collider {
    SORTIE_TYPE(SphereCollider)
public:
    float radius = 0.5f;
    Vec3 center{0};

protected:
    ShapeSignature Signature() const override;
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const override;
    Vec3 LocalCenter() const override { return center; }
};

enum class CapsuleDirection { X, Y, Z };

// A capsule whose `height` is the full length, end caps included, along `direction`.
class CapsuleCollider : public Collider {
    SORTIE_TYPE(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleDirection direction = CapsuleDirection::Y;
    Vec3 center{0};

protected:
    ShapeSignature Signature() const override;
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const override;
    Vec3 LocalCenter() const override { return center; }
};

// A triangle mesh in the object's space: `indices` holds three vertex
// numbers per triangle. Meant for static level geometry; with `convex` set
// the hull of the vertices is used instead, which may also ride on a moving
// rigid body. Edits made to the fields after the collider entered the world
// take effect through SetMesh.
class MeshCollider : public Collider {
    SORTIE_TYPE(MeshCollider)
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool convex = false;

    void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newIndices);

protected:
    ShapeSignature Signature() const override;
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const override;
    bool SuitsMovingBody() const override { return convex; }

private:
    int meshVersion_ = 0;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::CapsuleDirection, {sortie::CapsuleDirection::X, "X"}, {sortie::CapsuleDirection::Y, "Y"},
                  {sortie::CapsuleDirection::Z, "Z"})
