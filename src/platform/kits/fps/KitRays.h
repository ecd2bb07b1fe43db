#pragma once
// The rays the kit casts from the player's eye: the first solid thing on
// the ray that is not part of the one casting it (its own capsule, the
// weapon in its hand, a grenade just thrown).
#include <optional>

#include "platform/physics/Physics.h"

namespace sortie {

class GameObject;

std::optional<RaycastHit> KitRaycast(Vec3 origin, Vec3 direction, float range, LayerMask mask,
                                     const GameObject* ignoreRoot);

}  // namespace sortie
