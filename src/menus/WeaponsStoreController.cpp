/*
 * Ownership, the equipped weapon's name and the grenade stock live in the preference store and are
 * read and written there at each call, so no copy in memory can go stale. Prices and stats come
 * from the catalogue list in memory, which this code only reads. First-run values are filled in
 * when the component is created, before a screen asks about a weapon's status. Recording a
 * purchase or an equip checks neither cash nor ownership: the caller does that first.
 */
#include "menus/WeaponsStoreController.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "menus/LongLivedManager.h"
#include "menus/PrefKeys.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

SORTIE_REGISTER(WeaponsStoreController::Weapons) {
    using W = WeaponsStoreController::Weapons;
    t.field("WeaponName", &W::WeaponName)
        .field("Price", &W::Price).atLeast(0)  // a price below zero would pay the buyer
        .field("Damage", &W::Damage)
        .field("Accuracy", &W::Accuracy)
        .field("Reload", &W::Reload)
        .field("FireRate", &W::FireRate)
        .field("DamageBar", &W::DamageBar)
        .field("AccuracyBar", &W::AccuracyBar)
        .field("ReloadBar", &W::ReloadBar)
        .field("FireRateBar", &W::FireRateBar);
}

SORTIE_REGISTER(WeaponsStoreController) {
    t.field("AllWeapons", &WeaponsStoreController::AllWeapons)
        .field("GrenadePrice", &WeaponsStoreController::GrenadePrice).atLeast(0)
        .field("GrenadeCount", &WeaponsStoreController::GrenadeCount).atLeast(0)
        .method("PurchaseWeapon", &WeaponsStoreController::PurchaseWeapon)
        .method("EquipWeapon", &WeaponsStoreController::EquipWeapon)
        .method("UnlockAllWeapons", &WeaponsStoreController::UnlockAllWeapons)
        .method("GiveGrenade", &WeaponsStoreController::GiveGrenade)
        .method("consumeGrenade", &WeaponsStoreController::consumeGrenade);
}

namespace {

// The stock is 32-bit in the store; a gift past the range sticks at its end.
int SaturatingSum(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void WeaponsStoreController::OnCreated() {
    longlived::Claim(*this, ObjCreated);
    // Every copy runs it, the one about to go too: it only fills what is missing.
    SetIntialReference();
}

// The weapon loop stands before the flag check on purpose: behind it, a weapon added to the
// catalogue after the first run would never get its key.
void WeaponsStoreController::SetIntialReference() {
    PreferenceStore& prefs = Preferences();
    for (const Weapons& w : AllWeapons)
        if (!prefs.HasKey(w.WeaponName)) prefs.SetString(w.WeaponName, PrefValues::kNotOwned);
    // The flag guards the grenade stock. Without it, each new copy of this component would set the
    // stock back to the first-run count.
    if (prefs.HasKey(PrefKeys::kSetWeaponsRef)) return;
    prefs.SetInt(PrefKeys::kTotalGrenades, PrefFirstRun::kGrenades);
    prefs.SetString(PrefKeys::kSetWeaponsRef, PrefValues::kSet);
}

std::string WeaponsStoreController::GetWeaponStatus(const std::string& weaponName) {
    return Preferences().GetString(weaponName);
}

// The weapon's name is itself the preference key, so it must not match a key used for something
// else. Buying twice writes the same value again.
void WeaponsStoreController::PurchaseWeapon(const std::string& weaponName) {
    Preferences().SetString(weaponName, PrefValues::kPurchased);
}

void WeaponsStoreController::EquipWeapon(const std::string& weaponName) {
    Preferences().SetString(PrefKeys::kEquiped, weaponName);
}

std::string WeaponsStoreController::GetEquipedWeapon() { return Preferences().GetString(PrefKeys::kEquiped); }

void WeaponsStoreController::UnlockAllWeapons() {
    for (const Weapons& w : AllWeapons) PurchaseWeapon(w.WeaponName);
}

// The loop runs to the end without a break, which is what lets the last of several equal names
// win. The pointer leads into AllWeapons and holds only until that list changes.
const WeaponsStoreController::Weapons* WeaponsStoreController::FindWeapon(const std::string& weaponName) const {
    const Weapons* found = nullptr;
    for (const Weapons& w : AllWeapons)
        if (w.WeaponName == weaponName) found = &w;
    return found;
}

// A price of 0 can also be a real one; a caller that must tell it from an unknown name asks
// FindWeapon.
int WeaponsStoreController::GetWeaponPrice(const std::string& name) {
    const Weapons* w = FindWeapon(name);
    return w ? w->Price : 0;
}
int WeaponsStoreController::GetWeaponDamage(const std::string& name) {
    const Weapons* w = FindWeapon(name);
    return w ? w->Damage : 0;
}
int WeaponsStoreController::GetWeaponAccuracy(const std::string& name) {
    const Weapons* w = FindWeapon(name);
    return w ? w->Accuracy : 0;
}
int WeaponsStoreController::GetWeaponReload(const std::string& name) {
    const Weapons* w = FindWeapon(name);
    return w ? w->Reload : 0;
}
int WeaponsStoreController::GetWeaponFireRate(const std::string& name) {
    const Weapons* w = FindWeapon(name);
    return w ? w->FireRate : 0;
}

int WeaponsStoreController::GetGrenadeCount() { return Preferences().GetInt(PrefKeys::kTotalGrenades); }

void WeaponsStoreController::GiveGrenade(int amount) {
    // The stock is widened before the sum: 2147483647 plus 5 is worked out in 64 bits and stored
    // as 2147483647, where a 32-bit sum would overflow.
    Preferences().SetInt(PrefKeys::kTotalGrenades, SaturatingSum(int64_t{GetGrenadeCount()} + amount));
}

void WeaponsStoreController::consumeGrenade(int amount) {
    const int stock = GetGrenadeCount();
    // A stock of 3 less 1 leaves 2; at 0 or below, 0 is written whatever the amount.
    Preferences().SetInt(PrefKeys::kTotalGrenades, stock >= 1 ? SaturatingSum(int64_t{stock} - amount) : 0);
}

}  // namespace sortie
