#pragma once
// The player's purse: cash, experience and medikits. Nothing is cached; every
// read goes to the preference store and every change is written back at once,
// so all screens agree and a scene change loses nothing.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class StoreManager : public Component, public LongLivedSingleton<StoreManager> {
    SORTIE_TYPE(StoreManager)
public:
    // The medikit store's packs: pack i holds mediKitItemCount[i] medikits
    // for mediKitItemPrice[i] cash.
    std::vector<int> mediKitItemPrice{500, 1000, 1500};
    std::vector<int> mediKitItemCount{1, 3, 5};

    static inline SessionStatic<bool> isCreated{false};

    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    int GetTotalCoins();
    void addCoins(int amount);
    // Callers check the balance first; a negative balance counts as 0.
    void consumeCoins(int amount);
    int GetTotalXP();
    void AddXP(int amount);
    int GetMediKit();
    void GiveMediKit(int amount);
    // First-run values; does nothing once they were set.
    void defualtCoins();

    void OnCreated() override;
};

}  // namespace sortie
