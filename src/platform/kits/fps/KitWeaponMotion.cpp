#include "platform/kits/fps/KitWeaponMotion.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"

namespace sortie {

SORTIE_REGISTER(KitWeaponRecoil) {
    t.field("kickBack", &KitWeaponRecoil::kickBack)
        .range(-0.5, 0.5)
        .field("kickUp", &KitWeaponRecoil::kickUp)
        .range(-45, 45)
        .field("kickRoll", &KitWeaponRecoil::kickRoll)
        .range(0, 45)
        .field("kickSide", &KitWeaponRecoil::kickSide)
        .range(0, 0.5)
        .field("recovery", &KitWeaponRecoil::recovery)
        .range(0.1, 100)
        .field("maxKicks", &KitWeaponRecoil::maxKicks)
        .range(0.1, 20);
}

SORTIE_REGISTER(KitWeaponMotion) {
    t.field("swayPerTurn", &KitWeaponMotion::swayPerTurn)
        .range(0, 0.01)
        .field("swayTiltPerTurn", &KitWeaponMotion::swayTiltPerTurn)
        .range(0, 1)
        .field("swayMax", &KitWeaponMotion::swayMax)
        .range(0, 0.5)
        .field("swayTiltMax", &KitWeaponMotion::swayTiltMax)
        .range(0, 45)
        .field("swayFollow", &KitWeaponMotion::swayFollow)
        .range(0.1, 100)
        .field("bobAmount", &KitWeaponMotion::bobAmount)
        .range(0, 0.2)
        .field("stepLength", &KitWeaponMotion::stepLength)
        .range(0.1, 10)
        .field("walkSpeed", &KitWeaponMotion::walkSpeed)
        .range(0.1, 50)
        .field("reloadDrop", &KitWeaponMotion::reloadDrop)
        .range(0, 1)
        .field("reloadTilt", &KitWeaponMotion::reloadTilt)
        .range(-90, 90)
        .field("reloadPitch", &KitWeaponMotion::reloadPitch)
        .range(-90, 90)
        .field("lowerDrop", &KitWeaponMotion::lowerDrop)
        .range(0, 2)
        .field("lowerSpeed", &KitWeaponMotion::lowerSpeed)
        .range(0.1, 100)
        .field("switcher", &KitWeaponMotion::switcher);
}

namespace {

// The share of the way to a target covered in `dt` at `rate` per second:
// the same motion at any frame rate.
float Approach(float rate, float dt) { return 1 - std::exp(-rate * dt); }

float WrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360;
    return d - 180;
}

// A pace faster than this between two frames was a jump of the camera
// (a respawn, a cut), not walking.
constexpr float kFastestPace = 20;
// How fast a shot's kick is shown: within a frame or two, a snap.
constexpr float kKickShowRate = 60;
constexpr float kReloadRate = 8;
constexpr float kBobFollow = 8;
constexpr float kLowerPitch = 35;  // degrees the muzzle drops as the weapon goes away

}  // namespace

void KitWeaponMotion::OnCreated() {
    restPosition_ = transform().localPosition();
    restRotation_ = transform().localRotation();
}

void KitWeaponMotion::OnEnabled() { measured_ = false; }

void KitWeaponMotion::FindParts() {
    if (!switcher) switcher = gameObject().Find<KitWeaponSwitcher>();
}

void KitWeaponMotion::OnAfterFrame() {
    const float dt = Time::deltaTime();
    if (dt <= 0) return;  // paused: the weapon holds still
    FindParts();
    KitWeaponSwitcher* s = switcher.get();
    KitWeapon* weapon = s ? s->CurrentKitWeapon() : nullptr;
    static const KitWeaponRecoil kDefaultRecoil;
    const KitWeaponRecoil* found = weapon ? weapon->gameObject().FindInChildren<KitWeaponRecoil>(true) : nullptr;
    const KitWeaponRecoil& recoil = found ? *found : kDefaultRecoil;

    if (weapon != weapon_.get()) {
        // A weapon drawn (or the first one): it comes up from below, and
        // shots it fired while away are not kicked now.
        weapon_ = weapon;
        seenShots_ = weapon ? weapon->shotsFired() : 0;
        kick_ = shownKick_ = 0;
        reload_ = 0;
        lower_ = 1;
        drawing_ = true;
    }
    TakeShots(weapon, recoil);
    kick_ *= std::exp(-recoil.recovery * dt);
    if (kick_ < 1e-4f) kick_ = 0;
    shownKick_ += (kick_ - shownKick_) * Approach(kKickShowRate, dt);
    if (shownKick_ < 1e-4f && kick_ == 0) shownKick_ = 0;

    const float reloadTarget = weapon && weapon->reloadingNow() ? 1.0f : 0.0f;
    reload_ += (reloadTarget - reload_) * Approach(kReloadRate, dt);
    // Going away while a switch starts or a grenade leaves the hand; back
    // up once the new weapon is drawn.
    const bool away = s && !s->ready() && weapon && !drawing_;
    if (s && s->ready()) drawing_ = false;
    lower_ += ((away ? 1.0f : 0.0f) - lower_) * Approach(lowerSpeed, dt);

    Sway(dt);
    Bob(dt);
    Apply(recoil);
}

