#pragma once
// The weapon store's carousel: one weapon at a time with its stats and stat
// bars, previous and next, buy and equip (a bought weapon is equipped at
// once) and the grenade pack with its price, size and the stock. Cash is
// checked here, before the weapon catalogue records a purchase; short of
// cash, the "NOT ENOUGH CASH" popup offers a video for 200 cash.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Button;
class GameObject;
class Image;
class MainUIController;
class Text;

class WeaponUIController : public Component {
    SORTIE_TYPE(WeaponUIController)
public:
    // One model per catalogue weapon, in carousel order, each named like its weapon.
    std::vector<Ref<GameObject>> AlWeapons;
    int CurrentWeaponIndex = 0;
    std::string CurrentWeaponName;
    Ref<Text> WeaponNameText, WeaponPriceText, WeaponDamageText, WeaponAccuracyText, WeaponReloadText,
        WeaponFireRateText;
    Ref<Image> damageBar, AccuracyBar, ReloadBar, FireRateBar;
    Ref<Button> WeaponPurchaseButton, EquipedButton;
    Ref<GameObject> Equiped;
    Ref<Text> GrenadePriceText, GrenadeCountText, TotalGrenadeText;
    Ref<GameObject> GrenadeLock;
    TemplateRef GenericPopUp;
    Ref<GameObject> Canvas;
    Ref<MainUIController> ref_MainUIController;

    static constexpr const char* kFirstWeapon = "Pistol M1911";
    static constexpr const char* kTutorialWeapon = "Rifle MP5";

    void WeaponStoreMain();
    void WeaponsScreen();
    void NextWeopon();
    void PreWeapon();
    void UpdateWeaponUI(const std::string& weaponName);
    void PurchaseWeapon();
    void EquipWeapon();
    void PurchaseGrenade();
    void SetWeaponToMP5ForTutorial();

    void ShowGrenadePanel();

    void OnFirstFrame() override;
    void OnEnabled() override;

private:
    void ShowButtons();
    void StepTo(int index);
    void NotEnoughCash();
    void RefreshCash();

    bool started_ = false;
    bool tutorialWeaponAsked_ = false;
};

}  // namespace sortie
