#pragma once
// How the weapon in hand moves: it lags behind as the player turns (sway),
// rocks with the steps while walking (bob), kicks back and up on each shot
// and settles again (recoil), dips and tilts while it is reloaded, and drops
// away and comes back up when the player switches weapons or throws a grenade.
//
// KitWeaponMotion sits on the switcher's object (the "Weapons" hands under
// the camera) and moves it about the place it was authored at, once per
// frame after every weapon has fired, in game time: a paused game holds the
// weapon still. It reads the camera's turn and the player's pace from the
// transforms alone, so it works whatever moves them.
//
// How hard a weapon kicks is its own: a KitWeaponRecoil anywhere under the
// weapon's object (the model's root) says so; without one the defaults apply.
#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitWeapon;
class KitWeaponSwitcher;

class KitWeaponRecoil : public Component {
    SORTIE_TYPE(KitWeaponRecoil)
public:
    float kickBack = 0.035f;  // metres toward the eye per shot (below 0: a thrust forward, the knife)
    float kickUp = 4;         // degrees the muzzle climbs per shot (below 0: a downward stroke)
    float kickRoll = 2;       // degrees of roll per shot, either way at random
    float kickSide = 0.004f;  // metres aside per shot, either way at random
    float recovery = 9;       // how fast it settles, per second (an exponential rate)
    float maxKicks = 2.5f;    // shots' worth of kick at most, however fast it fires
};

class KitWeaponMotion : public Component {
    SORTIE_TYPE(KitWeaponMotion)
public:
    // Sway: metres (and degrees) the weapon lags per degree per second of turn.
    float swayPerTurn = 0.00012f;
    float swayTiltPerTurn = 0.012f;
    float swayMax = 0.03f;      // metres, each way
    float swayTiltMax = 4;      // degrees, each way
    float swayFollow = 10;      // how fast the sway catches up with the turn, per second
    // Bob: a figure of eight at the pace of the steps.
    float bobAmount = 0.009f;   // metres up and down at walking speed
    float stepLength = 1.5f;    // metres per full bob (two steps)
    float walkSpeed = 4;        // metres per second the full bob is measured at
    // Reload: the weapon drops and tilts toward the player while it is loaded.
    float reloadDrop = 0.07f;
    float reloadTilt = 22;      // degrees of roll
    float reloadPitch = 12;     // degrees the muzzle points down
    // Switching weapons or throwing a grenade: the weapon drops out of sight.
    float lowerDrop = 0.3f;
    float lowerSpeed = 7;       // how fast it drops and rises, per second

    Ref<KitWeaponSwitcher> switcher;  // on this object when empty

    // The offset from the authored place (metres, in the parent's space)
    // and the turn about it (degrees: pitch, yaw, roll) last applied.
    Vec3 offset() const { return offset_; }
    Vec3 turn() const { return turn_; }
    // Kick still to settle, in shots (0 when at rest).
    float recoilLeft() const { return std::max(kick_, shownKick_); }
    float swayLeft() const { return glm::length(Vec3(sway_.x, sway_.y, 0)); }
    // 0 in the hands and up, 1 fully lowered out of sight.
    float lowered() const { return lower_; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnAfterFrame() override;

private:
    void FindParts();
    void TakeShots(KitWeapon* weapon, const KitWeaponRecoil& recoil);
    void Sway(float dt);
    void Bob(float dt);
    void Apply(const KitWeaponRecoil& recoil);

    Vec3 restPosition_{0};
    Quat restRotation_ = math::Identity();
    Ref<KitWeapon> weapon_;  // the one in hand, as seen last frame
    int seenShots_ = 0;
    bool measured_ = false;  // the camera's last pose below is known
    Vec3 lastEye_{0};
    float lastYaw_ = 0, lastPitch_ = 0;
    Vec2 turnRate_{0};       // degrees per second of yaw and pitch, smoothed
    Vec3 sway_{0};           // x, y metres; z degrees of roll
    float pace_ = 0;         // metres per second across the ground
    float bobPhase_ = 0, bobWeight_ = 0;
    float kick_ = 0;         // shots' worth of kick to settle
    float shownKick_ = 0;    // what is shown: follows kick_ quickly, so a shot is a snap, not a jump
    Vec2 kickAside_{0};      // this shot's random side and roll, -1 ... 1
    float reload_ = 0, lower_ = 0;
    bool drawing_ = false;   // the weapon in hand came up since the last switch began
    Vec3 offset_{0}, turn_{0};
    RandomSource random_{7};  // its own: the weapon's look never shifts the fight's random draws
};

}  // namespace sortie
