/*
 * Runs the list layout of the weapon store: it shows the state of each row and carries out
 * purchases, equips and the unlocking of everything. A purchase takes the cash through
 * weapon_store::TakeCash, changes the WeaponsStoreController and only then refreshes the screens;
 * payment comes before the goods because it is the step that can refuse. RefreshWeaponStores
 * covers the carousel layout as well, so a change made on one layout shows on the other. Row
 * states are not stored here; checkWeaponStatus works them out again each time.
 */
#include "menus/WeaponSelectionUI.h"

#include "menus/MainUIController.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "menus/WeaponStoreCommon.h"
#include "menus/WeaponUIController.h"
#include "menus/WeaponsStoreController.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(WeaponSelectionUI) {
    using W = WeaponSelectionUI;
    t.field("WeaponBuyBtn", &W::WeaponBuyBtn)
        .field("WeaponEquipButton", &W::WeaponEquipButton)
        .field("WeaponEquipped", &W::WeaponEquipped)
        .field("UnlockButtons", &W::UnlockButtons)
        .field("ref_MainUIController", &W::ref_MainUIController)
        .method("PurchaseWeapon", &W::PurchaseWeapon)
        .method("EquipWeapon", &W::EquipWeapon)
        .method("PurchaseGrenade", &W::PurchaseGrenade)
        .method("UnlockAllWithCash", &W::UnlockAllWithCash)
        .method("checkWeaponStatus", &W::checkWeaponStatus);
}

namespace {

void ClickSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

// The lists are filled separately, so one may be shorter than another or hold empty entries; such
// a control is skipped.
void Show(const std::vector<Ref<GameObject>>& list, size_t i, bool on) {
    if (i < list.size() && list[i]) list[i]->SetActive(on);
}

// Searches on first use and keeps the result in the caller's field. While no menu is found the
// field stays empty, and the next call searches again.
MainUIController* Menu(Ref<MainUIController>& ref) {
    if (!ref) ref = Ref<MainUIController>(Engine::Current().FindInScene<MainUIController>(true));
    return ref.get();
}

}  // namespace

void RefreshWeaponStores() {
    Engine& engine = Engine::Current();
    for (WeaponSelectionUI* list : engine.FindAllInScene<WeaponSelectionUI>(true)) list->checkWeaponStatus();
    for (WeaponUIController* carousel : engine.FindAllInScene<WeaponUIController>(true))
    {
        // An empty name means the carousel has no weapon chosen yet, so there is nothing to
        // redraw. The grenade figures do not depend on the name and are refreshed either way.
        if (!carousel->CurrentWeaponName.empty()) carousel->UpdateWeaponUI(carousel->CurrentWeaponName);
        carousel->ShowGrenadePanel();
    }
}

void WeaponSelectionUI::OnFirstFrame() {
    Menu(ref_MainUIController);
    checkWeaponStatus();
    HideUnlockIfAllUnlocked();
}

// Runs at each enabling, so purchases made while the list was hidden are picked up when it opens
// again.
void WeaponSelectionUI::OnEnabled() {
    checkWeaponStatus();
    HideUnlockIfAllUnlocked();
}

void WeaponSelectionUI::HideUnlockIfAllUnlocked() {
    // UnlockAllWithCash writes this value to the preference store, which is why the unlock
    // controls stay hidden on later openings and runs.
    if (Preferences().GetString(PrefKeys::kUnlockedAll) != PrefValues::kLowerTrue) return;
    for (const Ref<GameObject>& control : UnlockButtons)
        if (control) control->SetActive(false);
}

void WeaponSelectionUI::checkWeaponStatus() {
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    // The shorter of the two lists sets the number of rows: 6 buy buttons over 4 catalogue weapons
    // update rows 0 to 3 and leave the last two as they are.
    for (size_t i = 0; i < WeaponBuyBtn.size() && i < weapons->AllWeapons.size(); ++i) {
        // A weapon has a single state, so at most one of the row's three controls is on after
        // these calls.
        const weapon_store::RowState state = weapon_store::StateOf(*weapons, weapons->AllWeapons[i].WeaponName);
        Show(WeaponBuyBtn, i, state == weapon_store::RowState::Buy);
        Show(WeaponEquipButton, i, state == weapon_store::RowState::Equip);
        Show(WeaponEquipped, i, state == weapon_store::RowState::Equipped);
    }
}

void WeaponSelectionUI::PurchaseWeapon(const std::string& weaponName) {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    // StateOf falls back to Buy and cannot tell an unknown name from an unsold weapon, so the
    // catalogue check has to come first.
    if (!weapons || !weapon_store::KnownWeapon(*weapons, weaponName, "WeaponSelectionUI")) return;
    if (weapon_store::StateOf(*weapons, weaponName) != weapon_store::RowState::Buy) return;  // owned already
    if (!weapon_store::TakeCash(weapons->GetWeaponPrice(weaponName))) {
        NotEnoughCash();
        return;
    }
    // Buying also equips, so the player need not press the equip control afterwards.
    weapons->PurchaseWeapon(weaponName);
    weapons->EquipWeapon(weaponName);
    if (MainUIController* menu = Menu(ref_MainUIController)) menu->updateTotalCoinsText();
    RefreshWeaponStores();
}

void WeaponSelectionUI::EquipWeapon(const std::string& weaponName) {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    // Only a bought weapon that is not in hand already can be equipped.
    if (!weapons || weapon_store::StateOf(*weapons, weaponName) != weapon_store::RowState::Equip) return;
    weapons->EquipWeapon(weaponName);
    RefreshWeaponStores();
}

void WeaponSelectionUI::PurchaseGrenade() {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    if (!weapon_store::TakeCash(weapons->GrenadePrice)) {
        NotEnoughCash();
        return;
    }
    // One payment of GrenadePrice buys the whole pack of GrenadeCount grenades, not a single one.
    weapons->GiveGrenade(weapons->GrenadeCount);
    MainUIController* menu = Menu(ref_MainUIController);
    if (!menu) return;
    menu->updateTotalCoinsText();
    RefreshWeaponStores();
    menu->RaisePopUp(menu->PopUp2, "CONGRATULATIONS", "GRENADES HAVE BEEN SUCCESSFULLY ADDED INTO YOUR INVENTORY.", "OK",
                     "OK", false);
}

void WeaponSelectionUI::UnlockAllWithCash() {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    // The price is flat, whatever is owned already. A purse of exactly 10000 pays and ends at 0;
    // with 9999 the popup is raised and nothing is unlocked.
    if (!weapon_store::TakeCash(kUnlockAllPrice)) {
        NotEnoughCash();
        return;
    }
    weapons->UnlockAllWeapons();
    // The stored value hides the controls at later openings, while the loop at the end hides them
    // on the list that is open now.
    Preferences().SetString(PrefKeys::kUnlockedAll, PrefValues::kLowerTrue);
    if (MainUIController* menu = Menu(ref_MainUIController)) menu->updateTotalCoinsText();
    RefreshWeaponStores();
    for (const Ref<GameObject>& control : UnlockButtons)
        if (control) control->SetActive(false);
}

void WeaponSelectionUI::NotEnoughCash() {
    MainUIController* menu = Menu(ref_MainUIController);
    if (!menu) return;
    // Title and message are the shared constants, so both layouts refuse in the same words.
    menu->RaisePopUp(menu->PopUp, weapon_store::kNotEnoughTitle, weapon_store::kNotEnoughMessage, "WATCH AD",
                     "WatchVideo", true);
}

}  // namespace sortie
