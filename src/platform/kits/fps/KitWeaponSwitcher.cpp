/*
 * Keeps one weapon of an ordered list in hand and runs the timed steps of changing weapons and
 * throwing grenades. Input read each frame, or a call from the game, starts a routine that hides
 * one weapon object, waits, and shows the next. The routines share currentWeapon and readyAt_, and
 * ready() combines these timings into one answer about whether the hands are free. A serial number
 * settles which of several overlapping selections wins.
 */
#include "platform/kits/fps/KitWeaponSwitcher.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace sortie {

SORTIE_REGISTER(KitWeaponSwitcher) {
    t.field("weapons", &KitWeaponSwitcher::weapons)
        .field("firstWeapon", &KitWeaponSwitcher::firstWeapon)
        .field("holsterTime", &KitWeaponSwitcher::holsterTime)
        .field("drawTime", &KitWeaponSwitcher::drawTime)
        .field("grenadeTemplate", &KitWeaponSwitcher::grenadeTemplate)
        .field("throwPoint", &KitWeaponSwitcher::throwPoint)
        .field("throwSpeed", &KitWeaponSwitcher::throwSpeed)
        .field("throwUpSpeed", &KitWeaponSwitcher::throwUpSpeed)
        .field("grenadeLeaveTime", &KitWeaponSwitcher::grenadeLeaveTime)
        .field("grenadeReturnTime", &KitWeaponSwitcher::grenadeReturnTime)
        .field("input", &KitWeaponSwitcher::input);
}

void KitWeaponSwitcher::OnFirstFrame() {
    if (!input) {
        if (KitPlayer* p = gameObject().FindInParents<KitPlayer>()) input = p->gameObject().FindInChildren<KitInput>(true);
        if (!input) input = gameObject().FindInParents<KitInput>();
    }
    if (weapons.empty()) return;
    if (firstWeapon < 0 || firstWeapon >= static_cast<int>(weapons.size()) || !weapons[firstWeapon]) {
        LogWarning("KitWeaponSwitcher: first weapon " + std::to_string(firstWeapon) + " is not in the weapon list");
        firstWeapon = 0;
    }
    // SwitchTo leaves readyAt_ alone, so the first weapon comes up without a holster or draw
    // delay.
    SwitchTo(firstWeapon);
}

// Exactly one weapon object active: the one at `index`.
void KitWeaponSwitcher::SwitchTo(int index) {
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (i != index && weapons[i]) weapons[i]->SetActive(false);
    // Set before the new object is activated, so whatever reacts to the activation already finds
    // the new weapon as the current one.
    currentWeapon = index;
    if (GameObject* w = weapons[index].get()) {
        // A weapon that is drawn counts as carried from then on, so NextCarriedWeapon can come
        // back to it.
        if (KitWeapon* k = w->Find<KitWeapon>()) k->have = true;
        w->SetActive(true);
    }
}

