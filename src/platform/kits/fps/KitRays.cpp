/*
 * Casts one physics ray that passes through trigger colliders and hands `ignoreRoot` on as the
 * object to ignore.
 */
#include "platform/kits/fps/KitRays.h"

#include "platform/core/GameObject.h"

namespace sortie {

std::optional<RaycastHit> KitRaycast(Vec3 origin, Vec3 direction, float range, LayerMask mask,
                                     const GameObject* ignoreRoot) {
    return Physics::Raycast(origin, direction, range, mask, QueryTriggers::Ignore, QueryIgnore{ignoreRoot, nullptr});
}

}  // namespace sortie
