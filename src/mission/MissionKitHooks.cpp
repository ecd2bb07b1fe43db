#include "mission/MissionKitHooks.h"

#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "mission/MissionPeers.h"
#include "mission/MissionSoldiers.h"
#include "mission/_LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

MissionKitHooks::MissionKitHooks(InGameController& controller) : controller_(&controller) {}

bool MissionKitHooks::IsMissionComplete() { return controller_ && controller_->isMissionComplete; }

void MissionKitHooks::PlayerDied() {
    if (controller_) controller_->LevelFailed();
}

bool MissionKitHooks::IsAutoFireOn() { return controller_ && controller_->isAutoFire; }

void MissionKitHooks::EnemyDied(GameObject& enemy, bool isSpecialEnemy) {
    RemoveOffScreenMarker(enemy);
    if (!controller_) return;
    if (_LevelManager* level = controller_->_levelManager.get()) level->EnemyDead(isSpecialEnemy);
}

bool MissionKitHooks::Hit(const KitHit& hit) { return mission_soldiers::DeliverToBodyPart(hit); }

void MissionKitHooks::ExplosionReached(GameObject& object, Vec3 /*centre*/) { mission_soldiers::LoosenMachineGunOf(object); }

void MissionKitHooks::WeaponShown(const std::string& weaponName) {
    if (MissionHud* hud = controller_ ? controller_->ref_InGameUIController.get() : nullptr)
        hud->UpdateWeaponBtnImage(weaponName);
}

void MissionKitHooks::ShowGrabButton(bool show) {
    if (MissionHud* hud = controller_ ? controller_->ref_InGameUIController.get() : nullptr) hud->OnScreenGrabBtn(show);
}

void MissionKitHooks::AddAndSelectWeapon(int weaponNumber) {
    if (controller_) controller_->SetPlayerWeapon(weaponNumber);
}

bool MissionKitHooks::GrenadeThrowAllowed() {
    if (!controller_) return true;
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (store && store->GetGrenadeCount() > 0) return true;
    if (Preferences().GetString(PrefKeys::kUnlockedAll) == PrefValues::kLowerTrue) return true;
    if (InGameController::IsTutorialLevel(controller_->SelectedMission, controller_->levelNo)) return true;
    if (MissionHud* hud = controller_->ref_InGameUIController.get()) hud->OpenGrenadeVideoPanel();
    return false;
}

// Grenades are used up only in the basic campaign after its tutorial, and
// not once every weapon was bought at once.
void MissionKitHooks::GrenadeThrown() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (!store || !controller_) return;
    if (controller_->levelNo == 0 || controller_->SelectedMission != "Mission 1") return;
    if (Preferences().GetString(PrefKeys::kUnlockedAll) == PrefValues::kLowerTrue) return;
    store->consumeGrenade(1);
    if (MissionHud* hud = controller_->ref_InGameUIController.get()) hud->UpdateGrenadeText();
}

void MissionKitHooks::RemoveOffScreenMarker(GameObject& /*enemy*/) {
    // The hostage and marker work takes the character's off-screen marker
    // away here (RemoveObjectFromScreenAfterDead), before the death counts.
}

}  // namespace sortie
