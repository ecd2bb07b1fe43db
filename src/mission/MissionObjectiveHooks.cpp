// The kits' calls about hostages, targets and off-screen markers.
#include "mission/HostageController.h"
#include "mission/MissionKitHooks.h"
#include "mission/OffScreenController.h"
#include "platform/core/GameObject.h"

namespace sortie {

namespace {
HostageController* HostageOf(GameObject* o) { return o ? o->FindInParents<HostageController>() : nullptr; }
}  // namespace

bool MissionKitHooks::DeliverToHostage(const KitHit& hit) {
    HostageController* hostage = HostageOf(hit.object.get());
    if (!hostage || !hostage->enabled()) return false;
    hostage->GetDamage(hit.damage);
    return true;
}

void MissionKitHooks::HostageContact(GameObject& hostage, bool touching) {
    if (HostageController* h = HostageOf(&hostage)) h->PlayerEnterToRescue(touching);
}

void MissionKitHooks::MinimapItemShown(GameObject& object) {
    if (OffScreenObject* marker = object.Find<OffScreenObject>()) marker->ShowOnScreenTarget();
}

void MissionKitHooks::MinimapItemRemoved(GameObject& object) {
    if (OffScreenObject* marker = object.Find<OffScreenObject>()) marker->RemoveObjectFromScreenAfterDead();
}

}  // namespace sortie
