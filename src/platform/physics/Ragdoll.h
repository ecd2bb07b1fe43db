#pragma once
// A ragdoll: the rigid bodies of an object's children, held together by
// their joints, switched as one between following the animation
// (kinematic: the bones move the bodies) and falling under the simulation.
//
// The switch to simulated keeps every part where the animation left it and
// starts them all with the same velocity (the character's own, say), so
// the body neither jumps nor shakes as it goes limp: the joints are built
// from that pose (Joint.h), and parts of one ragdoll never collide with
// each other, so parts that overlap in the animated pose do not push apart.
// A body left to fall freezes where it comes to rest.
//
// While it follows the animation its parts ride in one part group
// (PhysicsWorld.h): shots and blasts find each part as before, at a tenth
// of the physics' cost; the switch lets every part be a body of its own.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Collider;
class RigidBody;

class Ragdoll : public Component {
    SORTIE_TYPE(Ragdoll)
public:
    // Falls under the simulation from the start (a body left behind).
    bool simulated = false;
    // Once every part has lain still this long, the body becomes scenery:
    // its bodies and colliders are switched off (it costs the physics
    // nothing, and shots and walkers pass through it); 0 keeps simulating
    // it for as long as it lies there.
    float settleSeconds = 1.5f;
    // Metres per second, and radians per second, under which a part counts
    // as still (the joints leave a resting body a slight tremble).
    float stillSpeed = 0.08f;
    float stillSpin = 0.8f;
    // A body whose joints keep it trembling becomes scenery this long after
    // it was let go all the same.
    float longestFall = 5;

    bool isSimulated() const { return simulated; }
    // Lets the parts go (or takes them back), each starting at `velocity`.
    void SetSimulated(bool on, Vec3 velocity = Vec3(0));
    void GoLimp() { SetSimulated(true); }
    // The parts' bodies, found when the ragdoll is created.
    const std::vector<Ref<RigidBody>>& parts() const { return parts_; }

    bool isSettled() const { return settled_; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnPhysicsStep() override;

private:
    void CollectParts();
    void KeepPartsApart();
    void Settle();
    void Apply(Vec3 velocity);
    void GroupParts();
    void ReleaseParts();

    std::vector<Ref<RigidBody>> parts_;
    bool partsKeptApart_ = false;
    bool settled_ = false;
    float stillFor_ = 0;
    float fallingFor_ = 0;
};

}  // namespace sortie
