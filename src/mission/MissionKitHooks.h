#pragma once
// The game's side of the kits' calls during a mission. The mission
// controller installs one for its scene and takes it away when it goes, so
// the kits' player and characters reach the mission without knowing it:
//   - the player takes no damage once the mission is complete;
//   - the player's death fails the mission;
//   - every kit character's death counts toward the level;
//   - the player's auto-fire follows the setting;
//   - the weapon button shows the weapon in hand, the grab button follows
//     the use ray, a picked-up weapon joins the switch list;
//   - a grenade is thrown only with one in stock (or every weapon bought, or
//     on the tutorial level), otherwise the HUD offers a video for more; a
//     thrown one is taken from the stock where the campaign uses it up;
//   - a hit on a soldier's body part is that part's damage, and a hit on a
//     hostage or target is its damage;
//   - touching a hostage rescues it over time (MissionObjectiveHooks.cpp);
//   - a minimap icon that shows marks its object with an off-screen arrow,
//     and the arrow goes with the icon or the character.
#include "platform/kits/KitHooks.h"

namespace sortie {

class InGameController;

class MissionKitHooks : public KitHooks {
public:
    explicit MissionKitHooks(InGameController& controller);

    bool IsMissionComplete() override;
    void PlayerDied() override;
    bool IsAutoFireOn() override;
    void EnemyDied(GameObject& enemy, bool isSpecialEnemy) override;
    // Shots and blasts on a soldier's body part (layer 22) go to that part.
    bool Hit(const KitHit& hit) override;
    void WeaponShown(const std::string& weaponName) override;
    void ShowGrabButton(bool show) override;
    void AddAndSelectWeapon(int weaponNumber) override;
    bool GrenadeThrowAllowed() override;
    void GrenadeThrown() override;
    // Bombs, hostages and markers (MissionObjectiveHooks.cpp).
    bool LookAtBombSite(GameObject& usable, Vec3 point, Collider* collider) override;
    void LookAwayFromBombSite(GameObject& usable) override;
    void HostageContact(GameObject& hostage, bool touching) override;
    void MinimapItemShown(GameObject& object) override;
    void MinimapItemRemoved(GameObject& object) override;

private:
    // A shot or blast on a hostage or target character is its damage.
    static bool DeliverToHostage(const KitHit& hit);
    // Its off-screen marker goes with the character (once markers exist).
    void RemoveOffScreenMarker(GameObject& enemy);

    Ref<InGameController> controller_;
};

}  // namespace sortie
