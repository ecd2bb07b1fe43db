/*
 * Connects joints to the physics world and creates the Bullet constraint for each kind. Enabling a
 * joint looks up its body and registers it; the world later calls Build with two frames it has
 * prepared, and disabling or destroying the joint takes it out again. Angles are kept in degrees
 * and turned into radians only when a constraint is built.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

SORTIE_REGISTER(Joint) {
    t.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("enableCollision", &Joint::enableCollision);
}

SORTIE_REGISTER(HingeJoint) {
    t.base<Joint>()
        .field("axis", &HingeJoint::axis)
        .field("useLimits", &HingeJoint::useLimits)
        .field("lowerAngle", &HingeJoint::lowerAngle)
        .field("upperAngle", &HingeJoint::upperAngle);
}

SORTIE_REGISTER(ConeTwistJoint) {
    t.base<Joint>()
        .field("axis", &ConeTwistJoint::axis)
        .field("swingSpan1", &ConeTwistJoint::swingSpan1)
        .field("swingSpan2", &ConeTwistJoint::swingSpan2)
        .field("twistSpan", &ConeTwistJoint::twistSpan);
}

SORTIE_REGISTER(FixedJoint) { t.base<Joint>(); }

Joint::~Joint() {
    // world_ is null for a joint that was never added, which then has nothing to undo.
    if (world_) world_->RemoveJoint(*this);
}

// Prefers the body found at enabling. If that reference is empty, because the joint was not
// enabled yet or the body is gone, it searches the object afresh without storing the result.
RigidBody* Joint::body() const {
    if (RigidBody* b = body_.get()) return b;
    return gameObject().Find<RigidBody>();
}

void Joint::OnEnabled() {
    // The body is looked up before AddJoint so that the world receives a joint whose body_ is
    // already filled in.
    body_ = gameObject().Find<RigidBody>();
    Engine::Current().Service<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisabled() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::OnDestroyed() {
    if (world_) world_->RemoveJoint(*this);
}

btTypedConstraint* HingeJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                     const btTransform& frameB) const {
    // Bullet's hinge turns about the frames' Z axis; the frames are built so
    // that Z is `axis`.
    auto* hinge = new btHingeConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), frameA, frameB);
    // A Bullet hinge with no limit set turns freely, so skipping this call is all that useLimits =
    // false takes.
    if (useLimits) hinge->setLimit(lowerAngle * math::kDeg2Rad, upperAngle * math::kDeg2Rad);
    return hinge;
}

btTypedConstraint* ConeTwistJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                         const btTransform& frameB) const {
    // Bullet twists about the frames' X axis; the frames put X along `axis`.
    auto* cone = new btConeTwistConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), frameA, frameB);
    // These limits have no switch: every cone-twist joint gets all three. The default twistSpan of
    // 20 becomes about 0.35 radians.
    cone->setLimit(swingSpan1 * math::kDeg2Rad, swingSpan2 * math::kDeg2Rad, twistSpan * math::kDeg2Rad);
    return cone;
}

btTypedConstraint* FixedJoint::Build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                     const btTransform& frameB) const {
    // No limits or axis are needed, since the two frames alone fix the relative pose.
    return new btFixedConstraint(a, b ? *b : btTypedConstraint::getFixedBody(), frameA, frameB);
}

}  // namespace sortie
