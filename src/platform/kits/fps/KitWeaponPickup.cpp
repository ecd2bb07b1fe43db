/*
 * Gives the player a weapon or ammunition, or passes the matter to the game. A trigger entry looks
 * for a living player above the collider and hands its switcher to PickUp, which other code can
 * also call directly. PickUp finds the weapon through the switcher's list and changes that
 * weapon's own state.
 */
#include "platform/kits/fps/KitWeaponPickup.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/physics/Collider.h"

namespace sortie {

SORTIE_REGISTER(KitWeaponPickup) {
    t.field("weaponNumber", &KitWeaponPickup::weaponNumber)
        .field("ammo", &KitWeaponPickup::ammo)
        .field("removeOnUse", &KitWeaponPickup::removeOnUse);
}

void KitWeaponPickup::OnTriggerEnter(Collider& other) {
    KitPlayer* player = other.gameObject().FindInParents<KitPlayer>();
    if (!player || player->dead() || !player->weapons) return;
    PickUp(*player->weapons);
}

KitWeaponPickup::Outcome KitWeaponPickup::PickUp(KitWeaponSwitcher& switcher) {
    if (used_) return Outcome::Nothing;
    // An index outside the list, or an empty entry, ends as Nothing with a warning, and the
    // pick-up stays usable.
    GameObject* w = weaponNumber >= 0 && weaponNumber < static_cast<int>(switcher.weapons.size())
                        ? switcher.weapons[weaponNumber].get()
                        : nullptr;
    KitWeapon* weapon = w ? w->Find<KitWeapon>() : nullptr;
    if (!weapon) {
        LogWarning("KitWeaponPickup: the player has no weapon " + std::to_string(weaponNumber));
        return Outcome::Nothing;
    }
    Outcome outcome;
    if (!weapon->have) {
        weapon->have = true;
        weapon->AddAmmo(ammo);
        switcher.StartSelectWeapon(weaponNumber);
        outcome = Outcome::GaveWeapon;
    } else if (removeOnUse && weapon->CanTakeAmmo()) {
        weapon->AddAmmo(ammo);
        outcome = Outcome::GaveAmmo;
    } else {
        KitHooksInstalled().AddAndSelectWeapon(weaponNumber);
        outcome = Outcome::AskedGame;
    }
    if (removeOnUse) {
        // Set before Destroy, so a further call, say for another of the player's colliders,
        // returns Nothing instead of giving twice.
        used_ = true;
        Engine::Current().Destroy(&gameObject());
    }
    return outcome;
}

}  // namespace sortie
