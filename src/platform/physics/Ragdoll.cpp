#include "platform/physics/Ragdoll.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

SORTIE_REGISTER(Ragdoll) {
    t.field("simulated", &Ragdoll::simulated).method("GoLimp", &Ragdoll::GoLimp);
}

void Ragdoll::OnCreated() {
    CollectParts();
    Apply(Vec3(0));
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
    Apply(velocity);
}

void Ragdoll::Apply(Vec3 velocity) {
    if (simulated) KeepPartsApart();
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
}

}  // namespace sortie
