#pragma once
// The few things the mission asks of the bought kits, in one place: the fps
// kit's weapon switcher and AI characters, and the tactical AI's controller
// and squads.
#include <vector>

#include "platform/core/Object.h"

namespace sortie {

class GameObject;
class KitWeaponSwitcher;
class TacticalSquadLeader;
class TacticalFollower;

namespace kit_bridge {

// The kit weapon switcher of the loaded scene, or null.
KitWeaponSwitcher* FindWeaponSwitcher();
// The weapon the switcher starts with (an index into its weapon order).
void SetFirstWeapon(KitWeaponSwitcher& switcher, int index);

// Every tactical AI agent forgets its targets.
void DropAllTacticalTargets();
// Switches off the object of every AI character the fps kit knows.
void SwitchOffKitAICharacters();

// A kit enemy or tactical AI agent that has not died yet.
bool IsLivingKitCharacter(GameObject& character);

// Gives a squad leader its followers.
void SetSquad(const Ref<TacticalSquadLeader>& captain, const std::vector<Ref<TacticalFollower>>& members);

}  // namespace kit_bridge

}  // namespace sortie
