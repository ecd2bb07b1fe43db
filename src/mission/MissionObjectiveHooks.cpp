// The kits' calls about hostages, targets and off-screen markers.
#include "mission/BombHandler.h"
#include "mission/HostageController.h"
#include "mission/MissionKitHooks.h"
#include "mission/OffScreenController.h"
#include "platform/core/GameObject.h"

namespace sortie {

namespace {
// Looks up through the parents, so a hit or touch on a child object, such as a limb, finds the
// controller above it. Null in gives null out.
HostageController* HostageOf(GameObject* o) { return o ? o->FindInParents<HostageController>() : nullptr; }
}  // namespace

bool MissionKitHooks::DeliverToHostage(const KitHit& hit) {
    HostageController* hostage = HostageOf(hit.object.get());
    // A disabled controller does not claim the hit, and false is passed back through Hit.
    if (!hostage || !hostage->enabled()) return false;
    hostage->GetDamage(hit.damage);
    return true;
}

// The crosshair on a bomb or a planting site offers its button.
bool MissionKitHooks::LookAtBombSite(GameObject& usable, Vec3 point, Collider* collider) {
    BombHandler* bomb = usable.Find<BombHandler>();
    // False tells the kit that nothing here took the look, so no button listener was added.
    if (!bomb || !bomb->enabled()) return false;
    bomb->HitPoint(point, collider);
    bomb->AddButtonListner();
    return true;
}

void MissionKitHooks::LookAwayFromBombSite(GameObject& usable) {
    // Does not ask whether the bomb is enabled, unlike the look itself: one disabled while under
    // the crosshair must still lose its listener.
    if (BombHandler* bomb = usable.Find<BombHandler>()) bomb->RemoveButtonListner();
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
