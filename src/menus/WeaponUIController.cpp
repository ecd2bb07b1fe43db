/*
 * Drives the carousel layout of the weapon store, where one weapon is on show at a time beside the
 * grenade panel. CurrentWeaponName is the state the rest hangs on: UpdateWeaponUI sets it and
 * redraws for it, and the buttons, PurchaseWeapon and EquipWeapon act on that name. The arrows
 * move CurrentWeaponIndex through StepTo, which passes the model's name to UpdateWeaponUI. Weapon
 * purchases and equips change the WeaponsStoreController and come back to the display through
 * RefreshWeaponStores. OnFirstFrame sets up the first weapon, and started_ tells the other methods
 * whether that has happened.
 */
#include "menus/WeaponUIController.h"

#include "menus/GenericPopUp.h"
#include "menus/MainUIController.h"
#include "menus/MissionManager.h"
#include "menus/SoundController.h"
#include "menus/WeaponSelectionUI.h"
#include "menus/WeaponStoreCommon.h"
#include "menus/WeaponsStoreController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(WeaponUIController) {
    using W = WeaponUIController;
    t.field("AlWeapons", &W::AlWeapons)
        .field("WeaponNameText", &W::WeaponNameText)
        .field("WeaponPriceText", &W::WeaponPriceText)
        .field("WeaponDamageText", &W::WeaponDamageText)
        .field("WeaponAccuracyText", &W::WeaponAccuracyText)
        .field("WeaponReloadText", &W::WeaponReloadText)
        .field("WeaponFireRateText", &W::WeaponFireRateText)
        .field("damageBar", &W::damageBar)
        .field("AccuracyBar", &W::AccuracyBar)
        .field("ReloadBar", &W::ReloadBar)
        .field("FireRateBar", &W::FireRateBar)
        .field("WeaponPurchaseButton", &W::WeaponPurchaseButton)
        .field("EquipedButton", &W::EquipedButton)
        .field("Equiped", &W::Equiped)
        .field("GrenadePriceText", &W::GrenadePriceText)
        .field("GrenadeCountText", &W::GrenadeCountText)
        .field("TotalGrenadeText", &W::TotalGrenadeText)
        .field("GrenadeLock", &W::GrenadeLock)
        .field("GenericPopUp", &W::GenericPopUp)
        .field("Canvas", &W::Canvas)
        .field("ref_MainUIController", &W::ref_MainUIController)
        .method("WeaponStoreMain", &W::WeaponStoreMain)
        .method("WeaponsScreen", &W::WeaponsScreen)
        .method("NextWeopon", &W::NextWeopon)
        .method("PreWeapon", &W::PreWeapon)
        .method("UpdateWeaponUI", &W::UpdateWeaponUI)
        .method("PurchaseWeapon", &W::PurchaseWeapon)
        .method("EquipWeapon", &W::EquipWeapon)
        .method("PurchaseGrenade", &W::PurchaseGrenade)
        .method("SetWeaponToMP5ForTutorial", &W::SetWeaponToMP5ForTutorial);
}

