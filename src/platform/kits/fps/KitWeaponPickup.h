#pragma once
// A weapon lying in the level, picked up when the player walks into its
// trigger (or by PickUp). For a weapon the player does not carry yet it
// hands it over and selects it; for a carried one it adds ammunition; and
// for a carried weapon that cannot take more (full, a pick-up that stays,
// or a knife) the game is asked to add and select it
// (KitHooks::AddAndSelectWeapon with the weapon's index in the weapon order).
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitWeaponSwitcher;

class KitWeaponPickup : public Component {
    SORTIE_TYPE(KitWeaponPickup)
public:
    int weaponNumber = 0;     // index in the player's weapon order
    int ammo = 30;            // rounds added to the reserve
    bool removeOnUse = true;  // the pick-up goes away once used

    enum class Outcome { Nothing, GaveWeapon, GaveAmmo, AskedGame };
    Outcome PickUp(KitWeaponSwitcher& switcher);

    void OnTriggerEnter(Collider& other) override;

private:
    bool used_ = false;
};

}  // namespace sortie
