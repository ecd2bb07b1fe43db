/*
 * Fires projectiles, picks targets for them and moves them once they fly. Shoot can be called at
 * any time and does not look at OnActive; aiming, locking, reloading and the GUI marks run only
 * while OnActive is set. In an active launcher the physics step records what is pointed at, the
 * frame update turns that into a lock and keeps or drops it, and Shoot hands the lock to each
 * projectile's mover. From then on the movers steer by their own target and set their own
 * velocity. Ammo links firing to reloading: Shoot counts it down, and the frame update refills it.
 */
#include "launcher/WS_WeaponLauncher.h"

#include <cmath>
#include <limits>

#include "launcher/WS_Damage.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/core/TemplateInfo.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Gui.h"
#include "platform/core/Reflection.h"

namespace sortie {

// AimDirection is limited to -1 to 1 because it is compared with a cosine: the default 0.8 allows
// about 37 degrees to either side of the forward axis.
SORTIE_REGISTER(WS_WeaponLauncher) {
    t.base<WeaponBase>()
        .field("OnActive", &WS_WeaponLauncher::OnActive)
        .field("OnScreenAiming", &WS_WeaponLauncher::OnScreenAiming)
        .field("MissileOuter", &WS_WeaponLauncher::MissileOuter)
        .field("Missile", &WS_WeaponLauncher::Missile)
        .field("isMissile", &WS_WeaponLauncher::isMissile)
        .field("damage", &WS_WeaponLauncher::damage)
        .field("FireRate", &WS_WeaponLauncher::FireRate).atLeast(0)
        .field("Spread", &WS_WeaponLauncher::Spread).range(0, 1000)
        .field("ForceShoot", &WS_WeaponLauncher::ForceShoot)
        .field("NumBullet", &WS_WeaponLauncher::NumBullet).range(0, 100)
        .field("Ammo", &WS_WeaponLauncher::Ammo)
        .field("AmmoMax", &WS_WeaponLauncher::AmmoMax)
        .field("InfinityAmmo", &WS_WeaponLauncher::InfinityAmmo)
        .field("ReloadTime", &WS_WeaponLauncher::ReloadTime).atLeast(0)
        .field("ShowHUD", &WS_WeaponLauncher::ShowHUD)
        .field("MaxAimRange", &WS_WeaponLauncher::MaxAimRange).range(0, 100000)
        .field("ShowCrosshair", &WS_WeaponLauncher::ShowCrosshair)
        .field("CrosshairTexture", &WS_WeaponLauncher::CrosshairTexture)
        .field("TargetLockOnTexture", &WS_WeaponLauncher::TargetLockOnTexture)
        .field("TargetLockedTexture", &WS_WeaponLauncher::TargetLockedTexture)
        .field("DistanceLock", &WS_WeaponLauncher::DistanceLock).atLeast(0)
        .field("TimeToLock", &WS_WeaponLauncher::TimeToLock).atLeast(0)
        .field("AimDirection", &WS_WeaponLauncher::AimDirection).range(-1, 1)
        .field("Seeker", &WS_WeaponLauncher::Seeker)
        .field("Muzzle", &WS_WeaponLauncher::Muzzle)
        .field("MuzzleLifeTime", &WS_WeaponLauncher::MuzzleLifeTime).atLeast(0)
        .field("SoundGun", &WS_WeaponLauncher::SoundGun)
        .field("SoundReloading", &WS_WeaponLauncher::SoundReloading)
        .field("SoundReloaded", &WS_WeaponLauncher::SoundReloaded)
        .method("Shoot", &WS_WeaponLauncher::Shoot)
        .method("Unlock", &WS_WeaponLauncher::Unlock);
}

SORTIE_REGISTER(WS_MoverMissile) {
    t.base<WeaponBase>()
        .field("Damping", &WS_MoverMissile::Damping)
        .field("Speed", &WS_MoverMissile::Speed)
        .field("SpeedMax", &WS_MoverMissile::SpeedMax)
        .field("SpeedMult", &WS_MoverMissile::SpeedMult)
        .field("Noise", &WS_MoverMissile::Noise)
        .field("TargetLockDirection", &WS_MoverMissile::TargetLockDirection).range(-1, 1)
        .field("DistanceLock", &WS_MoverMissile::DistanceLock)
        .field("DurationLock", &WS_MoverMissile::DurationLock)
        .field("Seeker", &WS_MoverMissile::Seeker)
        .field("LifeTime", &WS_MoverMissile::LifeTime).atLeast(0);
}

SORTIE_REGISTER(WS_MoverBullet) {
    t.base<WeaponBase>()
        .field("Lifetime", &WS_MoverBullet::Lifetime).atLeast(0)
        .field("Speed", &WS_MoverBullet::Speed)
        .field("SpeedMax", &WS_MoverBullet::SpeedMax)
        .field("SpeedMult", &WS_MoverBullet::SpeedMult);
}

using launcher_detail::CosineToward;
using launcher_detail::HasAnyTag;

// ------------------------------------------------------------------ the launcher

void WS_WeaponLauncher::OnCreated() {
    // A launcher with nothing to fire is a content fault worth one clear line.
    if (!Missile) LogError("WS_WeaponLauncher \"" + gameObject().name + "\" has no Missile template; its shots fire nothing");
    // Read once, at creation, for Aim to recognise the launcher's own projectiles. If Missile is
    // replaced later, this still holds the old template's tag.
    missileTag_ = TemplateRootTag(Missile);
}

void WS_WeaponLauncher::OnFirstFrame() {
    // An Owner set beforehand is kept. The fallback is the top of the hierarchy, so that Aim's ray
    // passes over the whole carrier and not just the launcher.
    if (!Owner) Owner = &gameObject().root();
    if (!audioSource) {
        AudioSource* source = gameObject().Find<AudioSource>();
        if (!source) source = gameObject().Add<AudioSource>();
        audioSource = source;
    }
}

// An empty launcher refuses to fire, and this is how a reload holds fire: Ammo stays at 0 until
// UpkeepReload refills it, while Reloading itself is not tested here. Infinite ammunition puts the
// count back to 1 first, so that test cannot refuse the shot.
void WS_WeaponLauncher::Shoot() {
    if (InfinityAmmo)
        Ammo = 1;
    else if (Ammo <= 0)
        return;
    const float now = Time::time();
    // nextFireTime already includes one FireRate from the end of the last shot, and this test adds
    // another. With FireRate 0.1, a shot at 10.0 stores 10.1 and the next one must come after
    // 10.2.
    if (!(now > nextFireTime + FireRate)) return;
    nextFireTime = now;
    torqueTemp = TorqueSpeedAxis;
    // One round pays for the whole salvo, whatever NumBullet is, and it is spent even if no
    // projectile gets spawned.
    --Ammo;
    ++shotsFired_;

    Vec3 at = transform().position();
    Quat facing = transform().rotation();
    if (!MissileOuter.empty()) {
        // currentOuter is public and the list can change between shots, so the index is brought
        // back into range before use. With three muzzle points, shots go 0, 1, 2, 0; an empty slot
        // fires from the launcher's own position but still takes its turn.
        currentOuter = math::Clamp(currentOuter, 0, static_cast<int>(MissileOuter.size()) - 1);
        if (GameObject* outer = MissileOuter[static_cast<size_t>(currentOuter)].get()) {
            at = outer->transform().position();
            facing = outer->transform().rotation();
        }
        currentOuter = (currentOuter + 1) % static_cast<int>(MissileOuter.size());
    }

    if (Muzzle) {
        if (GameObject* flash = Spawn(Muzzle, at, facing, &gameObject())) {
            Destroy(flash, MuzzleLifeTime);
            if (!MissileOuter.empty())
                if (GameObject* next = MissileOuter[static_cast<size_t>(currentOuter)].get())
                    flash->transform().SetParent(&next->transform(), /*worldPositionStays=*/true);
        }
    }

    // Shots follow the launcher's own forward axis, not the muzzle point's; the muzzle point gives
    // the position and a starting rotation, which is replaced below.
    const Vec3 forward = transform().forward();
    for (int i = 0; i < NumBullet && Missile; ++i) {
        // Spread is in hundredths of the unit forward vector: a Spread of 1 shifts each axis by up
        // to 0.01, which is at most about one degree off the axis.
        const Vec3 direction = forward + Vec3(Random::Range(-Spread, Spread), Random::Range(-Spread, Spread),
                                              Random::Range(-Spread, Spread)) / 100.0f;
        GameObject* missile = Spawn(Missile, at, facing);
        if (!missile) continue;
        // A projectile can have two sides, one that hurts and one that moves, with separate base
        // classes. Each is looked up by itself and needs its own copy of the owner and tags.
        if (auto* damageSide = missile->Find<WS_WeaponBase>()) {
            damageSide->Owner = Owner;
            damageSide->TargetTag = TargetTag;
            damageSide->IgnoreTag = IgnoreTag;
            // Only with isMissile does the launcher's damage replace the value in the projectile's
            // template.
            if (isMissile) damageSide->Damage = static_cast<float>(damage);
        }
        if (auto* mover = missile->Find<WeaponBase>()) {
            mover->Owner = Owner;
            mover->Target = target;
            mover->TargetTag = TargetTag;
            mover->IgnoreTag = IgnoreTag;
        }
        // A wide Spread could cancel the forward vector almost entirely; such a projectile keeps
        // the muzzle rotation, as a zero vector cannot be normalised.
        if (glm::length(direction) > 1e-6f) missile->transform().SetRotation(math::LookRotation(glm::normalize(direction)));
        if (RigidbodyProjectile)
            if (auto* body = missile->Find<RigidBody>()) {
                // The projectile starts with its owner's velocity, so a shot from a moving carrier
                // does not lag behind it. The launch force is added on top.
                if (GameObject* owner = Owner.get())
                    if (auto* ownerBody = owner->Find<RigidBody>()) body->SetVelocity(ownerBody->velocity());
                body->AddForce(direction * ForceShoot);
            }
    }
    if (!SoundGun.empty())
        if (AudioSource* source = audioSource.get()) {
            const auto& clip = SoundGun[static_cast<size_t>(Random::Range(0, static_cast<int>(SoundGun.size())))];
            if (clip) source->PlayOnce(clip);
        }
    nextFireTime += FireRate;
}

// Restarts the clock as well as dropping the target, so Lock can take nothing for the next
// TimeToLock seconds.
void WS_WeaponLauncher::Unlock() {
    timetolockcount = Time::time();
    target = nullptr;
}

void WS_WeaponLauncher::OnPhysicsStep() {
    if (OnActive) Aim();
}

// What the launcher points at; the launcher's own projectiles in the way
// do not count.
void WS_WeaponLauncher::Aim() {
    Vec3 origin = transform().position();
    Vec3 direction = transform().forward();
    if (OnScreenAiming) {
        // Without a camera the last AimPoint and AimObject stand.
        Camera* camera = CurrentCamera.get();
        if (!camera) return;
        const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
        origin = ray.origin;
        direction = ray.direction;
    }
    const float range = static_cast<float>(MaxAimRange);
    QueryIgnore ignore;
    if (GameObject* owner = Owner.get()) ignore.root = owner;
    if (auto hit = Physics::Raycast(origin, direction, range, kAllLayers, QueryTriggers::Ignore, ignore)) {
        GameObject* struck = hit->collider ? &hit->collider->gameObject() : nullptr;
        // When the ray meets one of the launcher's projectiles, the previous aim is kept; the ray
        // is not continued behind it. The test is by tag alone, so anything sharing the
        // projectile's tag is passed over too.
        if (Missile && struck && struck->tag != missileTag_) {
            AimPoint = hit->point;
            AimObject = struck;
        }
    } else {
        AimPoint = origin + direction * range;
        AimObject = nullptr;
    }
}

void WS_WeaponLauncher::OnFrame() {
    // Done even while inactive, so a camera is ready when the launcher is switched on; a lost one
    // is replaced on the next frame.
    if (!CurrentCamera) CurrentCamera = Camera::main() ? Camera::main() : Camera::current();
    if (!OnActive) return;
    if (GameObject* barrel = TorqueObject.get()) {
        Transform& t = barrel->transform();
        t.SetLocalRotation(t.localRotation() * math::Euler(torqueTemp * Time::deltaTime()));
        // The barrel's spin, restarted by each shot, dies away gradually: at 60 frames a second
        // each frame takes off a sixtieth, leaving about 36 percent after one second.
        torqueTemp = math::Lerp(torqueTemp, Vec3(0), Time::deltaTime());
    }
    // The order matters: KeepLock checks a lock taken in this same frame, and UpkeepReload comes
    // last so that an empty launcher ends the frame without one.
    if (Seeker) Lock();
    KeepLock();
    UpkeepReload();
}

// What is aimed at directly wins over the search for its tag, even if it is too far away to be
// locked. Each tag is handled in turn and may overwrite the target, so the last tag with a
// candidate decides, not the nearest object of all. Finding nothing leaves the current target
// alone.
void WS_WeaponLauncher::Lock() {
    const Vec3 here = transform().position();
    const Vec3 forward = transform().forward();
    const float now = Time::time();
    for (const std::string& tag : TargetTag) {
        GameObject* aimed = AimObject.get();
        if (aimed && aimed->HasTag(tag)) {
            // The clock runs from the last Unlock, not from the moment this object came into aim.
            // Once TimeToLock has passed, the lock can move to another object without a new wait.
            if (math::Distance(aimed->transform().position(), here) < DistanceLock && now > timetolockcount + TimeToLock)
                target = aimed;
            continue;
        }
        float nearest = std::numeric_limits<float>::max();
        launcher_detail::ForEachTagged(tag, [&](GameObject* object) {
            const Vec3 there = object->transform().position();
            const float distance = math::Distance(there, here);
            if (CosineToward(forward, here, there) >= AimDirection && distance < DistanceLock && distance < nearest &&
                now > timetolockcount + TimeToLock) {
                nearest = distance;
                target = object;
            }
        });
    }
}

void WS_WeaponLauncher::KeepLock() {
    GameObject* locked = target.get();
    // A target that no longer exists leaves here without restarting the clock, so Lock may choose
    // another at once.
    if (!locked) return;
    const Vec3 here = transform().position();
    const Vec3 there = locked->transform().position();
    if (math::Distance(here, there) > DistanceLock || CosineToward(transform().forward(), here, there) <= AimDirection)
        Unlock();
}

void WS_WeaponLauncher::UpkeepReload() {
    const float now = Time::time();
    if (Reloading) {
        // The share of the reload still to go, from 1 down to 0: with ReloadTime 2 and a start at
        // 10.0, it is 0.75 at 10.5. The last value can fall slightly below 0, as it is worked out
        // before the end is tested. The condition keeps a zero ReloadTime from dividing.
        ReloadingProcess = ReloadTime > 0 ? (ReloadTime + reloadTimeTemp - now) / ReloadTime : 0;
        if (now >= reloadTimeTemp + ReloadTime) {
            Reloading = false;
            if (SoundReloaded)
                if (AudioSource* source = audioSource.get()) source->PlayOnce(SoundReloaded);
            Ammo = AmmoMax;
        }
    } else if (Ammo <= 0) {
        // A reload costs the lock, and the wait for a new one starts together with the reload.
        Unlock();
        Reloading = true;
        reloadTimeTemp = now;
        if (SoundReloading)
            if (AudioSource* source = audioSource.get()) source->PlayOnce(SoundReloading);
    }
}

// ------------------------------------------------------------------ marks

void WS_WeaponLauncher::OnGui() {
    if (!OnActive) return;
    if (Seeker) {
        if (GameObject* locked = target.get()) DrawMark(*locked, TargetLockedTexture, true);
        const Vec3 here = transform().position();
        const Vec3 forward = transform().forward();
        for (const std::string& tag : TargetTag)
            launcher_detail::ForEachTagged(tag, [&](GameObject* object) {
                // The same cone and range as in Lock, but without its clock, so candidates are
                // marked while the wait is still running.
                const Vec3 there = object->transform().position();
                if (CosineToward(forward, here, there) >= AimDirection && math::Distance(here, there) < DistanceLock)
                    DrawMark(*object, TargetLockOnTexture, false);
            });
    }
    Camera* camera = CurrentCamera.get();
    if (ShowCrosshair && camera) {
        const Vec3 wanted = camera->WorldToScreenPoint(AimPoint);
        // Each pass closes a fifth of the gap: 100 pixels off becomes 80, then 64. The pace
        // therefore follows the number of GUI passes, not time.
        crosshairPos += (wanted - crosshairPos) / 5.0f;
        const float w = CrosshairTexture ? 32.0f : 0;
        if (CrosshairTexture) Gui::DrawTexture({crosshairPos.x - w / 2, crosshairPos.y - w / 2, w, w}, CrosshairTexture);
    }
}

// Screen points here already have their origin at the bottom-left, as the
// GUI pass draws, so no flip is needed.
void WS_WeaponLauncher::DrawMark(GameObject& object, const AssetRef<Sprite>& texture, bool label) {
    Camera* camera = CurrentCamera.get();
    if (!ShowHUD || !camera) return;
    const Vec3 there = object.transform().position();
    const Transform& eye = camera->transform();
    // A point behind the camera would still project to a screen position, so marks are limited to
    // 60 degrees around the view axis.
    if (CosineToward(eye.forward(), eye.position(), there) <= 0.5f) return;
    const Vec3 point = camera->WorldToScreenPoint(there);
    if (texture) {
        // The locked target's mark is larger and red, the others' pale, so
        // neither hides what it marks.
        const float w = label ? 64.0f : 44.0f;
        const Color tint = label ? Color(1, 0.25f, 0.2f, 0.95f) : Color(1, 1, 1, 0.7f);
        Gui::DrawTexture({point.x - w / 2, point.y - w / 2, w, w}, texture, tint);
    }
    if (label) {
        // Measured from the launcher, not the camera, and rounded down: 149.8 shows as 149.
        const int metres = static_cast<int>(std::floor(math::Distance(transform().position(), there)));
        // The offset of 40 clears the locked mark, which reaches 32 to the right of the point.
        Gui::Label({point.x + 40, point.y - 15, 200, 30}, object.name + " " + std::to_string(metres) + "m.");
    }
}

// ------------------------------------------------------------------ the missile

void WS_MoverMissile::OnFirstFrame() {
    timeCount = Time::time();
    Destroy(&gameObject(), LifeTime);
}

// The step length is part of the speed product, as tuned.
void WS_MoverMissile::OnPhysicsStep() {
    // Because of this factor the missile's real speed depends on the physics step: a Speed of
    // 10000 flies at 200 with a step of 0.02 but at 100 with 0.01.
    const float step = Time::fixedDeltaTime();
    if (auto* body = gameObject().Find<RigidBody>()) {
        Vec3 v = transform().forward() * Speed * step;
        v += Vec3(Random::Range(-Noise.x, Noise.x), Random::Range(-Noise.y, Noise.y), Random::Range(-Noise.z, Noise.z));
        // The velocity is rebuilt from the forward axis on every step, so the noise does not add
        // up, and the push or owner's velocity given by Shoot does not last.
        body->SetVelocity(v);
    }
    // Tested before adding, so Speed can end up to one increment above SpeedMax.
    if (Speed < SpeedMax) Speed += SpeedMult * step;
}

void WS_MoverMissile::OnFrame() {
    const float now = Time::time();
    // Sets off the damage side half a second before the timed Destroy, which would otherwise
    // remove the missile without a blast: with LifeTime 5, from 4.5 seconds on. Later frames call
    // it again, which is harmless since Active works once.
    if (now >= timeCount + LifeTime - 0.5f)
        if (auto* damageSide = gameObject().Find<WS_Damage>()) damageSide->Active();
    Transform& t = transform();
    if (GameObject* aimed = Target.get()) {
        const Vec3 there = launcher_detail::AimPointOf(*aimed);
        t.SetRotation(launcher_detail::TurnToward(t.rotation(), t.position(), there, Time::deltaTime() * Damping));
        // Checked after the turn: a target still outside the cone, for instance one already flown
        // past, is given up.
        if (CosineToward(t.forward(), t.position(), there) < TargetLockDirection) Target = nullptr;
    }
    if (Seeker) {
        // Counts frames, not seconds: with DurationLock 40 the search starts on the 42nd frame. A
        // target handed over by the launcher is followed from the start, without this delay.
        if (timetorock <= DurationLock) {
            ++timetorock;
        } else if (!locked && !Target) {
            // One bound serves all tags, so the nearest object over the whole list wins, unlike in
            // the launcher's Lock.
            float nearest = static_cast<float>(DistanceLock);
            for (const std::string& tag : TargetTag)
                launcher_detail::ForEachTagged(tag, [&](GameObject* object) {
                    const Vec3 there = object->transform().position();
                    const float distance = math::Distance(t.position(), there);
                    if (CosineToward(t.forward(), t.position(), there) >= TargetLockDirection && distance < nearest) {
                        nearest = distance;
                        locked = true;
                        Target = object;
                    }
                });
        }
    }
    // Lets the missile seek again after losing its target; timetorock is not reset, so there is no
    // second delay.
    if (!Target) locked = false;
}

// ------------------------------------------------------------------ the bullet

void WS_MoverBullet::OnFirstFrame() { Destroy(&gameObject(), static_cast<float>(Lifetime)); }

// With RigidbodyProjectile the launch force drives the bullet, and this only turns its nose along
// the flight path; a bullet at rest keeps its rotation. Otherwise the velocity is set from Speed
// directly, without the missile's step factor.
void WS_MoverBullet::OnPhysicsStep() {
    if (auto* body = gameObject().Find<RigidBody>()) {
        if (RigidbodyProjectile) {
            const Vec3 v = body->velocity();
            if (glm::length(v) > 1e-6f) transform().SetRotation(math::LookRotation(glm::normalize(v)));
        } else {
            body->SetVelocity(transform().forward() * Speed);
        }
    }
    // Speed grows in both modes but moves the bullet only when RigidbodyProjectile is off.
    if (Speed < SpeedMax) Speed += SpeedMult * Time::fixedDeltaTime();
}

}  // namespace sortie