namespace {

void ClickSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

// Takes a game object or a component; for a component, the object carrying it is switched. The
// choice is made at compile time, so only the call that fits T has to exist.
template <class T>
void Show(const Ref<T>& thing, bool on) {
    if (!thing) return;
    if constexpr (std::is_same_v<T, GameObject>)
        thing->SetActive(on);
    else
        thing->gameObject().SetActive(on);
}

void SetText(const Ref<Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void SetBar(const Ref<Image>& bar, float fill) {
    if (bar) bar->SetFillAmount(fill);
}

}  // namespace

void WeaponUIController::OnFirstFrame() {
    if (!ref_MainUIController)
        ref_MainUIController = Ref<MainUIController>(Engine::Current().FindInScene<MainUIController>(true));
    // This overwrites the weapon set by a tutorial request that came earlier, which is why such a
    // request is remembered in tutorialWeaponAsked_ and repeated at the end.
    CurrentWeaponIndex = 0;
    CurrentWeaponName = kFirstWeapon;
    WeaponStoreMain();
    MissionManager* missions = MissionManager::Instance();
    // Without a MissionManager no level counts as cleared, so the lock is shown.
    Show(GrenadeLock, !(missions && missions->CheckToSeeIfAnyLevelOneCleared()));
    // Must be set before the tutorial call below: SetWeaponToMP5ForTutorial stores !started_ in
    // tutorialWeaponAsked_, so the request is cleared as it is served.
    started_ = true;
    // This store shows the carousel at once; the menu tutorial may have
    // asked for its weapon before the store's first frame.
    if (tutorialWeaponAsked_)
        SetWeaponToMP5ForTutorial();
    else
        WeaponsScreen();
}

void WeaponUIController::OnEnabled() {
    // The first time, OnFirstFrame fills the panel itself through WeaponStoreMain. Later openings
    // need this call, since the grenade count may have changed while the store was hidden.
    if (started_) ShowGrenadePanel();
}

// Leaves the models all hidden; the UpdateWeaponUI call that follows in OnFirstFrame brings the
// chosen one back.
void WeaponUIController::WeaponStoreMain() {
    ShowGrenadePanel();
    for (const Ref<GameObject>& model : AlWeapons) Show(model, false);
}

void WeaponUIController::WeaponsScreen() { UpdateWeaponUI(CurrentWeaponName); }

// Price and quantity describe the pack on sale, while the total is the player's own count, read
// again on each call.
void WeaponUIController::ShowGrenadePanel() {
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    SetText(GrenadePriceText, "PRICE " + std::to_string(weapons->GrenadePrice));
    SetText(GrenadeCountText, "QUANTITY " + std::to_string(weapons->GrenadeCount));
    SetText(TotalGrenadeText, "TOTAL GRENADE " + std::to_string(weapons->GetGrenadeCount()));
}

// `weaponName` may refer to CurrentWeaponName itself, as it does from WeaponsScreen and
// RefreshWeaponStores; assigning the string to itself leaves it unchanged. The name is taken over
// and shown even without a WeaponsStoreController, but the figures, models and buttons then stay
// as they were.
void WeaponUIController::UpdateWeaponUI(const std::string& weaponName) {
    CurrentWeaponName = weaponName;
    SetText(WeaponNameText, weaponName);
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    const WeaponsStoreController::Weapons* w = weapons->FindWeapon(weaponName);
    // A name the catalogue does not know shows zeros and empty bars, so the previous weapon's
    // figures do not linger beside it.
    SetText(WeaponPriceText, std::to_string(w ? w->Price : 0));
    SetText(WeaponDamageText, std::to_string(w ? w->Damage : 0) + "%");
    SetText(WeaponAccuracyText, std::to_string(w ? w->Accuracy : 0) + "%");
    SetText(WeaponReloadText, std::to_string(w ? w->Reload : 0) + "SEC");
    SetText(WeaponFireRateText, std::to_string(w ? w->FireRate : 0) + "%");
    SetBar(damageBar, w ? w->DamageBar : 0);
    SetBar(AccuracyBar, w ? w->AccuracyBar : 0);
    SetBar(ReloadBar, w ? w->ReloadBar : 0);
    SetBar(FireRateBar, w ? w->FireRateBar : 0);
    // A model is found by its object's name, which must equal the weapon name exactly. If none
    // matches, they are all hidden.
    for (const Ref<GameObject>& model : AlWeapons) Show(model, model && model->name == weaponName);
    ShowButtons();
}

void WeaponUIController::ShowButtons() {
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    // Works from CurrentWeaponName, so it has to run after that name is set. One of the three
    // controls goes on and the other two go off.
    const weapon_store::RowState state = weapon_store::StateOf(*weapons, CurrentWeaponName);
    Show(WeaponPurchaseButton, state == weapon_store::RowState::Buy);
    Show(EquipedButton, state == weapon_store::RowState::Equip);
    Show(Equiped, state == weapon_store::RowState::Equipped);
}

void WeaponUIController::StepTo(int index) {
    // An empty list has to leave here, because the remainder below would divide by zero.
    if (AlWeapons.empty()) return;
    const int count = static_cast<int>(AlWeapons.size());
    // Wraps at both ends. The remainder of a negative number is not positive in C++, so count is
    // added before the second remainder: with 5 models, index -1 gives -1, then 4, and index 5
    // gives 0, then 0 again.
    CurrentWeaponIndex = ((index % count) + count) % count;
    const Ref<GameObject>& model = AlWeapons[static_cast<size_t>(CurrentWeaponIndex)];
    // An empty slot moves the index but leaves the weapon on show as it was; the next press steps
    // on from there.
    if (model) UpdateWeaponUI(model->name);
}

void WeaponUIController::NextWeopon() {
    ClickSound();
    StepTo(CurrentWeaponIndex + 1);
}

void WeaponUIController::PreWeapon() {
    ClickSound();
    StepTo(CurrentWeaponIndex - 1);
}

// Follows the same order as WeaponSelectionUI::PurchaseWeapon, for the weapon on show: known name,
// not owned, cash taken, then bought and equipped. A change to these rules has to be made in both
// methods.
void WeaponUIController::PurchaseWeapon() {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons || !weapon_store::KnownWeapon(*weapons, CurrentWeaponName, "WeaponUIController")) return;
    if (weapon_store::StateOf(*weapons, CurrentWeaponName) != weapon_store::RowState::Buy) return;  // owned already
    if (!weapon_store::TakeCash(weapons->GetWeaponPrice(CurrentWeaponName))) {
        NotEnoughCash();
        return;
    }
    weapons->PurchaseWeapon(CurrentWeaponName);
    weapons->EquipWeapon(CurrentWeaponName);
    RefreshCash();
    // Redraws the list layout along with the carousels, so the buttons need no separate
    // ShowButtons call here.
    RefreshWeaponStores();
}

