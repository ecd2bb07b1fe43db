#pragma once
// Damage inside the kits. A shot or an explosion first offers each hit to
// the game (KitHooks::Hit); when the game does not take it, the hit goes to
// the nearest KitDamageable on the hit collider's object or its parents.
// The kit player, kit explosives and the kit's own characters implement
// KitDamageable.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/KitHooks.h"

namespace sortie {

class KitDamageable : public Component {
    SORTIE_TYPE(KitDamageable)
public:
    // One hit of a shot or an explosion (hit.explosion) on this thing.
    virtual void TakeKitDamage(const KitHit& hit) = 0;
};

// Offers the hit to the game, then to the kit's damageable on the hit
// object (found with FindInParents). Returns true if anyone took it.
bool DeliverKitHit(const KitHit& hit);

// The kit damageable a hit on this object reaches, or null.
KitDamageable* FindKitDamageable(GameObject& object);

}  // namespace sortie
