#pragma once
// The vocabulary of the physics service: layer masks, query options, force
// modes, and the hit and contact records handed to game code. Every record
// refers to scene objects through Ref's, so keeping one past the frame is
// safe: a reference to something destroyed since simply tests false.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace sortie {

class Collider;
class GameObject;
class RigidBody;

// One bit per physics layer (0 ... 31); a query or a collision rule looks
// at the layers whose bits are set.
using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr int kLayerCount = 32;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? (1u << layer) : 0u; }

// Queries reach this far when asked for an unlimited distance.
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// Whether a query reports trigger colliders. The game's rays and sweeps
// look for solid things (line of sight, aiming, footing), so every query
// skips triggers unless told otherwise.
enum class QueryTriggers { Ignore, Include };

// Hierarchies a closest-hit query looks through: a shooter's own body and
// weapon, say. Colliders on these objects or their descendants are passed
// over inside the query, so the nearest hit beyond them comes back without
// collecting every hit on the way.
struct QueryIgnore {
    const GameObject* root = nullptr;
    const GameObject* other = nullptr;
};

// How AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,           // newtons, spread over the next physics step (mass matters)
    Acceleration,    // metres per second squared over the next step (mass ignored)
    Impulse,         // newton-seconds, applied at once (mass matters)
    VelocityChange,  // metres per second, applied at once (mass ignored)
};

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};  // surface normal at the hit, facing the query
    float distance = 0;  // from the query's origin along its direction
    Ref<Collider> collider;
    Ref<RigidBody> rigidbody;    // the body the collider moves with, if any
    Ref<GameObject> gameObject;  // the collider's own object
};

struct ContactPoint {
    Vec3 point{0};
    Vec3 normal{0};         // from the other collider toward this one
    float separation = 0;   // negative while the two overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// The points of one touching pair, held in the record itself: a pair of
// colliders touches in at most four points (what the solver keeps per pair),
// so a contact report never asks the heap for a list.
class ContactList {
public:
    static constexpr size_t kCapacity = 4;
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    const ContactPoint& operator[](size_t i) const { return points_[i]; }
    const ContactPoint* begin() const { return points_; }
    const ContactPoint* end() const { return points_ + size_; }
    // Keeps the point when there is room; a fifth point of a pair is dropped.
    bool push_back(const ContactPoint& p) {
        if (size_ == kCapacity) return false;
        points_[size_++] = p;
        return true;
    }
    void clear() { size_ = 0; }

private:
    ContactPoint points_[kCapacity];
    size_t size_ = 0;
};

// What OnCollisionEnter/Stay/Exit receive, seen from the receiving side.
struct Collision {
    Ref<Collider> collider;      // the other side's collider
    Ref<RigidBody> rigidbody;    // the other side's body, if it has one
    Ref<GameObject> gameObject;  // the other collider's object
    Ref<Collider> thisCollider;  // the receiving side's collider
    // Velocity of the other side relative to this one, as both moved going
    // into the step (its length is the impact speed).
    Vec3 relativeVelocity{0};
    // Total impulse the solver applied on this side during the step.
    Vec3 impulse{0};
    ContactList contacts;  // empty in an exit
};

}  // namespace sortie