void WeaponUIController::EquipWeapon() {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    // Both Buy and Equipped end here, so neither an unbought weapon nor the one in hand reaches
    // EquipWeapon.
    if (!weapons || weapon_store::StateOf(*weapons, CurrentWeaponName) != weapon_store::RowState::Equip) return;
    weapons->EquipWeapon(CurrentWeaponName);
    RefreshWeaponStores();
}

void WeaponUIController::PurchaseGrenade() {
    ClickSound();
    WeaponsStoreController* weapons = WeaponsStoreController::Instance();
    if (!weapons) return;
    // The lock is over the button until a first level is cleared; it holds from code too.
    if (GrenadeLock && GrenadeLock->activeSelf()) return;
    if (!weapon_store::TakeCash(weapons->GrenadePrice)) {
        NotEnoughCash();
        return;
    }
    weapons->GiveGrenade(weapons->GrenadeCount);
    RefreshCash();
    // Comes after GiveGrenade because the total is read back from the WeaponsStoreController.
    ShowGrenadePanel();
}

void WeaponUIController::SetWeaponToMP5ForTutorial() {
    // Before the first frame the request is drawn at once and also remembered, because
    // OnFirstFrame will reset the weapon. After it, the flag stays false and nothing is repeated.
    tutorialWeaponAsked_ = !started_;
    CurrentWeaponIndex = 0;
    CurrentWeaponName = kTutorialWeapon;
    UpdateWeaponUI(CurrentWeaponName);
}

void WeaponUIController::NotEnoughCash() {
    MainUIController* menu = ref_MainUIController.get();
    if (!menu) return;
    // The store's own popup is preferred when one is assigned, with the main menu's PopUp as the
    // fallback. Either way this store's Canvas goes along, which the list layout does not pass.
    menu->RaisePopUp(GenericPopUp ? GenericPopUp : menu->PopUp, weapon_store::kNotEnoughTitle,
                     weapon_store::kNotEnoughMessage, "WATCH AD", "WatchVideo", true, Canvas.get());
}

// The menu is the one assigned or found in OnFirstFrame; no new search is made here, and without a
// menu the label update is skipped.
void WeaponUIController::RefreshCash() {
    if (MainUIController* menu = ref_MainUIController.get()) menu->updateTotalCoinsText();
}

}  // namespace sortie
