#include "platform/physics/Ragdoll.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

SORTIE_REGISTER(Ragdoll) {
    t.field("simulated", &Ragdoll::simulated)
        .field("settleSeconds", &Ragdoll::settleSeconds)
        .field("stillSpeed", &Ragdoll::stillSpeed)
        .field("stillSpin", &Ragdoll::stillSpin)
        .field("longestFall", &Ragdoll::longestFall)
        .method("GoLimp", &Ragdoll::GoLimp);
}

void Ragdoll::OnCreated() {
    CollectParts();
    Apply(Vec3(0));
}

void Ragdoll::OnEnabled() {
    if (!simulated) GroupParts();
}

void Ragdoll::OnDisabled() { ReleaseParts(); }

// Animated parts ride together from the next step on (those enabled by then).
void Ragdoll::GroupParts() { Engine::Current().Service<PhysicsWorld>().GroupParts(*this, parts_); }

void Ragdoll::ReleaseParts() {
    if (Engine* engine = Engine::CurrentOrNull())
        if (PhysicsWorld* world = engine->FindService<PhysicsWorld>()) world->ReleaseParts(*this);
}

void Ragdoll::CollectParts() {
    std::vector<RigidBody*> found;
    gameObject().FindAllInChildren<RigidBody>(found, /*includeInactive=*/true);
    parts_.clear();
    for (RigidBody* b : found) parts_.emplace_back(b);
}

// Animated parts are kinematic and never push each other; the rule is only
// needed (and only paid for) once the ragdoll falls.
void Ragdoll::KeepPartsApart() {
    if (partsKeptApart_) return;
    partsKeptApart_ = true;
    std::vector<Collider*> colliders;
    gameObject().FindAllInChildren<Collider>(colliders, /*includeInactive=*/true);
    PhysicsWorld& world = Engine::Current().Service<PhysicsWorld>();
    for (size_t i = 0; i < colliders.size(); ++i)
        for (size_t k = i + 1; k < colliders.size(); ++k) world.IgnoreCollision(colliders[i], colliders[k]);
}

void Ragdoll::SetSimulated(bool on, Vec3 velocity) {
    simulated = on;
    settled_ = false;
    stillFor_ = 0;
    fallingFor_ = 0;
    Apply(velocity);
}

void Ragdoll::OnPhysicsStep() {
    if (!simulated || settled_ || settleSeconds <= 0) return;
    fallingFor_ += Time::fixedDeltaTime();
    if (fallingFor_ >= longestFall) return Settle();
    for (const Ref<RigidBody>& part : parts_) {
        const RigidBody* b = part.get();
        if (b && (glm::length(b->velocity()) > stillSpeed || glm::length(b->angularVelocity()) > stillSpin)) {
            stillFor_ = 0;
            return;
        }
    }
    stillFor_ += Time::fixedDeltaTime();
    if (stillFor_ >= settleSeconds) Settle();
}

void Ragdoll::Settle() {
    settled_ = true;
    // Walked in place (the predicate never stops the walk): bodies settle
    // in the middle of a fight, where a frame allocates nothing.
    gameObject().FindInChildrenWhere<Collider>([](Collider& c) {
        c.SetEnabled(false);
        return false;
    });
    for (const Ref<RigidBody>& part : parts_)
        if (RigidBody* b = part.get()) b->SetEnabled(false);
}

void Ragdoll::Apply(Vec3 velocity) {
    if (simulated) {
        // Every part a body of its own before any is let go.
        ReleaseParts();
        KeepPartsApart();
    }
    for (const Ref<RigidBody>& part : parts_) {
        RigidBody* b = part.get();
        if (!b) continue;
        b->isKinematic = !simulated;
        b->useGravity = simulated;
        if (simulated) {
            b->SetVelocity(velocity);
            b->SetAngularVelocity(Vec3(0));
        }
    }
    if (!simulated && enabled() && gameObject().activeInHierarchy()) GroupParts();
}

}  // namespace sortie
