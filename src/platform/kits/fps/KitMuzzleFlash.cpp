/*
 * Shows a muzzle flash by watching the weapon's shot counter after each frame, so the weapon needs
 * no link to it. A changed count starts or restarts the flash, and otherwise a frame countdown
 * runs until it is hidden.
 */
#include "platform/kits/fps/KitMuzzleFlash.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/kits/fps/KitWeapon.h"

namespace sortie {

SORTIE_REGISTER(KitMuzzleFlash) {
    t.field("frames", &KitMuzzleFlash::frames)
        .range(1, 60)
        .field("minScale", &KitMuzzleFlash::minScale)
        .range(0.1, 10)
        .field("maxScale", &KitMuzzleFlash::maxScale)
        .range(0.1, 10)
        .field("flash", &KitMuzzleFlash::flash)
        .field("weapon", &KitMuzzleFlash::weapon);
}

void KitMuzzleFlash::FindParts() {
    if (!weapon) weapon = gameObject().FindInParents<KitWeapon>();
    if (!flash && transform().childCount() > 0) flash = &transform().GetChild(0)->gameObject();
}

void KitMuzzleFlash::OnCreated() {
    FindParts();
    // Read once, before any flash has scaled the object; each shot multiplies this value, so the
    // random scales do not build up.
    if (GameObject* f = flash.get()) authoredScale_ = f->transform().localScale();
}

// A weapon drawn again shows no flash for shots it fired before it was put away.
void KitMuzzleFlash::OnEnabled() {
    FindParts();
    seenShots_ = weapon ? weapon->shotsFired() : 0;
    Hide();
}

void KitMuzzleFlash::OnDisabled() { Hide(); }

void KitMuzzleFlash::OnAfterFrame() {
    KitWeapon* w = weapon.get();
    if (!w) return;
    // Several shots within one frame give one flash, and a shot during a flash starts the
    // countdown afresh.
    if (w->shotsFired() != seenShots_) {
        seenShots_ = w->shotsFired();
        Show();
        return;
    }
    // With frames at 3, the count goes 3, 2, 1, and the third call after the shot hides the flash.
    if (framesLeft_ > 0 && --framesLeft_ == 0) Hide();
}

void KitMuzzleFlash::Show() {
    GameObject* f = flash.get();
    if (!f) return;
    framesLeft_ = frames;
    ++flashes_;
    roll_ = random_.Range(0.0f, 360.0f);
    const float scale = random_.Range(minScale, std::max(minScale, maxScale));
    f->transform().SetLocalEulerAngles({0, 0, roll_});
    f->transform().SetLocalScale(authoredScale_ * scale);
    f->SetActive(true);
}

void KitMuzzleFlash::Hide() {
    framesLeft_ = 0;
    if (GameObject* f = flash.get(); f && f->activeSelf()) f->SetActive(false);
}

}  // namespace sortie
