// The weapon side of the mission controller: the list of weapons the
// switch control cycles through, built at mission start from the equipped
// and owned weapons; the picked-up weapon that joins it; and launcher mode,
// in which the player holds the rocket launcher while a vehicle attacks and
// gets the previous weapon back once the rockets are spent.
#include <string>

#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "mission/MissionLauncher.h"
#include "mission/MissionPeers.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

namespace {

// The launcher weapon of the kit's weapon order.
constexpr const char* kLauncherWeapon = "RGP";
constexpr const char* kUnarmed = "!Unarmed";
// The tutorial arsenal leaves out the last three weapons of the order.
constexpr int kWeaponsNotInTutorial = 3;

const std::string& NameOf(const Ref<GameObject>& weapon) {
    static const std::string none;
    return weapon ? weapon->name : none;
}

}  // namespace

// ------------------------------------------------------------------ the weapon list

void InGameController::AddToWeaponList(int weaponIndex) {
    UnlockedWeapons.push_back(ref_PlayerWeapon->weapons[static_cast<size_t>(weaponIndex)]);
    UnlockedWeaponsIndex.push_back(weaponIndex);
}

void InGameController::ShowWeaponImage(const std::string& weaponName) {
    if (MissionHud* hud = ref_InGameUIController.get()) hud->UpdateWeaponBtnImage(weaponName);
}

void InGameController::SetPlayerWeapon() {
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (!switcher || !store) return;
    const std::string equipped = store->GetEquipedWeapon();
    // No weapon equipped yet: the kit keeps its own first weapon.
    if (equipped.empty()) return;
    bool found = false;
    for (size_t i = 0; i < switcher->weapons.size(); ++i) {
        if (NameOf(switcher->weapons[i]) != equipped) continue;
        found = true;
        switcher->firstWeapon = static_cast<int>(i);
        AddToWeaponList(static_cast<int>(i));
        ShowWeaponImage(equipped);
    }
    if (!found) LogWarning("InGameController: the equipped weapon \"" + equipped + "\" is not in the player's weapon order");
}

void InGameController::AllUnlockedWeapons() {
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    if (!switcher) return;
    // A catalogue weapon the player's hands do not have could be bought but
    // never held: a content fault, said once per mission.
    if (WeaponsStoreController* store = WeaponsStoreController::Instance())
        for (const WeaponsStoreController::Weapons& w : store->AllWeapons)
            if (switcher->IndexOf(w.WeaponName) < 0)
                LogWarning("InGameController: catalogue weapon \"" + w.WeaponName + "\" is not in the player's weapon order");
    PreferenceStore& prefs = Preferences();
    for (size_t i = 0; i < switcher->weapons.size(); ++i) {
        const std::string& name = NameOf(switcher->weapons[i]);
        if (name.empty() || prefs.GetString(name) != PrefValues::kPurchased || CheckIfNotAdded(name)) continue;
        AddToWeaponList(static_cast<int>(i));
    }
}

void InGameController::AddAllWeapons() {
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    if (!switcher) return;
    const int last = static_cast<int>(switcher->weapons.size()) - 1 - kWeaponsNotInTutorial;
    for (int i = 0; i <= last; ++i) {
        const std::string& name = NameOf(switcher->weapons[static_cast<size_t>(i)]);
        if (name.empty() || name == kUnarmed || CheckIfNotAdded(name)) continue;
        AddToWeaponList(i);
    }
}

bool InGameController::CheckIfNotAdded(const std::string& weaponName) const {
    for (const Ref<GameObject>& w : UnlockedWeapons)
        if (w && w->name == weaponName) return true;
    return false;
}

// A weapon picked up: it joins the list even when it is listed already, and
// is taken at once. The next press of next or previous starts from its new
// entry (a position in the list, not the weapon-order index the kit hands
// over, which would point at some other entry or past the end).
void InGameController::SetPlayerWeapon(int weaponIndex) {
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    if (!switcher) return;
    if (weaponIndex < 0 || static_cast<size_t>(weaponIndex) >= switcher->weapons.size()) {
        LogError("InGameController: picked-up weapon " + std::to_string(weaponIndex) + " is not in the weapon order (" +
                 std::to_string(switcher->weapons.size()) + " weapons)");
        return;
    }
    AddToWeaponList(weaponIndex);
    ShowWeaponImage(NameOf(switcher->weapons[static_cast<size_t>(weaponIndex)]));
    switcher->StartSelectWeapon(weaponIndex);
    currentWeaponIndex = static_cast<int>(UnlockedWeaponsIndex.size()) - 1;
    isCurrentWeaponSet = true;
}

// ------------------------------------------------------------------ next and previous

bool InGameController::ListedWeaponIsActive(int position) const {
    if (position < 0 || static_cast<size_t>(position) >= UnlockedWeapons.size()) return false;
    const Ref<GameObject>& w = UnlockedWeapons[static_cast<size_t>(position)];
    return w && w->activeSelf();
}

// On the first press: start from the weapon in hand (the last listed entry
// that is active), so the press moves away from it.
void InGameController::TakeActiveWeaponPosition() {
    if (isCurrentWeaponSet) return;
    isCurrentWeaponSet = true;
    for (int i = static_cast<int>(UnlockedWeapons.size()) - 1; i >= 0; --i)
        if (ListedWeaponIsActive(i)) {
            currentWeaponIndex = i;
            return;
        }
}

