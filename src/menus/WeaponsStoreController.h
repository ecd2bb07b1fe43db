#pragma once
// The weapon catalogue and what the player has of it: which weapons are
// owned (one key per weapon name, "NON" or "Purchase"), which one is
// equipped (the one "_Equiped" key) and the grenade stock. Cash is the
// StoreManager's; the store screens take it before they record a purchase
// here. A weapon's name is its identity everywhere: the catalogue entry,
// its ownership key, the kit's weapon object and the HUD's weapon image.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class WeaponsStoreController : public Component, public LongLivedSingleton<WeaponsStoreController> {
    SORTIE_TYPE(WeaponsStoreController)
public:
    // One weapon of the catalogue. The stats are what the store shows; how
    // the weapon really behaves is the kit weapon's business.
    struct Weapons {
        SORTIE_TYPE(Weapons)
    public:
        std::string WeaponName;
        int Price = 0;
        int Damage = 0;    // percent
        int Accuracy = 0;  // percent
        int Reload = 0;    // seconds
        int FireRate = 0;  // percent
        float DamageBar = 0, AccuracyBar = 0, ReloadBar = 0, FireRateBar = 0;  // stat bar fills, 0 ... 1
    };

    std::vector<Weapons> AllWeapons;  // in store order
    int GrenadePrice = 0;             // cash for one pack
    int GrenadeCount = 0;             // grenades in one pack

    static inline SessionStatic<bool> ObjCreated{false};

    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    // "NON", "Purchase", or empty for a name that has no key.
    std::string GetWeaponStatus(const std::string& weaponName);
    // Records ownership; the screen has taken the cash.
    void PurchaseWeapon(const std::string& weaponName);
    // Ownership is the screen's to check.
    void EquipWeapon(const std::string& weaponName);
    std::string GetEquipedWeapon();
    // Every catalogue weapon becomes owned; the equipped one stays.
    void UnlockAllWeapons();

    // Catalogue lookups by name (the last entry if several share it); 0 for
    // a name that is not in the catalogue.
    int GetWeaponPrice(const std::string& weaponName);
    int GetWeaponDamage(const std::string& weaponName);
    int GetWeaponAccuracy(const std::string& weaponName);
    int GetWeaponReload(const std::string& weaponName);
    int GetWeaponFireRate(const std::string& weaponName);
    // The catalogue entry of that name (the last one), or null.
    const Weapons* FindWeapon(const std::string& weaponName) const;

    int GetGrenadeCount();
    void GiveGrenade(int amount);
    // Never takes a stock of 0 or less below 0.
    void consumeGrenade(int amount);

    void OnCreated() override;

    // First-run values: "NON" for every catalogue weapon without a key (also
    // one added to the catalogue later), and the grenade stock once.
    void SetIntialReference();
};

}  // namespace sortie
