/*
 * Runs the weapon in hand, from trigger to damage. Each frame a firearm looks up its parts,
 * handles the mode switch and reload press, and decides whether the trigger counts as pulled; if
 * no reload, weapon switch or shot interval stands in the way, it spends a round and casts one ray
 * per pellet from the eye. Hits go out as a KitHit, and those that were taken are noted on the
 * player. `ammo`, `reserveAmmo` and `reloading_` are shared between firing and the reload routine,
 * which refills the magazine only after its wait.
 */
#include "platform/kits/fps/KitWeapon.h"

#include <cmath>

#include "platform/animation/LegacyAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitMuzzleFlash.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitRays.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/render/Camera.h"
#include "platform/render/HitEffects.h"

namespace sortie {

SORTIE_REGISTER(KitWeapon) { t.field("weaponMesh", &KitWeapon::weaponMesh).field("have", &KitWeapon::have); }

SORTIE_REGISTER(KitFirearm) {
    t.base<KitWeapon>()
        .field("damage", &KitFirearm::damage)
        .field("fireRate", &KitFirearm::fireRate)
        .field("range", &KitFirearm::range)
        .field("spread", &KitFirearm::spread)
        .field("pellets", &KitFirearm::pellets)
        .field("impactForce", &KitFirearm::impactForce)
        .field("magazineSize", &KitFirearm::magazineSize)
        .field("ammo", &KitFirearm::ammo)
        .field("reserveAmmo", &KitFirearm::reserveAmmo)
        .field("maxReserveAmmo", &KitFirearm::maxReserveAmmo)
        .field("reloadTime", &KitFirearm::reloadTime)
        .field("fireMode", &KitFirearm::fireMode)
        .field("fireModeSwitch", &KitFirearm::fireModeSwitch)
        .field("melee", &KitFirearm::melee)
        .field("hitMask", &KitFirearm::hitMask)
        .field("fireSound", &KitFirearm::fireSound)
        .field("reloadSound", &KitFirearm::reloadSound)
        .field("emptySound", &KitFirearm::emptySound);
}

// ------------------------------------------------------------ any weapon

LegacyAnimation* KitWeapon::meshAnimation() const {
    if (GameObject* m = weaponMesh.get()) return m->FindInChildren<LegacyAnimation>(true);
    return gameObject().FindInChildren<LegacyAnimation>(true);
}

bool KitWeapon::reloadingNow() const {
    LegacyAnimation* anim = meshAnimation();
    // Goes by the clip that is playing, not by the firearm's `reloading_` flag, so a weapon
    // without a "Reload" clip never reports true here.
    return anim && anim->IsPlaying("Reload");
}

void KitWeapon::OnEnabled() { KitHooksInstalled().WeaponShown(gameObject().name); }

// ------------------------------------------------------------ firearms

void KitFirearm::OnEnabled() {
    KitWeapon::OnEnabled();
    FindParts();
    heldLastFrame_ = true;  // a trigger still held from before the draw does not fire a semi gun
}

void KitFirearm::OnDisabled() {
    // Routines end with the object; a reload cut short leaves the magazine as it was.
    reloading_ = false;
}

// Only empty references are looked up, so repeated calls keep what was found and pick up parts
// that appear later. The player comes first because its own input and camera are preferred over a
// search through the parents.
void KitFirearm::FindParts() {
    GameObject& o = gameObject();
    if (!player_) player_ = o.FindInParents<KitPlayer>();
    if (!switcher_) switcher_ = o.FindInParents<KitWeaponSwitcher>();
    if (!input_) {
        if (KitPlayer* p = player_.get()) input_ = p->input.get();
        if (!input_) input_ = o.FindInParents<KitInput>();
        if (!input_ && player_) input_ = player_->gameObject().FindInChildren<KitInput>(true);
    }
    if (!camera_) {
        if (KitPlayer* p = player_.get()) camera_ = p->camera.get();
        if (!camera_) camera_ = o.FindInParents<Camera>();
    }
    if (!muzzle_ && !melee)
        if (KitMuzzleFlash* flash = o.FindInChildren<KitMuzzleFlash>(true)) muzzle_ = &flash->gameObject();
}

int KitFirearm::AddAmmo(int rounds) {
    if (melee || rounds <= 0) return 0;
    // Returns what fitted, not what was offered: with room for 90 and 80 held, an offer of 30
    // takes 10. A reserve already over the limit takes nothing.
    const int taken = std::min(rounds, std::max(0, maxReserveAmmo - reserveAmmo));
    reserveAmmo += taken;
    return taken;
}

void KitFirearm::OnFrame() {
    FindParts();
    KitInput* in = input_.get();
    if (!in) return;
    if (player_ && player_->dead()) return;
    if (in->fireModePress && fireModeSwitch)
        fireMode = fireMode == KitFireMode::Auto ? KitFireMode::Semi : KitFireMode::Auto;
    if (in->reloadPress) Reload();
    const bool wants = WantsToFire();
    // Must follow WantsToFire, which compares against the previous frame, and must come before the
    // returns below, so that a trigger held through a reload is not seen as a new pull afterwards.
    heldLastFrame_ = in->fireHold;
    if (!wants || reloading_) return;
    if (switcher_ && !switcher_->ready()) return;
    if (Time::time() + 1e-4 < nextShotTime_) return;  // (frame times add up to the interval with rounding)
    Fire();
}

bool KitFirearm::WantsToFire() {
    const KitInput& in = *input_;
    if (fireMode == KitFireMode::Auto) return in.fireHold || in.firePress;
    // A semi gun fires once per pull; auto-fire keeps pulling while it is on a target.
    const bool pulled = in.firePress || (in.fireHold && !heldLastFrame_);
    return pulled || (player_ && player_->autoFireOnTarget());
}

bool KitFirearm::Fire() {
    FindParts();
    if (reloading_) return false;
    if (!melee && ammo <= 0) {
        // The empty sound is for when no reload can start; otherwise the reload takes the place of
        // this shot.
        if (!Reload()) PlaySound(emptySound);
        return false;
    }
    if (!melee) --ammo;
    CountShot();
    // `fireRate` is in shots per second: 10 gives a gap of 0.1 seconds. Zero or less adds no gap.
    nextShotTime_ = Time::time() + (fireRate > 0 ? 1.0 / fireRate : 0.0);
    PlaySound(fireSound);
    Shoot();
    if (!melee && ammo <= 0) Reload();
    return true;
}

void KitFirearm::Shoot() {
    const Transform& eye = camera_ ? camera_->transform() : transform();
    GameObject* shooter = player_ ? &player_->gameObject() : &gameObject().root();
    // Rays start at the eye, not the muzzle, so shots go where the view points. Each pellet
    // carries the full `damage`.
    const Vec3 origin = eye.position();
    for (int i = 0; i < std::max(1, pellets); ++i) {
        const Vec3 direction = SpreadDirection(eye);
        auto hit = KitRaycast(origin, direction, range, static_cast<LayerMask>(hitMask), shooter);
        // One tracer a shot at most (a shotgun's first pellet), from the muzzle the player sees.
        if (i == 0 && !melee)
            if (GameObject* m = muzzle_.get(); m && m->activeInHierarchy())
                ShowShotTracer(m->transform().position(), hit ? hit->point : origin + direction * range);
        if (!hit || !hit->gameObject) continue;
        ShowShotImpact({hit->gameObject.get(), hit->point, hit->normal, direction, static_cast<bool>(hit->rigidbody)});
        KitHit h = KitHit::Shot(hit->gameObject.get(), hit->collider.get(), damage, hit->point, direction, origin, shooter);
        h.melee = melee;
        // Held as references and tested again after the delivery, since taking the hit may destroy
        // the body or the player.
        Ref<RigidBody> body = hit->rigidbody;
        Ref<KitPlayer> player = player_;
        if (DeliverKitHit(h) && player) player->NoteShotLanded();
        if (RigidBody* b = body.get(); b && impactForce > 0)
            b->AddForceAtPosition(direction * impactForce, hit->point, ForceMode::Impulse);
    }
}

Vec3 KitFirearm::SpreadDirection(const Transform& eye) const {
    const Vec3 forward = eye.forward();
    if (spread <= 0) return forward;
    // Uniform over the disc of the cone's base.
    const float angle = spread * std::sqrt(Random::Value()) * math::kDeg2Rad;
    const float turn = Random::Range(0.0f, 2 * math::kPi);
    const Vec3 off = eye.right() * std::cos(turn) + eye.up() * std::sin(turn);
    return math::Normalized(forward + off * std::tan(angle));
}

// Returns true only when a reload was started; a full magazine, an empty reserve, a melee weapon
// or a reload under way all refuse.
bool KitFirearm::Reload() {
    if (melee || reloading_ || ammo >= magazineSize || reserveAmmo <= 0) return false;
    if (!IsLive()) return false;
    StartRoutine("Reload", ReloadRoutine());
    return true;
}

Routine KitFirearm::ReloadRoutine() {
    reloading_ = true;
    PlaySound(reloadSound);
    if (LegacyAnimation* anim = meshAnimation(); anim && anim->GetClip("Reload")) {
        anim->Rewind("Reload");
        anim->Play("Reload");
    }
    co_await WaitSeconds(reloadTime);
    // Worked out after the wait, so ammo picked up meanwhile counts. A magazine of 30 holding 12,
    // with 10 in reserve, moves 10 and ends at 22 and 0.
    const int moved = std::min(magazineSize - ammo, reserveAmmo);
    ammo += moved;
    reserveAmmo -= moved;
    reloading_ = false;
}

void KitFirearm::PlaySound(const AssetRef<AudioClip>& clip) {
    if (!clip) return;
    if (AudioSource* s = gameObject().Find<AudioSource>()) s->PlayOnce(clip);
}

}  // namespace sortie
