/*
 * Gives both weapon store layouts one way to charge the purse, check a name and work out a
 * weapon's state, so that they agree on all three.
 */
#include "menus/WeaponStoreCommon.h"

#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "menus/WeaponsStoreController.h"
#include "platform/core/Log.h"

namespace sortie::weapon_store {

bool TakeCash(int price) {
    StoreManager* store = StoreManager::Instance();
    // A purse of exactly `price` is enough and ends at 0.
    if (!store || store->GetTotalCoins() < price) return false;
    store->consumeCoins(price);
    return true;
}

bool KnownWeapon(WeaponsStoreController& weapons, const std::string& weaponName, const char* screen) {
    if (weapons.FindWeapon(weaponName)) return true;
    LogWarning(std::string(screen) + ": there is no weapon \"" + weaponName + "\" in the catalogue");
    return false;
}

RowState StateOf(WeaponsStoreController& weapons, const std::string& weaponName) {
    // Tested first because a weapon in hand can also be recorded as purchased, and would then show
    // as Equip.
    if (weapons.GetEquipedWeapon() == weaponName) return RowState::Equipped;
    if (weapons.GetWeaponStatus(weaponName) == PrefValues::kPurchased) return RowState::Equip;
    return RowState::Buy;
}

}  // namespace sortie::weapon_store