void KitWeaponMotion::TakeShots(KitWeapon* weapon, const KitWeaponRecoil& recoil) {
    if (!weapon) return;
    const int shots = weapon->shotsFired() - seenShots_;
    seenShots_ = weapon->shotsFired();
    if (shots <= 0) return;
    kick_ = std::min(kick_ + static_cast<float>(shots), recoil.maxKicks);
    kickAside_ = {random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f)};
}

void KitWeaponMotion::Sway(float dt) {
    const Transform* eye = transform().parent();
    if (!eye) return;
    const Vec3 f = eye->forward();
    const float yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    const float pitch = -std::asin(math::Clamp(f.y, -1.0f, 1.0f)) * math::kRad2Deg;  // above 0 looks down
    const Vec3 at = eye->position();
    Vec2 rate{0};
    float pace = 0;
    if (measured_) {
        rate = {WrapDegrees(yaw - lastYaw_) / dt, (pitch - lastPitch_) / dt};
        pace = glm::length(Vec2(at.x - lastEye_.x, at.z - lastEye_.z)) / dt;
    }
    measured_ = true;
    lastYaw_ = yaw, lastPitch_ = pitch, lastEye_ = at;
    turnRate_ += (rate - turnRate_) * Approach(swayFollow, dt);
    // The weapon lags behind the turn: turning right leaves it to the left
    // and rolled against the turn; looking down leaves it high.
    sway_.x = math::Clamp(-turnRate_.x * swayPerTurn, -swayMax, swayMax);
    sway_.y = math::Clamp(turnRate_.y * swayPerTurn, -swayMax, swayMax);
    sway_.z = math::Clamp(-turnRate_.x * swayTiltPerTurn, -swayTiltMax, swayTiltMax);
    pace_ = pace > kFastestPace ? 0.0f : pace;
}

void KitWeaponMotion::Bob(float dt) {
    const float weight = math::Clamp(pace_ / walkSpeed, 0.0f, 1.5f);
    bobWeight_ += (weight - bobWeight_) * Approach(kBobFollow, dt);
    bobPhase_ = std::fmod(bobPhase_ + pace_ * dt / stepLength * 2 * math::kPi, 2 * math::kPi);
}

void KitWeaponMotion::Apply(const KitWeaponRecoil& recoil) {
    const float bob = bobAmount * bobWeight_;
    // Side to side once per two steps, down at each step.
    const Vec3 bobbing{std::sin(bobPhase_) * bob * 0.7f, -(1 - std::cos(2 * bobPhase_)) * 0.5f * bob, 0};
    const float k = shownKick_;
    const Vec3 kicked{k * recoil.kickSide * kickAside_.x, k * std::abs(recoil.kickBack) * 0.25f, -k * recoil.kickBack};
    offset_ = Vec3(sway_.x, sway_.y, 0) + bobbing + kicked + Vec3(0, -reload_ * reloadDrop - lower_ * lowerDrop, 0);
    turn_ = {-k * recoil.kickUp + reload_ * reloadPitch + lower_ * kLowerPitch,
             math::Clamp(-turnRate_.x * swayTiltPerTurn * 0.5f, -swayTiltMax, swayTiltMax),
             sway_.z + k * recoil.kickRoll * kickAside_.y + reload_ * reloadTilt};
    transform().SetLocalPosition(restPosition_ + offset_);
    transform().SetLocalRotation(restRotation_ * math::Euler(turn_));
}

}  // namespace sortie
