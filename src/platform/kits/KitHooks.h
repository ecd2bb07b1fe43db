#pragma once
// The kits' calls into the game. The kits know nothing of the game's
// classes: at scene start the game installs an object that implements these
// calls (InstallKitHooks), and the kits call through KitHooksInstalled().
// With nothing installed the default does nothing, so a kit works on its own
// (and a test can install a recording implementation).
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace sortie {

class Collider;

// One hit of a shot or an explosion on one collider.
struct KitHit {
    Ref<GameObject> object;   // the object of the collider that was hit
    Collider* collider = nullptr;  // valid during the call only
    float damage = 0;
    Vec3 point{0};
    Vec3 direction{0};        // the shot's direction, or from the blast to the collider
    Vec3 shooterPosition{0};  // the shooter's position, or the blast centre
    Ref<GameObject> shooter;
    bool explosion = false;
    bool melee = false;

    // A shot (bullet, arrow, hitscan ray) that struck `target`.
    static KitHit Shot(GameObject* target, Collider* collider, float damage, Vec3 point, Vec3 direction,
                       Vec3 shooterPosition, GameObject* shooter) {
        KitHit h;
        h.object = target;
        h.collider = collider;
        h.damage = damage;
        h.point = point;
        h.direction = direction;
        h.shooterPosition = shooterPosition;
        h.shooter = shooter;
        return h;
    }
};

class KitHooks {
public:
    virtual ~KitHooks() = default;

    // --- the player ---
    // Read first on every hit of the player: once the mission is complete the player takes no damage.
    virtual bool IsMissionComplete() { return false; }
    // The player's hit points fell below 1; called once, before the kit's own death.
    virtual void PlayerDied() {}
    // Auto-fire: the kit fires by itself while the crosshair is on a target.
    virtual bool IsAutoFireOn() { return false; }

    // --- the use ray ---
    // The crosshair is over a usable object tagged "Bomb": true if it has a
    // bomb site, which then learns where the bomb will be placed.
    virtual bool LookAtBombSite(GameObject& /*usable*/, Vec3 /*point*/, Collider* /*collider*/) { return false; }
    // The crosshair left the remembered bomb site.
    virtual void LookAwayFromBombSite(GameObject& /*usable*/) {}
    // Show or hide the grab button (the crosshair is over a usable object, or back to normal).
    virtual void ShowGrabButton(bool /*show*/) {}

    // --- the walker ---
    // Every physics contact step with an object tagged "Hostage" (true), and when the contact ends (false).
    virtual void HostageContact(GameObject& /*hostage*/, bool /*touching*/) {}

    // --- weapons ---
    // The grenade button went down: false refuses the throw (the game may
    // then offer more grenades).
    virtual bool GrenadeThrowAllowed() { return true; }
    // A thrown grenade has left the hand and the previous weapon is back.
    virtual void GrenadeThrown() {}
    // A weapon object became active (the HUD shows its image).
    virtual void WeaponShown(const std::string& /*weaponName*/) {}
    // A shot or an explosion hit a collider. Return true when the game took
    // the damage (a soldier's body part, a machine-gun part, a hostage); the
    // kit then does not apply its own damage to that object.
    virtual bool Hit(const KitHit& /*hit*/) { return false; }
    // An explosion reached an object: the game may loosen a machine-gun nest.
    virtual void ExplosionReached(GameObject& /*object*/, Vec3 /*centre*/) {}
    // The player picked up a weapon already owned that cannot take more ammunition.
    virtual void AddAndSelectWeapon(int /*weaponNumber*/) {}

    // --- kit characters ---
    // A kit enemy or tactical AI agent died; called once per character. The
    // game takes its off-screen marker away and counts the death.
    virtual void EnemyDied(GameObject& /*enemy*/, bool /*isSpecialEnemy*/) {}

    // --- minimap items ---
    virtual void MinimapItemShown(GameObject& /*object*/) {}
    virtual void MinimapItemRemoved(GameObject& /*object*/) {}
};

// The hooks of the running session (a do-nothing default when none is installed).
KitHooks& KitHooksInstalled();
// Installs the game's hooks for this session; null goes back to the default.
// The caller keeps the object alive while it is installed.
void InstallKitHooks(KitHooks* hooks);

}  // namespace sortie
