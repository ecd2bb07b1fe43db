/*
 * Each call from the kits is turned into a call on the mission controller, its level manager or
 * its HUD. The controller reference and the peers reached through it are tested at each use, so a
 * call arriving without them does nothing or gives a neutral answer. Grenades take two calls:
 * GrenadeThrowAllowed decides before the throw, and GrenadeThrown settles the stock afterwards.
 */
#include "mission/MissionKitHooks.h"

#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "mission/InputControl.h"
#include "mission/OffScreenController.h"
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
    // Done before the controller test, so the arrow goes even when there is no mission left to
    // count the death.
    RemoveOffScreenMarker(enemy);
    if (!controller_) return;
    if (_LevelManager* level = controller_->_levelManager.get()) level->EnemyDead(isSpecialEnemy);
}

bool MissionKitHooks::Hit(const KitHit& hit) {
    // Body parts are asked first; a hit they take never reaches the hostage check, so one hit is
    // not dealt twice. False means neither took it.
    return mission_soldiers::DeliverToBodyPart(hit) || DeliverToHostage(hit);
}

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

// A player with the game's InputControl was gated when the button went
// down; one without it (a bare kit player) is gated here.
bool MissionKitHooks::GrenadeThrowAllowed() {
    // With no controller there is no mission rule to apply, so the throw is allowed.
    if (!controller_) return true;
    if (GameObject* player = controller_->Player.get(); player && player->Find<InputControl>()) return true;
    if (InputControl::GrenadeAllowed()) return true;
    // The refusal stands whether or not there is a HUD to offer the video.
    if (MissionHud* hud = controller_->ref_InGameUIController.get()) hud->OpenGrenadeVideoPanel();
    return false;
}

// Grenades are used up only in the basic campaign after its tutorial, and
// not once every weapon was bought at once.
void MissionKitHooks::GrenadeThrown() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (!store || !controller_) return;
    // Level 0 is the tutorial; there and in other campaigns a throw leaves the stock and the
    // counter alone.
    if (controller_->levelNo == 0 || controller_->SelectedMission != "Mission 1") return;
    if (Preferences().GetString(PrefKeys::kUnlockedAll) == PrefValues::kLowerTrue) return;
    store->consumeGrenade(1);
    // The counter is refreshed after the stock is reduced, so that it can show the new number.
    if (MissionHud* hud = controller_->ref_InGameUIController.get()) hud->UpdateGrenadeText();
}

void MissionKitHooks::RemoveOffScreenMarker(GameObject& enemy) {
    if (OffScreenObject* marker = enemy.Find<OffScreenObject>()) marker->RemoveObjectFromScreenAfterDead();
}

}  // namespace sortie
