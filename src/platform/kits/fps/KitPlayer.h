#pragma once
// The kit's player: hit points and death, the crosshair with its auto-fire
// ray, the use ray over usable objects, zoom, and mouse look.
//
// The player object carries KitPlayer, KitInput, KitWalker (on the
// CharacterMover) and KitMouseLook; its camera is a child, and the weapons
// (KitWeaponSwitcher) hang under the camera. Everything the player does
// that the game must know goes through the installed KitHooks.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Actions.h"
#include "platform/kits/fps/KitDamage.h"

namespace sortie {

class Camera;
class KitInput;
class KitMouseLook;
class KitWalker;
class KitWeaponSwitcher;

enum class CrosshairState { Normal, Red };

// Marks an object the player can use: the use ray offers the grab button
// while the crosshair is on it, and pressing use runs `onUse`. Objects
// tagged "Bomb" are usable without the marker.
class KitUsable : public Component {
    SORTIE_TYPE(KitUsable)
public:
    ActionList onUse;
};

class KitPlayer : public KitDamageable {
    SORTIE_TYPE(KitPlayer)
public:
    float maximumHitPoints = 100;
    float hitPoints = 100;  // set to the maximum when the player is created
    // Set when the player has died and the level is about to start over:
    // controls read as released.
    bool restarting = false;

    // The crosshair: an object with children "Normal" and "Red", one shown at
    // a time. It turns red whenever the aim is on a target (the auto-fire ray
    // sees one), with auto-fire on or off; auto-fire only decides the firing.
    Ref<GameObject> crosshair;
    CrosshairState crosshairState = CrosshairState::Normal;

    // Auto-fire ray: `autoFireNearRange` while the weapon at
    // `autoFireNearWeapon` is in hand (the knife), else `autoFireRange`.
    float autoFireRange = 200;
    float autoFireNearRange = 5;
    int autoFireNearWeapon = 1;
    float useRange = 3;
    int rayMask = -1;  // layer bits the rays see; -1 is every layer

    float zoomFieldOfView = 40;
    float zoomSpeed = 120;  // degrees of field of view per second

    float deathDropTime = 1;    // seconds for the camera to fall
    float deathEyeHeight = 0.3f;

    // Found on the player object or under it when empty.
    Ref<Camera> camera;
    Ref<KitInput> input;
    Ref<KitWeaponSwitcher> weapons;
    Ref<KitWalker> walker;
    Ref<KitMouseLook> look;

    // A hit on the player: ignored once the mission is complete; below 1
    // hit point the game hears of the death once and the player dies.
    void ApplyDamage(float damage, GameObject* attacker = nullptr, bool melee = false);
    void TakeKitDamage(const KitHit& hit) override;

    bool dead() const { return dead_; }
    // The auto-fire ray is on a target this frame (and auto-fire is on).
    bool autoFireOnTarget() const { return autoFireOnTarget_; }
    // The aim is on a target this frame, whether auto-fire is on or not.
    bool aimOnTarget() const { return aimOnTarget_; }

    // What the HUD reads to show hurt and hits: the hits taken so far, where
    // the last one came from (the shooter or the blast, when known), and the
    // player's own shots that something took.
    int hitsTaken() const { return hitsTaken_; }
    bool lastHitHasSource() const { return lastHitHasSource_; }
    Vec3 lastHitSource() const { return lastHitSource_; }
    float lastHitDamage() const { return lastHitDamage_; }
    int shotsLanded() const { return shotsLanded_; }
    // One of the player's shots hit something that took it.
    void NoteShotLanded() { ++shotsLanded_; }
    // The usable object under the crosshair, or null.
    GameObject* useTarget() const { return useTarget_.get(); }
    void SetCrosshairState(CrosshairState state);

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void FindParts();
    float AutoFireRangeNow() const;
    void UpdateAutoFire();
    void UpdateUseRay();
    void LeaveUseTarget();
    void EnterUseTarget(GameObject& usable, Vec3 point, Collider* collider);
    void UpdateZoom();
    void TakeDamage(float damage, const Vec3* source);
    void Die();
    Routine DropCamera();

    bool dead_ = false;
    bool autoFireOnTarget_ = false;
    bool aimOnTarget_ = false;
    int hitsTaken_ = 0;
    bool lastHitHasSource_ = false;
    Vec3 lastHitSource_{0};
    float lastHitDamage_ = 0;
    int shotsLanded_ = 0;
    Ref<GameObject> useTarget_;
    Ref<GameObject> bombSite_;  // the remembered bomb site under the crosshair
    float normalFieldOfView_ = -1;
};

// Turns the player with the look input: yaw on this object, pitch on `pitchObject` (the camera).
class KitMouseLook : public Component {
    SORTIE_TYPE(KitMouseLook)
public:
    float sensitivity = 1;      // the HUD sets it from the player's settings
    float degreesPerUnit = 2;   // turn per unit of look input at sensitivity 1
    float minimumPitch = -80, maximumPitch = 80;  // degrees, negative looks up
    Ref<GameObject> pitchObject;  // the camera's object when empty
    Ref<KitInput> input;

    float pitch() const { return pitch_; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    float pitch_ = 0;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::CrosshairState, {sortie::CrosshairState::Normal, "Normal"},
                  {sortie::CrosshairState::Red, "Red"})
