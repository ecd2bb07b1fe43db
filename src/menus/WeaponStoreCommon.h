#pragma once
// What both weapon store layouts share: the purse check, the popups they
// raise and the refresh of every weapon screen after a change.
#include <string>

namespace sortie {

class GameObject;
class MainUIController;
class WeaponsStoreController;

namespace weapon_store {

// Takes `price` cash when the purse holds at least that much; false (and
// nothing taken) otherwise. A missing purse takes nothing and refuses.
bool TakeCash(int price);
// The catalogue entry exists; a name the catalogue does not know is refused
// with a warning rather than given away for nothing.
bool KnownWeapon(WeaponsStoreController& weapons, const std::string& weaponName, const char* screen);
// "buy", "equip" or "equipped" for a weapon, as both layouts show it.
enum class RowState { Buy, Equip, Equipped };
RowState StateOf(WeaponsStoreController& weapons, const std::string& weaponName);

inline constexpr const char* kNotEnoughTitle = "NOT ENOUGH CASH";
inline constexpr const char* kNotEnoughMessage = "WATCH VIDEO AD TO GET 200 FREE CASH";

}  // namespace weapon_store
}  // namespace sortie
