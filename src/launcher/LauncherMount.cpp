/*
 * Copies the eye's pose onto the launcher and passes the state of `activeWith` to it, even when
 * there is no eye to follow.
 */
#include "launcher/LauncherMount.h"

#include "launcher/WS_WeaponLauncher.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(LauncherMount) { t.field("view", &LauncherMount::view).field("offset", &LauncherMount::offset).field("activeWith", &LauncherMount::activeWith); }

void LauncherMount::Follow() {
    if (activeWith)
        if (auto* launcher = gameObject().Find<WS_WeaponLauncher>()) launcher->OnActive = activeWith->activeInHierarchy();
    GameObject* eye = view.get();
    if (!eye) return;
    const Transform& from = eye->transform();
    // The offset is turned by the eye's rotation first, so it tilts with the view.
    transform().SetPosition(from.position() + from.rotation() * offset);
    transform().SetRotation(from.rotation());
}

}  // namespace sortie