void InGameController::SelectListedWeapon() {
    const int weapon = UnlockedWeaponsIndex[static_cast<size_t>(currentWeaponIndex)];
    if (KitWeaponSwitcher* switcher = ref_PlayerWeapon.get()) {
        switcher->StartSelectWeapon(weapon);
        if (static_cast<size_t>(weapon) < switcher->weapons.size())
            ShowWeaponImage(NameOf(switcher->weapons[static_cast<size_t>(weapon)]));
    }
}

// An empty list (nothing equipped or owned) has nothing to cycle through:
// the kit's own first weapon stays in hand.
void InGameController::NextWeapon() {
    if (UnlockedWeaponsIndex.empty()) return;
    TakeActiveWeaponPosition();
    const int size = static_cast<int>(UnlockedWeaponsIndex.size());
    ++currentWeaponIndex;
    if (currentWeaponIndex < size && ListedWeaponIsActive(currentWeaponIndex)) ++currentWeaponIndex;
    if (currentWeaponIndex >= size || currentWeaponIndex < 0) currentWeaponIndex = 0;
    SelectListedWeapon();
}

void InGameController::PreWeapon() {
    if (UnlockedWeaponsIndex.empty()) return;
    TakeActiveWeaponPosition();
    const int size = static_cast<int>(UnlockedWeaponsIndex.size());
    --currentWeaponIndex;
    if (currentWeaponIndex > 0 && currentWeaponIndex < size && ListedWeaponIsActive(currentWeaponIndex))
        --currentWeaponIndex;
    if (currentWeaponIndex < 0 || currentWeaponIndex >= size) currentWeaponIndex = size - 1;
    SelectListedWeapon();
}

// ------------------------------------------------------------------ launcher mode

void InGameController::SwtichToRGP() {
    if (MissionIsOver() || isRGPLoaded) return;
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    if (!switcher) return;
    lastActiveWeapon = 0;
    for (size_t i = 0; i < switcher->weapons.size(); ++i)
        if (switcher->weapons[i] && switcher->weapons[i]->activeSelf()) {
            lastActiveWeapon = static_cast<int>(i);
            break;
        }
    const int launcher = switcher->IndexOf(kLauncherWeapon);
    if (launcher < 0) return;  // a weapon order without a launcher never enters launcher mode

    isRGPLoaded = true;
    switcher->StopAllRoutines();
    switcher->StartSelectWeapon(launcher);
    GameObject* launcherObject = switcher->weapons[static_cast<size_t>(launcher)].get();
    temp = launcherObject ? launcherObject->Find<KitWeapon>() : nullptr;

    StopRoutine("ReloadRocketLauncher");
    StopRoutine("SwitchToGun");
    isRocketReload = true;
    if (FireButton) FireButton->SetActive(false);
    if (GrenadeButtonn) GrenadeButtonn->SetActive(false);
    if (RGPButton) RGPButton->SetActive(true);
    // The first rocket is loaded before it can be fired.
    StartRoutine("ReloadRocketLauncher", ReloadRocketLauncher());
}

// The reload clip always takes 2 s, whatever its authored length.
Routine InGameController::ReloadRocketLauncher() {
    co_await WaitSeconds(1);
    if (KitWeapon* weapon = temp.get())
        if (LegacyAnimation* animation = weapon->meshAnimation()) {
            animation->Stop("Reload");
            if (AnimationClipState* clip = animation->GetClip("Reload")) clip->speed = clip->length / 2;
            animation->Rewind("Reload");
            animation->Play("Reload");
        }
    co_await WaitSeconds(1);
    isRocketReload = false;
}

void InGameController::FireRGP() {
    if (isRocketReload) return;
    --totalRGP;
    if (KitWeapon* weapon = temp.get()) weapon->CountShot();  // the launcher in hand kicks and flashes
    if (MissionLauncher* launcher = FindMissionLauncher(RocketLauncher.get()))
        launcher->Shoot();
    else
        LogWarning("InGameController: RocketLauncher has no launcher; the rocket is not fired");
    isRocketReload = true;
    StopRoutine("ReloadRocketLauncher");
    if (totalRGP <= 0)
        UnLoadRGP();
    else
        StartRoutine("ReloadRocketLauncher", ReloadRocketLauncher());
}

void InGameController::UnLoadRGP() {
    if (MissionIsOver()) return;
    if (FireButton) FireButton->SetActive(true);
    if (RGPButton) RGPButton->SetActive(false);
    StopRoutine("ReloadRocketLauncher");
    StopRoutine("SwitchToGun");
    StartRoutine("SwitchToGun", SwitchToGun());
}

Routine InGameController::SwitchToGun() {
    co_await WaitSeconds(2);
    KitWeaponSwitcher* switcher = ref_PlayerWeapon.get();
    if (switcher) switcher->StopAllRoutines();
    isRGPLoaded = false;
    if (GrenadeButtonn) GrenadeButtonn->SetActive(true);
    if (switcher) switcher->StartSelectWeapon(lastActiveWeapon);
}

// The rocket key (L, or the pad), beside the on-screen rocket button; like the
// button it only works in launcher mode (otherwise it would spend rockets
// with no launcher in hand).
void InGameController::OnFrame() {
    if (isRGPLoaded && Input::GetButtonDown("Rocket")) FireRGP();
}

}  // namespace sortie
