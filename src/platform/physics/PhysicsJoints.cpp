// The physics world's side of joints: which are built, when, and from what
// frames (see Joint.h).
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

using bullet::ToBt;

namespace {

// The rotation that takes `from` onto `to` (both unit length).
Quat RotationBetween(Vec3 from, Vec3 to) {
    const float d = glm::dot(from, to);
    if (d > 0.99999f) return math::Identity();
    if (d < -0.99999f) {
        Vec3 side = std::abs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        return glm::angleAxis(math::kPi, glm::normalize(glm::cross(from, side)));
    }
    return glm::normalize(Quat(1 + d, glm::cross(from, to)));
}

bool Simulated(const RigidBody* b) { return b && !b->isKinematic; }

}  // namespace

size_t PhysicsWorld::BuiltJointCount() const {
    size_t n = 0;
    for (const Joint* j : joints_) n += j->isBuilt() ? 1 : 0;
    return n;
}

void PhysicsWorld::AddJoint(Joint& j) {
    if (j.registryIndex_ >= 0) return;
    j.world_ = this;
    j.registryIndex_ = static_cast<int>(joints_.size());
    joints_.push_back(&j);
    ++jointsEpoch_;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    TakeDownJoint(j);
    if (j.registryIndex_ < 0) return;
    const size_t i = static_cast<size_t>(j.registryIndex_);
    joints_[i] = joints_.back();
    joints_[i]->registryIndex_ = static_cast<int>(i);
    joints_.pop_back();
    j.registryIndex_ = -1;
    ++jointsEpoch_;
}

void PhysicsWorld::TakeDownJoint(Joint& j) {
    if (!j.constraint_) return;
    world_->removeConstraint(j.constraint_);
    delete j.constraint_;
    j.constraint_ = nullptr;
    --builtJoints_;
    j.builtA_ = j.builtB_ = nullptr;
}

void PhysicsWorld::TakeDownJointsOf(const RigidBody& b) {
    const btRigidBody* bt = b.body_.get();
    for (Joint* j : joints_)
        if (j->constraint_ && (j->builtA_ == bt || j->builtB_ == bt)) TakeDownJoint(*j);
}

// Runs after the bodies took this step's settings, before Bullet steps.
// Whether a joint is wanted only changes with its bodies (coming, going,
// switching between kinematic and simulated, joining or leaving a part
// group), its connected body, or joints coming and going; a step with none
// of these (every step of a crowd walking about) looks at nothing more.
void PhysicsWorld::UpdateJoints() {
    const bool anyChange = jointsEpoch_ != jointsSeenEpoch_;
    jointsSeenEpoch_ = jointsEpoch_;
    for (Joint* j : joints_) {
        if (!anyChange && j->judgedConnected_ == j->connectedBody.Id()) continue;
        j->judgedConnected_ = j->connectedBody.Id();
        RigidBody* a = j->body();
        RigidBody* b = j->connectedBody.get();
        // A joint whose other body was destroyed does not fall back to the world.
        const bool toWorld = j->connectedBody.Id() == ObjectId{};
        const bool bodiesThere = InBullet(a) && (toWorld || InBullet(b));
        const bool wanted = bodiesThere && a != b && (Simulated(a) || Simulated(b));
        if (j->constraint_ && (!wanted || j->builtA_ != a->body_.get() || j->builtB_ != (b ? b->body_.get() : nullptr)))
            TakeDownJoint(*j);
        if (wanted && !j->constraint_) BuildJoint(*j, *a, b);
    }
}

void PhysicsWorld::BuildJoint(Joint& j, RigidBody& a, RigidBody* b) {
    // Frame A: at the anchor, turned so that the constraint's own axis (Z
    // for a hinge, X for the others) lies along the joint's axis.
    Vec3 axis = j.LocalAxis();
    axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(1, 0, 0);
    const bool hinge = dynamic_cast<HingeJoint*>(&j) != nullptr;
    const Quat turn = RotationBetween(hinge ? Vec3(0, 0, 1) : Vec3(1, 0, 0), axis);
    const Transform& ta = a.transform();
    // Scale does not reach Bullet bodies: the anchor is taken in scaled local space.
    const btTransform frameA = bullet::Pose(j.anchor * ta.globalScale(), turn);
    // Frame B: the same world frame seen from B (or the world), so the pose
    // at this moment is the joint's rest pose.
    const btTransform worldA = a.body_->getWorldTransform() * frameA;
    const btTransform frameB = b ? b->body_->getWorldTransform().inverse() * worldA : worldA;
    j.constraint_ = j.Build(*a.body_, b ? b->body_.get() : nullptr, frameA, frameB);
    j.builtA_ = a.body_.get();
    j.builtB_ = b ? b->body_.get() : nullptr;
    world_->addConstraint(j.constraint_, /*disableCollisionsBetweenLinkedBodies=*/!j.enableCollision);
    ++builtJoints_;
    a.body_->activate(true);
    if (b) b->body_->activate(true);
}

}  // namespace sortie
