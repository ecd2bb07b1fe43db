/*
 * Stateless forwarding to the two kits, so that mission code can make these requests with forward
 * declarations instead of the kits' headers.
 */
#include "mission/KitBridge.h"

#include "platform/core/Engine.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/kits/tactical/TacticalAI.h"

namespace sortie::kit_bridge {

// Inactive objects are searched too, so a switcher that is still switched off can be given its
// first weapon.
KitWeaponSwitcher* FindWeaponSwitcher() { return FindInScene<KitWeaponSwitcher>(/*includeInactive=*/true); }

// The switcher takes its first weapon on its first frame, after the scene's creation.
void SetFirstWeapon(KitWeaponSwitcher& switcher, int index) { switcher.firstWeapon = index; }

void DropAllTacticalTargets() {
    if (TacticalAIController* controller = TacticalAIController::Instance()) controller->DropAllTargets();
}

void SwitchOffKitAICharacters() { KitAIRegistry::DisableAll(); }

// Without a damageable the character counts as not living. A damageable of another type than
// KitCharacterHealth has no death flag to ask here, so it counts as living.
bool IsLivingKitCharacter(GameObject& character) {
    KitDamageable* damageable = FindKitDamageable(character);
    if (!damageable) return false;
    auto* health = dynamic_cast<KitCharacterHealth*>(damageable);
    return !health || !health->dead();
}

void SetSquad(const Ref<TacticalSquadLeader>& captain, const std::vector<Ref<TacticalFollower>>& members) {
    if (captain) captain->SetSquad(members);
}

}  // namespace sortie::kit_bridge
