#pragma once
// The weapons in the player's hands. Every weapon object of the switcher's
// list carries a KitWeapon (its object's name is the weapon's name, as the
// catalogue and the HUD know it); firearms and the knife are KitFirearms.
// A weapon object is active exactly while it is in hand, and each time it
// becomes active the game hears its name (KitHooks::WeaponShown).
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Camera;
class KitInput;
class KitPlayer;
class KitWeaponSwitcher;
class LegacyAnimation;

class KitWeapon : public Component {
    SORTIE_TYPE(KitWeapon)
public:
    // The visible model; its LegacyAnimation carries the "Reload" clip.
    Ref<GameObject> weaponMesh;
    // Carried by the player: select-next cycles through carried weapons.
    bool have = true;

    LegacyAnimation* meshAnimation() const;
    // Shots (or knife strokes) since creation: the weapon in hand kicks and
    // its muzzle flashes each time this goes up.
    int shotsFired() const { return shotsFired_; }
    // Counts a shot the game fired with this weapon (the rocket launcher,
    // whose rockets the game launches); firearms count their own.
    void CountShot() { ++shotsFired_; }
    // The weapon is being reloaded (its mesh's "Reload" clip plays).
    virtual bool reloadingNow() const;
    // Whether a pick-up can add ammunition to this weapon now.
    virtual bool CanTakeAmmo() const { return false; }
    // Adds reserve ammunition up to the maximum; returns how much was taken.
    virtual int AddAmmo(int /*rounds*/) { return 0; }

    void OnEnabled() override;

private:
    int shotsFired_ = 0;
};

enum class KitFireMode { Semi, Auto };

// A hitscan gun (or, with `melee`, a knife): rays from the player's eye
// with a random spread, each hit offered to the game through KitHooks::Hit
// and otherwise to the kit's damageables.
class KitFirearm : public KitWeapon {
    SORTIE_TYPE(KitFirearm)
public:
    float damage = 20;
    float fireRate = 8;  // shots per second at most
    float range = 200;
    float spread = 1;    // degrees off the aim, at most
    int pellets = 1;     // rays per shot
    float impactForce = 2;  // impulse given to a body that is hit
    int magazineSize = 30;
    int ammo = 30;          // rounds in the magazine
    int reserveAmmo = 90;
    int maxReserveAmmo = 240;
    float reloadTime = 1.5f;
    KitFireMode fireMode = KitFireMode::Auto;
    bool fireModeSwitch = false;  // the fire-mode button toggles auto and semi
    bool melee = false;           // no ammunition; hits are melee hits
    int hitMask = -1;             // layer bits the shots see; -1 is every layer
    AssetRef<AudioClip> fireSound, reloadSound, emptySound;

    bool reloading() const { return reloading_; }
    bool reloadingNow() const override { return reloading_; }

    // One shot now, whatever the fire rate and input (ammunition permitting).
    bool Fire();
    // Starts a reload if the magazine can take rounds from the reserve.
    bool Reload();

    bool CanTakeAmmo() const override { return !melee && reserveAmmo < maxReserveAmmo; }
    int AddAmmo(int rounds) override;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void FindParts();
    bool WantsToFire();
    void Shoot();
    Vec3 SpreadDirection(const Transform& eye) const;
    void PlaySound(const AssetRef<AudioClip>& clip);
    Routine ReloadRoutine();

    Ref<KitInput> input_;
    Ref<Camera> camera_;
    Ref<KitPlayer> player_;
    Ref<KitWeaponSwitcher> switcher_;
    Ref<GameObject> muzzle_;  // where its tracers leave from
    double nextShotTime_ = 0;
    bool reloading_ = false;
    bool heldLastFrame_ = false;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::KitFireMode, {sortie::KitFireMode::Semi, "Semi"}, {sortie::KitFireMode::Auto, "Auto"})
