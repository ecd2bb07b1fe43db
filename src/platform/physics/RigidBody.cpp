/*
 * Turns requests for velocity, force and pose into work on the Bullet body held in body_. Enabling
 * hands the component to PhysicsWorld, and disabling or destroying it takes it out; inWorld_ tells
 * the methods between whether body_ may be touched. Outside the world, velocities are kept in the
 * pending fields while forces are dropped. The velocity setters and pushes first bring changed
 * fields into Bullet, then act, then wake the body. Moves are only recorded here as a target, with
 * a parked body taken out of its group first.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace sortie {

using bullet::FromBt;
using bullet::ToBt;

RigidBody::RigidBody() { proxy_.body = this; }

RigidBody::~RigidBody() {
    // Checked here as well as in OnDisabled and OnDestroyed, so a body that is not in the world is
    // never handed to RemoveBody.
    if (world_ && inWorld_) world_->RemoveBody(*this);
}

void RigidBody::OnEnabled() { Engine::Current().Service<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisabled() {
    if (world_ && inWorld_) world_->RemoveBody(*this);
}

void RigidBody::OnDestroyed() {
    if (world_ && inWorld_) world_->RemoveBody(*this);
}

void RigidBody::ApplyPendingSettings() {
    // Game code often changes a field and pushes in one go ("not kinematic
    // any more, and away it flies"): the push must see the new settings.
    if (inWorld_ && world_->BodySettingsChanged(*this)) world_->ApplyBodySettings(*this, false);
}

// Finds the solid collider behind a compound child index. An index outside the list, such as -1,
// still has a clear answer when there is just one solid; with three solids, 2 gives the last one
// and -1 gives null.
Collider* RigidBody::ChildCollider(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < solids_.size()) return solids_[static_cast<size_t>(index)];
    return solids_.size() == 1 ? solids_[0] : nullptr;
}

// ------------------------------------------------------------------ state

Vec3 RigidBody::velocity() const { return inWorld_ ? FromBt(body_->getLinearVelocity()) : pendingVelocity_; }

void RigidBody::SetVelocity(Vec3 v) {
    pendingVelocity_ = v;
    if (!inWorld_) return;
    ApplyPendingSettings();
    body_->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake the body, so stopping one that already sleeps leaves it
    // asleep.
    if (glm::dot(v, v) > 0) body_->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return inWorld_ ? FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    pendingAngularVelocity_ = w;
    if (!inWorld_) return;
    ApplyPendingSettings();
    body_->setAngularVelocity(ToBt(w));
    if (glm::dot(w, w) > 0) body_->activate(true);
}

Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    if (!inWorld_) return pendingVelocity_ + glm::cross(pendingAngularVelocity_, worldPoint - position());
    // Bullet wants the arm from the centre of mass in world axes, so the point is shifted but not
    // rotated. A spin of (0, 0, 2) at arm (1, 0, 0) adds (0, 2, 0) to the linear velocity.
    return FromBt(body_->getVelocityInLocalPoint(ToBt(worldPoint) - body_->getWorldTransform().getOrigin()));
}

// A parked body (PhysicsWorld.h) is where its object is.
Vec3 RigidBody::position() const {
    if (!inWorld_ || group_) return const_cast<RigidBody*>(this)->transform().position();
    return FromBt(body_->getWorldTransform().getOrigin());
}

Quat RigidBody::rotation() const {
    if (!inWorld_ || group_) return const_cast<RigidBody*>(this)->transform().rotation();
    return FromBt(body_->getWorldTransform().getRotation());
}

// ------------------------------------------------------------------ forces

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Bullet stores the inverse mass, with 0 for a body that cannot be pushed; returning 0 for it
// avoids a division by zero.
btScalar BulletMass(const btRigidBody& b) { return b.getInvMass() > 0 ? 1 / b.getInvMass() : 0; }
}  // namespace

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!inWorld_ || isKinematic) return;
    // Must come before the switch, which reads the mass back from Bullet: a mass changed just
    // before the push already counts.
    ApplyPendingSettings();
    if (!Finite(force)) return LogError("RigidBody.AddForce on \"" + gameObject().name + "\": the force is not finite");
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's own division by it: an acceleration of 3 on a
        // mass of 4 becomes a force of 12, which again speeds the body up by 3.
        case ForceMode::Acceleration: body_->applyCentralForce(f * BulletMass(*body_)); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body_->applyCentralImpulse(f * BulletMass(*body_)); break;
    }
    // Bullet's apply calls do not wake a sleeping body, so without this the push would have no
    // visible effect.
    body_->activate(true);
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!inWorld_ || isKinematic) return;
    ApplyPendingSettings();
    if (!Finite(force) || !Finite(worldPoint))
        return LogError("RigidBody.AddForceAtPosition on \"" + gameObject().name + "\": the force is not finite");
    btVector3 f = ToBt(force);
    btVector3 arm = ToBt(worldPoint) - body_->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: body_->applyForce(f, arm); break;
        case ForceMode::Acceleration: body_->applyForce(f * BulletMass(*body_), arm); break;
        case ForceMode::Impulse: body_->applyImpulse(f, arm); break;
        case ForceMode::VelocityChange: body_->applyImpulse(f * BulletMass(*body_), arm); break;
    }
    body_->activate(true);
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!inWorld_ || isKinematic) return;
    ApplyPendingSettings();
    if (!Finite(torque)) return LogError("RigidBody.AddTorque on \"" + gameObject().name + "\": the torque is not finite");
    btVector3 t = ToBt(torque);
    // Modes that ignore mass scale by the inertia, so the spin-up is the same for any body.
    btMatrix3x3 inertia = body_->getInvInertiaTensorWorld().inverse();
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(t); break;
        case ForceMode::Acceleration: body_->applyTorque(inertia * t); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            // Setting the spin directly bypasses the angular factor that Bullet's torque calls
            // apply themselves, so it is multiplied in here to keep frozen axes from turning.
            body_->setAngularVelocity(body_->getAngularVelocity() + t * body_->getAngularFactor());
            break;
    }
    body_->activate(true);
}

void RigidBody::AddExplosionForce(float force, Vec3 explosionPosition, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!inWorld_ || isKinematic) return;
    if (!std::isfinite(force) || !Finite(explosionPosition) || !std::isfinite(radius) || !std::isfinite(upwardsModifier))
        return LogError("RigidBody.AddExplosionForce on \"" + gameObject().name + "\": an argument is not finite");
    Vec3 at = position();
    // Distance to the nearest part of the body, so a big body whose centre is
    // out of reach is still caught by its near side.
    float distance = glm::length(at - explosionPosition);
    for (Collider* c : solids_) {
        Bounds b = c->bounds();
        // Clamping the explosion point into the box gives the box's nearest point; an explosion
        // inside it has distance 0 and hits at full strength.
        distance = std::min(distance, glm::length(glm::clamp(explosionPosition, b.min, b.max) - explosionPosition));
    }
    float falloff = 1;
    if (radius > 0) {
        if (distance > radius) return;
        // With a radius of 10 and a distance of 2.5 the falloff is 0.75, so a force of 400 pushes
        // with 300.
        falloff = 1 - distance / radius;
    }
    Vec3 from = explosionPosition - Vec3(0, upwardsModifier, 0);
    Vec3 direction = math::Normalized(at - from);
    if (direction == Vec3(0)) direction = math::Up();  // a body at the centre goes straight up
    // Acts on the centre of mass, so the blast adds no spin.
    AddForce(direction * (force * falloff), mode);
}

void RigidBody::MovePosition(Vec3 p) {
    if (!Finite(p)) return LogError("RigidBody.MovePosition on \"" + gameObject().name + "\": not a finite position");
    // Fills in the half of the target not given, so the body keeps its rotation. If MoveRotation
    // already set a target, that rotation stands and the two calls combine in either order.
    if (!hasMoveTarget_) moveRotation_ = rotation();
    movePosition_ = p;
    hasMoveTarget_ = true;
    if (group_) world_->Unpark(*this);  // Bullet makes the move
}

void RigidBody::MoveRotation(Quat q) {
    if (!hasMoveTarget_) movePosition_ = position();
    moveRotation_ = glm::normalize(q);
    hasMoveTarget_ = true;
    if (group_) world_->Unpark(*this);
}

void RigidBody::Sleep() {
    if (!inWorld_) return;
    // Velocities are cleared first, or the body would resume its old motion on waking.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    if (!inWorld_) return;
    if (isKinematic) return;  // kinematic bodies never sleep
    body_->forceActivationState(ACTIVE_TAG);
    // Also resets Bullet's deactivation timer, so the body does not drop straight back to sleep.
    body_->activate(true);
}

bool RigidBody::IsSleeping() const { return inWorld_ && body_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::SetFreezeRotation(bool freeze) {
    // Position bits are kept, but unfreezing clears rotation axes that were frozen singly too: 10
    // (position Y and rotation X) becomes 58 when frozen and 2 when unfrozen.
    constraints = freeze ? (constraints | kFreezeRotation) : (constraints & ~kFreezeRotation);
}

SORTIE_REGISTER(RigidBody) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("constraints", &RigidBody::constraints)
        .field("navigationObstacle", &RigidBody::navigationObstacle)
        .method("WakeUp", &RigidBody::WakeUp)
        .method("Sleep", &RigidBody::Sleep);
}

}  // namespace sortie
