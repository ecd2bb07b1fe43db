#pragma once
// The player's walker: an upright capsule moved by code with Move, which
// sweeps it through the world and slides it along what it meets, climbs
// ledges up to `stepOffset`, treats slopes steeper than `slopeLimit` as
// walls, and keeps `skinWidth` of clearance from surfaces.
//
// The mover is a collider: rays and overlaps find it, rigid bodies bump
// into it (it pushes them, they do not push it), and the triggers it walks
// through report to both sides like any other. It is not pushed by the
// simulation and does not fall by itself: gravity is the caller's vertical
// speed, or use SimpleMove. What Move runs into is reported at the end of
// the call to the components of the mover's object that implement
// ControllerHitReceiver.
//
// The capsule stands upright whatever the object's rotation and ignores its
// scale; `center` offsets it from the object's origin.
#include <vector>

#include "platform/physics/Collider.h"

namespace sortie {

class CharacterMover;

enum CollisionFlags : int {
    kCollisionNone = 0,
    kCollisionSides = 1,
    kCollisionAbove = 2,
    kCollisionBelow = 4,
};

struct ControllerHit {
    Ref<CharacterMover> controller;
    Ref<Collider> collider;      // what the capsule ran into
    Ref<RigidBody> rigidbody;    // its body, if any
    Ref<GameObject> gameObject;  // the collider's object
    Vec3 point{0};
    Vec3 normal{0};              // of the surface hit, facing the capsule
    Vec3 moveDirection{0};       // of the part of the move that was stopped
    float moveLength = 0;        // how long that part was meant to be
};

// Components that want the mover's hits implement this as well.
class ControllerHitReceiver {
public:
    virtual ~ControllerHitReceiver() = default;
    virtual void OnControllerHit(const ControllerHit& hit) = 0;
};

class CharacterMover : public Collider {
    SORTIE_TYPE(CharacterMover)
public:
    float radius = 0.5f;
    float height = 2.0f;      // the full capsule, end caps included; crouch by lowering it
    Vec3 center{0};
    float stepOffset = 0.3f;  // tallest ledge walked onto without jumping
    float slopeLimit = 45;    // degrees; steeper ground is a wall
    float skinWidth = 0.02f;  // clearance kept from surfaces

    // Moves by `motion` (world space, metres) as far as the world lets it.
    // Returns the CollisionFlags of what it touched.
    int Move(Vec3 motion);
    // Walks at `speed` (metres per second; its vertical part is ignored) for
    // this frame or step, falling under the world's gravity. Returns isGrounded().
    bool SimpleMove(Vec3 speed);

    // Standing on something after the last move.
    bool isGrounded() const { return (flags_ & kCollisionBelow) != 0; }
    int collisionFlags() const { return flags_; }
    // Distance actually covered by the last move over the frame time.
    Vec3 velocity() const { return velocity_; }
    // True if the capsule, standing where it is, could be `newHeight` tall
    // without running into anything (to tell whether a crouch may end).
    bool CanResizeTo(float newHeight);

protected:
    ShapeSignature Signature() const override;
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale, std::string& error) const override;
    Vec3 LocalCenter() const override { return center; }
    bool IsCharacter() const override { return true; }

private:
    friend class PhysicsWorld;
    friend class MoverSweep;
    friend class MoverOverlap;
    enum class Phase { Up, Side, Down };
    struct SweepHit {
        float distance = 0;
        Vec3 point{0};
        Vec3 normal{0};
        Collider* collider = nullptr;
    };

    bool Sweep(Vec3 from, Vec3 direction, float distance, SweepHit& hit) const;
    Vec3 Slide(Vec3 position, Vec3 motion, Phase phase);
    Vec3 Depenetrate(Vec3 position);
    bool ProbeGround(Vec3 position);
    void PlaceCapsule(Vec3 capsuleCenter);
    void DeliverHits();
    float WalkableNormalY() const;

    int flags_ = kCollisionNone;
    bool steepLanding_ = false;  // the last move came down on a slope too steep to stand on
    Vec3 velocity_{0};
    float fallSpeed_ = 0;  // SimpleMove's own vertical speed
    std::vector<ControllerHit> hits_;
    std::vector<ControllerHit> tryHits_[2], deliveryCopy_;
    bool delivering_ = false;
};

}  // namespace sortie
