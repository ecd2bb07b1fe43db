#pragma once
// Where the rewards hub meets the mission's HUD and result screens and the
// weapon catalogue. Those screens find the hub through their own service
// interfaces (rewarded videos and the pause interstitial; the mission-end
// interstitial policy) and the hub refreshes them by type after a reward.
// Each piece here is built when the class it talks to is part of the game,
// so the ads layer builds and plays on its own as well.
namespace sortie {

class GameObject;

namespace mission_ads {

// Adds to the hub's object what lets the mission's screens find it.
void AttachToHub(GameObject& hubObject);
// After a grenade reward: the HUD's grenade offer shows its success panel.
// False when there is no such screen in the game.
bool OpenGrenadeOfferSuccess();
// After a reward asked for from the in-game screens. False when there is none.
bool ShowInGameRewardSuccess();
// Pays grenades into the weapon catalogue's stock. False when the game has no catalogue.
bool GiveGrenadesToCatalogue(int amount);

}  // namespace mission_ads
}  // namespace sortie
