#pragma once
// Joints hold two rigid bodies together (or one body to the world where it
// stands) on Bullet constraints. A joint sits on the object of its first
// body and names the second in `connectedBody`; `anchor` is the pivot in
// the first object's local space.
//
// The constraint is built from the bodies' poses at the moment it is
// built, so whatever pose the two bodies hold then is the joint's rest
// pose: nothing pulls them anywhere at that instant. It is built at the
// first physics step in which both bodies are in the world and at least one
// of them is simulated (two kinematic bodies need no joint: the animation
// moves both), and taken down again when both are kinematic, when either
// body leaves the world or when the joint is disabled. A ragdoll that goes
// from kinematic to simulated therefore starts from the animated pose
// without a jolt.
//
//   {"type": "HingeJoint", "connectedBody": "torso/body", "anchor": [0, 0.2, 0],
//    "axis": [1, 0, 0], "lowerAngle": -90, "upperAngle": 0}
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace sortie {

class PhysicsWorld;
class RigidBody;

class Joint : public Component {
    SORTIE_TYPE(Joint)
public:
    ~Joint() override;

    // The other body; none joins this body to the world.
    Ref<RigidBody> connectedBody;
    // The pivot, in this object's local space.
    Vec3 anchor{0};
    // The two joined bodies touch each other (by default they pass through).
    bool enableCollision = false;

    // The constraint is in the world this physics step.
    bool isBuilt() const { return constraint_ != nullptr; }
    // The rigid body on this object (looked up when the joint is enabled), or null.
    RigidBody* body() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

protected:
    Joint() = default;
    // A new Bullet constraint (the caller owns it) between the two frames
    // (each in its body's own space; `b` null joins `a` to the world, whose
    // frame is Bullet's fixed body at the origin, so `frameB` is in world space).
    virtual btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                     const btTransform& frameB) const = 0;
    // The axis the joint turns about (or twists about), in local space.
    virtual Vec3 LocalAxis() const { return Vec3(1, 0, 0); }

private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    Ref<RigidBody> body_;
    btTypedConstraint* constraint_ = nullptr;  // owned; taken down by the world
    btRigidBody* builtA_ = nullptr;
    btRigidBody* builtB_ = nullptr;
    // The connected body the world last judged the joint with.
    ObjectId judgedConnected_{};
    int registryIndex_ = -1;
};

// Turns about one axis, optionally between two angles (degrees; the
// current pose is 0).
class HingeJoint : public Joint {
    SORTIE_TYPE(HingeJoint)
public:
    Vec3 axis{1, 0, 0};
    bool useLimits = true;
    float lowerAngle = -90;
    float upperAngle = 90;

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                             const btTransform& frameB) const override;
    Vec3 LocalAxis() const override { return axis; }
};

// A ball joint whose swing is held inside a cone around `axis` (half-angles
// in degrees, in the two directions across it) and whose twist about the
// axis is held to `twistSpan`: shoulders, hips, the neck.
class ConeTwistJoint : public Joint {
    SORTIE_TYPE(ConeTwistJoint)
public:
    Vec3 axis{0, -1, 0};
    float swingSpan1 = 45;
    float swingSpan2 = 45;
    float twistSpan = 20;

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                             const btTransform& frameB) const override;
    Vec3 LocalAxis() const override { return axis; }
};

// Holds the two bodies in their pose relative to each other.
class FixedJoint : public Joint {
    SORTIE_TYPE(FixedJoint)

protected:
    btTypedConstraint* Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                             const btTransform& frameB) const override;
};

}  // namespace sortie
