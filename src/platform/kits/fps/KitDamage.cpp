/*
 * Routes a hit to one taker: the game's hook has first refusal, then the closest live damageable
 * at or above the struck object gets it.
 */
#include "platform/kits/fps/KitDamage.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(KitDamageable) {}

KitDamageable* FindKitDamageable(GameObject& object) {
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        // A damageable that is not live is passed over, and the search goes on upwards to the next
        // parent.
        if (KitDamageable* d = t->gameObject().FindWhere<KitDamageable>([](const KitDamageable& d) { return d.IsLive(); }))
            return d;
    }
    return nullptr;
}

bool DeliverKitHit(const KitHit& hit) {
    if (KitHooksInstalled().Hit(hit)) return true;
    GameObject* object = hit.object.get();
    if (!object) return false;
    KitDamageable* target = FindKitDamageable(*object);
    if (!target) return false;
    target->TakeKitDamage(hit);
    return true;
}

}  // namespace sortie
