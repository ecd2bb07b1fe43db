#include "platform/kits/fps/KitRays.h"

#include "platform/core/GameObject.h"

namespace sortie {

std::optional<RaycastHit> KitRaycast(Vec3 origin, Vec3 direction, float range, LayerMask mask,
                                     const GameObject* ignoreRoot) {
    if (!ignoreRoot) return Physics::Raycast(origin, direction, range, mask);
    for (RaycastHit& hit : Physics::RaycastAll(origin, direction, range, mask)) {
        GameObject* o = hit.gameObject.get();
        if (o && o->transform().IsChildOf(&ignoreRoot->transform())) continue;
        return hit;
    }
    return std::nullopt;
}

}  // namespace sortie
