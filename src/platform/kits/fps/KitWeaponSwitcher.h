#pragma once
// The player's weapon inventory: an ordered list of weapon objects (the
// weapon order), the one in hand, selection with a holster and a draw, and
// grenade throwing.
//
// The game drives it by index into `weapons`:
//   switcher->StartSelectWeapon(2);                       // on the switcher, by name "SelectWeapon"
//   game->StartRoutine(switcher->SelectWeapon(2));        // or as a routine of its own
//   switcher->StopAllRoutines();                          // drops a selection or a throw under way
// `firstWeapon` is taken on the switcher's first frame, so the game may
// set it when the scene is created. Weapon objects are authored inactive;
// the switcher keeps exactly one of them active, the one in hand.
//
// A grenade is thrown each time the input's grenadeHold goes down: the
// weapon in hand goes away, the grenade leaves the hand, the weapon comes
// back, and then the game hears of it (KitHooks::GrenadeThrown).
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitInput;
class KitWeapon;

class KitWeaponSwitcher : public Component {
    SORTIE_TYPE(KitWeaponSwitcher)
public:
    std::vector<Ref<GameObject>> weapons;  // the weapon order
    int firstWeapon = 0;
    int currentWeapon = -1;  // index in `weapons` of the weapon in hand, -1 before the first frame
    float holsterTime = 0.2f;
    float drawTime = 0.3f;

    TemplateRef grenadeTemplate;  // a thrown grenade: a RigidBody and a KitExplosive with a fuse
    Ref<GameObject> throwPoint;   // where a grenade leaves the hand; in front of the eye when empty
    float throwSpeed = 14;
    float throwUpSpeed = 3;
    float grenadeLeaveTime = 0.35f;   // from the press until the grenade leaves the hand
    float grenadeReturnTime = 0.35f;  // from then until the weapon is back
    Ref<KitInput> input;              // found on the player when empty

    // Holsters the weapon in hand, switches and draws weapon `index`.
    Routine SelectWeapon(int index);
    // SelectWeapon run as this switcher's routine "SelectWeapon", replacing one under way.
    void StartSelectWeapon(int index);
    // The next carried weapon after the one in hand, in the weapon order (-1 if none).
    int NextCarriedWeapon() const;
    int IndexOf(const std::string& weaponName) const;
    GameObject* CurrentWeaponObject() const;
    KitWeapon* CurrentKitWeapon() const;
    // No switch or throw is under way: the weapon in hand may fire.
    bool ready() const;
    bool throwingGrenade() const { return IsRoutineRunning("ThrowGrenade"); }
    // Puts the weapon away for good (the player died).
    void PutAway();

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    static Routine SelectRoutine(Ref<KitWeaponSwitcher> self, int index, unsigned serial);
    void SwitchTo(int index);
    Routine ThrowGrenade();
    void LaunchGrenade();

    unsigned selectSerial_ = 0;
    double readyAt_ = 0;
    bool grenadeHeld_ = false;
    bool putAway_ = false;
    bool warnedNoGrenade_ = false;
};

}  // namespace sortie