GameObject* KitWeaponSwitcher::CurrentWeaponObject() const {
    if (currentWeapon < 0 || currentWeapon >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[currentWeapon].get();
}

KitWeapon* KitWeaponSwitcher::CurrentKitWeapon() const {
    GameObject* w = CurrentWeaponObject();
    return w ? w->Find<KitWeapon>() : nullptr;
}

int KitWeaponSwitcher::IndexOf(const std::string& weaponName) const {
    for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
        if (weapons[i] && weapons[i]->name == weaponName) return i;
    return -1;
}

int KitWeaponSwitcher::NextCarriedWeapon() const {
    const int n = static_cast<int>(weapons.size());
    for (int step = 1; step <= n; ++step) {
        // Wraps round the list: with 4 weapons and index 3 in hand, step 1 gives (3 + 1) % 4 = 0;
        // with -1 it also starts at 0. The last step reaches the weapon in hand itself, so that
        // index is returned when no other is carried. An empty list never gets here, so there is
        // no modulo by zero.
        const int i = ((currentWeapon < 0 ? -1 : currentWeapon) + step) % n;
        GameObject* w = weapons[i].get();
        KitWeapon* k = w ? w->Find<KitWeapon>() : nullptr;
        if (k && k->have) return i;
    }
    return -1;
}

bool KitWeaponSwitcher::ready() const {
    return !putAway_ && Time::time() >= readyAt_ && !throwingGrenade();
}

// Final: putAway_ is not cleared again, so later selections end at once. StopAllRoutines covers
// this switcher's own routines; one that the game runs elsewhere stops at its next check of
// putAway_ or the serial.
void KitWeaponSwitcher::PutAway() {
    putAway_ = true;
    StopAllRoutines();
    ++selectSerial_;
    if (GameObject* w = CurrentWeaponObject()) w->SetActive(false);
    SetEnabled(false);
}

// ------------------------------------------------------------ selecting

Routine KitWeaponSwitcher::SelectWeapon(int index) { return SelectRoutine(this, index, ++selectSerial_); }

void KitWeaponSwitcher::StartSelectWeapon(int index) {
    // Ends the earlier selection under this name straight away. Selections run as another
    // component's routine are not reached by this and give way through the serial instead.
    StopRoutine("SelectWeapon");
    StartRoutine("SelectWeapon", SelectWeapon(index));
}

// A static routine holding a weak reference, so that it may run as
// another component's routine and outlive this switcher safely. A newer
// selection (a higher serial) supersedes it.
Routine KitWeaponSwitcher::SelectRoutine(Ref<KitWeaponSwitcher> self, int index, unsigned serial) {
    KitWeaponSwitcher* s = self.get();
    if (!s || s->putAway_) co_return;
    if (index < 0 || index >= static_cast<int>(s->weapons.size()) || !s->weapons[index]) {
        LogWarning("KitWeaponSwitcher: no weapon " + std::to_string(index) + " to select");
        co_return;
    }
    GameObject* old = s->CurrentWeaponObject();
    GameObject* target = s->weapons[index].get();
    // Being active matters here: a throw hides the weapon in hand, so selecting that same index
    // must still draw it.
    if (old == target && target->activeSelf()) co_return;
    const bool holster = old && old != target && old->activeSelf();
    // Set before any waiting, so ready() is false from the start of the switch. With the default
    // times that is 0.2 + 0.3 = 0.5 seconds, or 0.3 when nothing has to be holstered.
    s->readyAt_ = Time::time() + (holster ? s->holsterTime : 0) + s->drawTime;
    if (holster) {
        co_await WaitSeconds(s->holsterTime);
        // The switcher may have been destroyed, put away or given a newer selection during the
        // wait, so the pointer is fetched again and all three are checked before anything changes.
        s = self.get();
        if (!s || s->selectSerial_ != serial || s->putAway_) co_return;
    }
    s->SwitchTo(index);
    // The weapon is drawn until readyAt_; the routine waits it out so that
    // stopping the switcher's routines mid-draw reads as a switch under way.
    co_await WaitSeconds(s->drawTime);
}

void KitWeaponSwitcher::OnFrame() {
    KitInput* in = input.get();
    if (!in) return;
    if (in->selectNextPress && !throwingGrenade()) {
        const int next = NextCarriedWeapon();
        // With a single carried weapon the search returns the one in hand, which needs no switch.
        if (next >= 0 && next != currentWeapon) StartSelectWeapon(next);
    }
    const bool pressed = in->grenadeHold && !grenadeHeld_;
    // Updated before the checks below, so a press during a throw or one the game refuses is used
    // up; the button must be released and pressed again.
    grenadeHeld_ = in->grenadeHold;
    if (pressed && !throwingGrenade()) {
        if (!KitHooksInstalled().GrenadeThrowAllowed()) return;
        if (!grenadeTemplate) {
            if (!warnedNoGrenade_) LogWarning("KitWeaponSwitcher: no grenade template to throw");
            warnedNoGrenade_ = true;
            return;
        }
        StartRoutine("ThrowGrenade", ThrowGrenade());
    }
}

// ------------------------------------------------------------ grenades

Routine KitWeaponSwitcher::ThrowGrenade() {
    // Remembered because the game can still select another weapon during the two waits.
    const int previous = currentWeapon;
    if (GameObject* w = CurrentWeaponObject()) w->SetActive(false);
    co_await WaitSeconds(grenadeLeaveTime);
    LaunchGrenade();
    co_await WaitSeconds(grenadeReturnTime);
    // Someone may have selected another weapon meanwhile; that one stays.
    if (currentWeapon == previous && previous >= 0) {
        if (GameObject* w = CurrentWeaponObject()) w->SetActive(true);
    }
    // Ends any draw delay still running; ready() also waits for this routine to finish. With the
    // default times the weapon is back 0.7 seconds after the press.
    readyAt_ = Time::time();
    KitHooksInstalled().GrenadeThrown();
}

void KitWeaponSwitcher::LaunchGrenade() {
    KitPlayer* player = gameObject().FindInParents<KitPlayer>();
    Camera* cam = player && player->camera ? player->camera.get() : gameObject().FindInParents<Camera>();
    const Transform& eye = cam ? cam->transform() : transform();
    const Vec3 from = throwPoint ? throwPoint->transform().position() : eye.position() + eye.forward() * 0.6f;
    GameObject* grenade = Engine::Current().Spawn(grenadeTemplate, from, eye.rotation());
    // Without a grenade the throw still runs its course, and the weapon comes back as usual.
    if (!grenade) return;
    GameObject* thrower = player ? &player->gameObject() : &gameObject();
    if (KitExplosive* e = grenade->FindInChildren<KitExplosive>(true)) e->shooter = thrower;
    // The grenade passes through the thrower's own capsule.
    std::vector<Collider*> mine, theirs;
    grenade->FindAllInChildren<Collider>(mine, true);
    thrower->FindAllInChildren<Collider>(theirs, true);
    for (Collider* a : mine)
        for (Collider* b : theirs) Physics::IgnoreCollision(a, b);
    // The body must be on the grenade's root object, while the explosive may sit below it. The
    // upward part is along the world's up axis: looking level, 14 forward and 3 up give a speed of
    // about 14.3, some 12 degrees above the aim.
    if (RigidBody* body = grenade->Find<RigidBody>())
        body->SetVelocity(eye.forward() * throwSpeed + Vec3(0, throwUpSpeed, 0));
}

}  // namespace sortie
