#pragma once
// A rigid body puts its object under the simulation. The solid colliders on
// its object and on its children (down to any child with a body of its own)
// make up its shape; its trigger colliders ride along with it.
//
// The body and its object's transform stay in step: before every physics
// step the world reads the object's pose if code moved it (a teleport) or,
// for a kinematic body, takes the pose given to MovePosition/MoveRotation
// or the transform; after the step it writes the simulated pose back to the
// object of every dynamic body. The body's centre of mass is its object's
// origin.
//
// Fields may be changed at any time; they take effect at the next physics
// step. A disabled body is taken out of the world and its colliders become
// static ones until it is enabled again.
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsTypes.h"

class btCollisionShape;
class btRigidBody;

namespace sortie {

class Collider;
class PartGroup;
class PhysicsWorld;

// Bits of RigidBody::constraints: axes (in world space) along which the body
// may not move or about which it may not turn.
enum RigidBodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class RigidBody : public Component {
    SORTIE_TYPE(RigidBody)
public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1;
    // Slows the body down: each physics step its velocity is divided by
    // (1 + drag × step length). angularDrag does the same for its spin.
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    // Moved only by code (MovePosition/MoveRotation or its transform); pushes
    // dynamic bodies but is not pushed.
    bool isKinematic = false;
    int constraints = kFreezeNone;  // RigidBodyConstraints bits
    // Navigation treats the body's object as an obstacle to carve around.
    bool navigationObstacle = false;

    // Metres per second; radians per second for the spin.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    // Velocity of a world point moving with the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    // The body's pose as the simulation has it.
    Vec3 position() const;
    Quat rotation() const;

    // Forces on a kinematic body, or on a body out of the world, do nothing.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `explosionPosition`: the strength falls off
    // linearly from `force` at the explosion to nothing at `radius` (a radius
    // of 0 or less reaches any distance with full strength) and a body
    // beyond the radius is not pushed. The push is aimed from a point
    // `upwardsModifier` below the explosion, which lifts what it throws.
    void AddExplosionForce(float force, Vec3 explosionPosition, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // A kinematic body travels to the pose during the next physics step,
    // pushing what is in the way; a dynamic one is placed there at once.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    bool freezeRotation() const { return (constraints & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool freeze);

    bool isInWorld() const { return inWorld_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    Motion motion() const { return isKinematic ? Motion::Kinematic : Motion::Dynamic; }
    void ApplyPendingSettings();
    Collider* ChildCollider(int index) const;

    PhysicsWorld* world_ = nullptr;
    // Set while the body is parked in a part group: its colliders ride in
    // the group's object and its own Bullet body is out of Bullet's world.
    PartGroup* group_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCollisionShape> shape_;  // the compound of its solid colliders (or an empty shape)
    std::vector<Collider*> solids_;            // in compound order
    std::vector<Collider*> triggers_;          // trigger colliders riding with it
    PhysicsProxy proxy_;
    bool inWorld_ = false;
    bool needsRebuild_ = false;  // its set of colliders changed
    int registryIndex_ = -1;
    // What the world last applied, to tell what code changed since.
    float appliedMass_ = -1;
    float appliedDrag_ = -1;
    float appliedAngularDrag_ = -1;
    float appliedStep_ = 0;
    bool appliedGravity_ = true;
    bool appliedKinematic_ = false;
    int appliedConstraints_ = -1;
    uint64_t syncedVersion_ = ~uint64_t(0);
    // The object's world scale when its colliders last looked at it (NaN: never).
    Vec3 syncedScale_{std::numeric_limits<float>::quiet_NaN()};
    // Velocities set while the body is out of the world, used when it enters.
    Vec3 pendingVelocity_{0};
    Vec3 pendingAngularVelocity_{0};
    // Velocity going into the current step (for the relative velocity of contacts).
    Vec3 stepStartVelocity_{0};
    bool hasMoveTarget_ = false;
    Vec3 movePosition_{0};
    Quat moveRotation_{1, 0, 0, 0};
};

}  // namespace sortie
