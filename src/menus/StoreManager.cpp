#include "menus/StoreManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "menus/LongLivedManager.h"
#include "menus/PrefKeys.h"
#include "platform/core/Reflection.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

SORTIE_REGISTER(StoreManager) {
    t.field("mediKitItemPrice", &StoreManager::mediKitItemPrice).atLeast(0)  // a price below zero would pay the buyer
        .field("mediKitItemCount", &StoreManager::mediKitItemCount).atLeast(0)
        .method("addCoins", &StoreManager::addCoins)
        .method("consumeCoins", &StoreManager::consumeCoins)
        .method("AddXP", &StoreManager::AddXP)
        .method("GiveMediKit", &StoreManager::GiveMediKit);
}

namespace {

// The counters are 32-bit in the store; a sum past the range sticks at its
// end instead of wrapping a rich player into debt.
int SaturatingSum(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void AddTo(std::string_view key, int amount) {
    PreferenceStore& prefs = Preferences();
    prefs.SetInt(key, SaturatingSum(int64_t{prefs.GetInt(key)} + amount));
}

}  // namespace

void StoreManager::OnCreated() {
    // Every copy initialises (it is idempotent), even one about to go.
    defualtCoins();
    longlived::Claim(*this, isCreated);
}

void StoreManager::defualtCoins() {
    PreferenceStore& prefs = Preferences();
    if (prefs.HasKey(PrefKeys::kSetInitialCurrency)) return;
    // Cash is left absent: a new player starts with nothing.
    prefs.SetInt(PrefKeys::kMediKitPack, PrefFirstRun::kMediKits);
    prefs.SetInt(PrefKeys::kTotalXP, PrefFirstRun::kXP);
    prefs.SetString(PrefKeys::kSetInitialCurrency, PrefValues::kSet);
}

int StoreManager::GetTotalCoins() { return Preferences().GetInt(PrefKeys::kTotalCoins); }

void StoreManager::addCoins(int amount) { AddTo(PrefKeys::kTotalCoins, amount); }

void StoreManager::consumeCoins(int amount) {
    const int balance = std::max(GetTotalCoins(), 0);
    Preferences().SetInt(PrefKeys::kTotalCoins, SaturatingSum(int64_t{balance} - amount));
}

int StoreManager::GetTotalXP() { return Preferences().GetInt(PrefKeys::kTotalXP); }

void StoreManager::AddXP(int amount) { AddTo(PrefKeys::kTotalXP, amount); }

int StoreManager::GetMediKit() { return Preferences().GetInt(PrefKeys::kMediKitPack); }

void StoreManager::GiveMediKit(int amount) { AddTo(PrefKeys::kMediKitPack, amount); }

}  // namespace sortie
