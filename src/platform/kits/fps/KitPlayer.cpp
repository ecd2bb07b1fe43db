/*
 * Runs the kit player's health, death, zoom, aiming ray and use ray, and turns the view from the
 * look input. Damage from either entry point ends in TakeDamage, which calls Die once when health
 * runs out. While the player lives, each frame updates zoom, then the crosshair and fireHold, then
 * the object in reach for use. Death sets dead_, which stops all three, and hands the camera to a
 * routine that tips it over. KitMouseLook works apart from this: it turns the body for yaw and a
 * separate object for pitch.
 */
#include "platform/kits/fps/KitPlayer.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/CrossInput.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitRays.h"
#include "platform/kits/fps/KitWalker.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/render/Camera.h"

namespace sortie {

SORTIE_REGISTER(KitUsable) { t.field("onUse", &KitUsable::onUse); }

SORTIE_REGISTER(KitPlayer) {
    t.base<KitDamageable>()
        .field("maximumHitPoints", &KitPlayer::maximumHitPoints)
        .field("restarting", &KitPlayer::restarting)
        .field("crosshair", &KitPlayer::crosshair)
        .field("autoFireRange", &KitPlayer::autoFireRange)
        .field("autoFireNearRange", &KitPlayer::autoFireNearRange)
        .field("autoFireNearWeapon", &KitPlayer::autoFireNearWeapon)
        .field("useRange", &KitPlayer::useRange)
        .field("rayMask", &KitPlayer::rayMask)
        .field("zoomFieldOfView", &KitPlayer::zoomFieldOfView)
        .field("zoomSpeed", &KitPlayer::zoomSpeed)
        .field("deathDropTime", &KitPlayer::deathDropTime)
        .field("deathEyeHeight", &KitPlayer::deathEyeHeight)
        .field("camera", &KitPlayer::camera)
        .field("input", &KitPlayer::input)
        .field("weapons", &KitPlayer::weapons)
        .field("walker", &KitPlayer::walker)
        .field("look", &KitPlayer::look);
}

SORTIE_REGISTER(KitMouseLook) {
    t.field("sensitivity", &KitMouseLook::sensitivity)
        .field("degreesPerUnit", &KitMouseLook::degreesPerUnit)
        .field("minimumPitch", &KitMouseLook::minimumPitch)
        .field("maximumPitch", &KitMouseLook::maximumPitch)
        .field("pitchObject", &KitMouseLook::pitchObject)
        .field("input", &KitMouseLook::input);
}

namespace {
bool IsAutoFireTarget(const GameObject& o) { return o.HasTag("Flesh") || o.HasTag("metal"); }

// The usable object a hit on `o` is on: the nearest with a KitUsable, or tagged "Bomb".
GameObject* UsableOf(GameObject& o) {
    // Walks up from the hit object, so a hit on a part finds the whole. An object tagged "Bomb"
    // needs no KitUsable, and a disabled KitUsable is passed over in favour of a parent.
    for (Transform* t = &o.transform(); t; t = t->parent()) {
        GameObject& g = t->gameObject();
        if (g.HasTag("Bomb")) return &g;
        if (KitUsable* u = g.Find<KitUsable>(); u && u->enabled()) return &g;
    }
    return nullptr;
}
}  // namespace

// ------------------------------------------------------------ damage and death

void KitPlayer::OnCreated() {
    hitPoints = maximumHitPoints;
    FindParts();
}

void KitPlayer::OnFirstFrame() { FindParts(); }

// Fills only the references still empty, so ones set by hand are kept. It runs at creation and
// again on the first frame, which catches parts added in between.
void KitPlayer::FindParts() {
    GameObject& o = gameObject();
    if (!camera) camera = o.FindInChildren<Camera>(true);
    if (!input) input = o.FindInChildren<KitInput>(true);
    if (!weapons) weapons = o.FindInChildren<KitWeaponSwitcher>(true);
    if (!walker) walker = o.FindInChildren<KitWalker>(true);
    if (!look) look = o.FindInChildren<KitMouseLook>(true);
}

void KitPlayer::ApplyDamage(float damage, GameObject* attacker, bool /*melee*/) {
    if (attacker) {
        const Vec3 from = attacker->transform().position();
        TakeDamage(damage, &from);
    } else {
        TakeDamage(damage, nullptr);
    }
}

// A shot's hit says where the shooter stood; a blast's, where it went off.
void KitPlayer::TakeKitDamage(const KitHit& hit) {
    // A blast has a known origin even when nobody is credited with it; a shot without a shooter is
    // recorded as having no source.
    const bool known = hit.explosion || hit.shooter;
    TakeDamage(hit.damage, known ? &hit.shooterPosition : nullptr);
}

void KitPlayer::TakeDamage(float damage, const Vec3* source) {
    // Once the mission is complete or the player is dead, a hit changes nothing, not even the hit
    // counter.
    if (KitHooksInstalled().IsMissionComplete()) return;
    if (dead_) return;
    hitPoints -= damage;
    ++hitsTaken_;
    lastHitDamage_ = damage;
    lastHitHasSource_ = source != nullptr;
    // Without a source the old position stays in place, so lastHitSource_ means something only
    // while lastHitHasSource_ is true.
    if (source) lastHitSource_ = *source;
    // Less than one whole point counts as dead: 100 points less 99.5 leaves 0.5, and the player
    // dies.
    if (hitPoints < 1) Die();
}

void KitPlayer::Die() {
    // Set before the game is told, so damage dealt from inside the PlayerDied hook cannot start a
    // second death.
    dead_ = true;
    restarting = true;
    // The hook may destroy this player. The Ref shows that, and nothing of the object may be
    // touched after it if so.
    Ref<KitPlayer> self(this);
    KitHooksInstalled().PlayerDied();
    if (!self) return;
    // The kit's own death: controls off, crosshair and weapon away, the camera drops.
    if (walker) walker->SetEnabled(false);
    if (look) look->SetEnabled(false);
    if (weapons) weapons->PutAway();
    // OnFrame stops updating fireHold once dead_ is set, so the trigger has to be released here.
    if (input) input->fireHold = false;
    LeaveUseTarget();
    if (crosshair) crosshair->SetActive(false);
    autoFireOnTarget_ = false;
    aimOnTarget_ = false;
    if (IsLive()) StartRoutine("Die", DropCamera());
}

Routine KitPlayer::DropCamera() {
    // Moves the eye from where it is to deathEyeHeight, keeping x and z, while blending its
    // rotation to a fixed tilt. Both use the same t, so they finish together.
    if (!camera) co_return;
    Transform& eye = camera->transform();
    const Vec3 from = eye.localPosition();
    const Vec3 to{from.x, deathEyeHeight, from.z};
    const Quat fromRotation = eye.localRotation();
    const Quat toRotation = math::Euler({-20, 0, 30});
    float t = 0;
    while (t < 1) {
        co_await NextFrame();
        // The camera can be destroyed while the routine waits, and `eye` refers to its transform,
        // so this check must follow each wait before `eye` is used.
        if (!camera) co_return;
        // With deathDropTime at 0.4 and frames of 0.1 second, t grows by 0.25 and the drop takes
        // four frames. A time of 0 or less finishes in one.
        t = deathDropTime > 0 ? math::Clamp01(t + Time::deltaTime() / deathDropTime) : 1.0f;
        eye.SetLocalPosition(math::Lerp(from, to, t));
        eye.SetLocalRotation(glm::slerp(fromRotation, toRotation, t));
    }
}

// ------------------------------------------------------------ each frame

void KitPlayer::OnFrame() {
    if (dead_) return;
    UpdateZoom();
    UpdateAutoFire();
    UpdateUseRay();
}

void KitPlayer::OnDisabled() { LeaveUseTarget(); }

float KitPlayer::AutoFireRangeNow() const {
    // With no weapon switcher the index is -1, which takes the normal range unless
    // autoFireNearWeapon is -1 as well.
    const int current = weapons ? weapons->currentWeapon : -1;
    return current == autoFireNearWeapon ? autoFireNearRange : autoFireRange;
}

// One ray a frame tells the crosshair whether it is on a target; with
// auto-fire on, the same ray pulls the trigger.
void KitPlayer::UpdateAutoFire() {
    // Cleared first, so a player without a camera has no target and cannot auto-fire.
    aimOnTarget_ = false;
    if (camera) {
        const Transform& eye = camera->transform();
        auto hit = KitRaycast(eye.position(), eye.forward(), AutoFireRangeNow(), static_cast<LayerMask>(rayMask),
                              &gameObject());
        aimOnTarget_ = hit && hit->gameObject && IsAutoFireTarget(*hit->gameObject);
    }
    // The crosshair turns red on a target whether auto-fire is on or not; only the trigger depends
    // on the game's setting.
    autoFireOnTarget_ = aimOnTarget_ && KitHooksInstalled().IsAutoFireOn();
    SetCrosshairState(aimOnTarget_ ? CrosshairState::Red : CrosshairState::Normal);
    if (input)
        input->fireHold =
            autoFireOnTarget_ || CrossInput::GetButton("Fire") || CrossInput::GetAxis("Xbox R Trigger") > 0.1f;
}

void KitPlayer::SetCrosshairState(CrosshairState state) {
    // Recorded even when there is no crosshair object, so the state can still be read.
    crosshairState = state;
    if (!crosshair) return;
    if (Transform* n = crosshair->transform().Find("Normal")) n->gameObject().SetActive(state == CrosshairState::Normal);
    if (Transform* r = crosshair->transform().Find("Red")) r->gameObject().SetActive(state == CrosshairState::Red);
}

void KitPlayer::UpdateUseRay() {
    GameObject* usable = nullptr;
    std::optional<RaycastHit> hit;
    if (camera) {
        const Transform& eye = camera->transform();
        hit = KitRaycast(eye.position(), eye.forward(), useRange, static_cast<LayerMask>(rayMask), &gameObject());
        if (hit && hit->gameObject) usable = UsableOf(*hit->gameObject);
    }
    // Compares Ids and not pointers, so a target destroyed since the last frame still differs from
    // "nothing" and gets its leave call. Moving straight from one target to another leaves the old
    // before entering the new.
    if (Ref<GameObject>(usable).Id() != useTarget_.Id()) {
        LeaveUseTarget();
        if (usable) EnterUseTarget(*usable, hit->point, hit->collider.get());
    }
    // Runs after the target change above, so a press counts on the very frame the player looks at
    // the object. A bomb without a KitUsable gets no call here.
    if (usable && input && input->usePress)
        if (KitUsable* u = usable->Find<KitUsable>()) u->onUse.Invoke();
}

void KitPlayer::EnterUseTarget(GameObject& usable, Vec3 point, Collider* collider) {
    useTarget_ = &usable;
    // The site is remembered only if the game takes it. If the hook declines, the bomb is treated
    // like any other usable and shows the grab button.
    if (usable.HasTag("Bomb") && KitHooksInstalled().LookAtBombSite(usable, point, collider)) {
        bombSite_ = &usable;
        return;
    }
    KitHooksInstalled().ShowGrabButton(true);
}

void KitPlayer::LeaveUseTarget() {
    if (!useTarget_.Id()) return;  // (a target destroyed since still counts as one we were on)
    useTarget_.Reset();
    // Copied out and cleared before the hooks run, so a hook that leads back here finds no target
    // and returns at once.
    Ref<GameObject> site = bombSite_;
    bombSite_.Reset();
    KitHooksInstalled().ShowGrabButton(false);
    // Skipped when the site has been destroyed, as there is no object left to pass.
    if (site) KitHooksInstalled().LookAwayFromBombSite(*site);
}

void KitPlayer::UpdateZoom() {
    if (!camera) return;
    // A negative value means not read yet. The camera's own angle is taken once, on the first
    // update, so a zoomed angle is not mistaken later for the normal one.
    if (normalFieldOfView_ < 0) normalFieldOfView_ = camera->fieldOfView;
    const bool zoom = input && input->zoomHold;
    const float target = zoom ? zoomFieldOfView : normalFieldOfView_;
    // Moves at a steady rate both ways: at a zoomSpeed of 100 and a frame of 0.02 second, the
    // angle changes by at most 2 degrees and stops at the target.
    camera->fieldOfView = math::MoveTowards(camera->fieldOfView, target, zoomSpeed * Time::deltaTime());
}

// ------------------------------------------------------------ mouse look

void KitMouseLook::OnFirstFrame() {
    if (!input) input = gameObject().FindInChildren<KitInput>(true);
    if (!pitchObject)
        if (Camera* c = gameObject().FindInChildren<Camera>(true)) pitchObject = &c->gameObject();
    if (pitchObject) {
        float p = pitchObject->transform().localEulerAngles().x;
        // Brings the angle into -180 to 180, so that 350 becomes -10. Without this, an eye
        // authored with a slight negative pitch would jump to the upper limit on its first tilt.
        pitch_ = p > 180 ? p - 360 : p;
    }
}

void KitMouseLook::OnFrame() {
    if (!input) return;
    const float turn = input->lookX * sensitivity * degreesPerUnit;
    const float tilt = input->lookY * sensitivity * degreesPerUnit;
    if (turn != 0) {
        Transform& body = transform();
        // The turn is multiplied on the left, so the body turns about the world's up axis even if
        // it is tilted.
        body.SetRotation(math::AngleAxis(turn, math::Up()) * body.rotation());
    }
    if (tilt != 0 && pitchObject) {
        // The pitch is kept as a number and the rotation rebuilt from it, so the limits hold
        // exactly. A positive lookY lowers the pitch.
        pitch_ = math::Clamp(pitch_ - tilt, minimumPitch, maximumPitch);
        pitchObject->transform().SetLocalRotation(math::Euler({pitch_, 0, 0}));
    }
}

}  // namespace sortie
