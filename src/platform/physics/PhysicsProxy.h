#pragma once
// Internal to the physics module: what the world knows about each Bullet
// collision object, reached through the object's user pointer. The pair
// rules and the queries read it instead of walking the scene.
#include <cstdint>

#include "platform/physics/PhysicsTypes.h"

namespace sortie {

class Collider;
class PartGroup;
class RigidBody;

enum class Motion : uint8_t {
    Static,     // a collider with no rigid body: stays put unless code moves its object
    Kinematic,  // moved by code (kinematic bodies, the character mover)
    Dynamic,    // moved by the simulation
};

struct PhysicsProxy {
    Collider* collider = nullptr;  // set when the object is one collider's own
    RigidBody* body = nullptr;     // the body object itself, or the body a trigger rides with
    PartGroup* group = nullptr;    // set when the object carries a group's parts (PhysicsWorld.h)
    Motion motion = Motion::Static;
    bool trigger = false;
    LayerMask layers = 0;        // the layers of the colliders in the object
    LayerMask collidesWith = 0;  // the layers any of them may collide with
};

}  // namespace sortie
