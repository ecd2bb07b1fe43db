#pragma once
// The weapon store's list: one row of controls per catalogue weapon (buy,
// equip, the equipped marker), the grenade pack, and every weapon at once
// for 10000 cash. Rows are bound to weapon names by the content.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;
class MainUIController;

class WeaponSelectionUI : public Component {
    SORTIE_TYPE(WeaponSelectionUI)
public:
    // Indexed like the catalogue; the buy list's length is how many rows show.
    std::vector<Ref<GameObject>> WeaponBuyBtn;
    std::vector<Ref<GameObject>> WeaponEquipButton;
    std::vector<Ref<GameObject>> WeaponEquipped;
    std::vector<Ref<GameObject>> UnlockButtons;
    Ref<MainUIController> ref_MainUIController;

    static constexpr int kUnlockAllPrice = 10000;

    void PurchaseWeapon(const std::string& weaponName);
    void EquipWeapon(const std::string& weaponName);
    void PurchaseGrenade();
    void UnlockAllWithCash();
    void checkWeaponStatus();

    void OnFirstFrame() override;
    void OnEnabled() override;

private:
    void HideUnlockIfAllUnlocked();
    void NotEnoughCash();
};

// After a purchase or an equip on either layout: both show it.
void RefreshWeaponStores();

}  // namespace sortie
