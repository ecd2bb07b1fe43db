/*
 * Turns presses on the store panel into calls on the StoreManager and writes the resulting numbers
 * back to the labels. It keeps no balance or stock of its own: a refresh reads them from the
 * StoreManager, so UpdateUI has to run after a purchase for the labels to follow. The refresh also
 * goes outward, because updateTotalCoinsText calls the main menu's method of the same name.
 */
#include "menus/StoreController.h"

#include "ads/UltimatePluginManager.h"
#include "menus/MainUIController.h"
#include "menus/SoundController.h"
#include "menus/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(StoreController) {
    using S = StoreController;
    t.field("TotalCoins", &S::TotalCoins)
        .field("mediKitTotal", &S::mediKitTotal)
        .field("mediKitPackCount", &S::mediKitPackCount)
        .field("mediKitPackPrice", &S::mediKitPackPrice)
        .field("NotEnoughCoins", &S::NotEnoughCoins)
        .field("rewardedVideoPanel", &S::rewardedVideoPanel)
        .field("StorePanel", &S::StorePanel)
        .method("MediKitClicked", &S::MediKitClicked)
        .method("watchVideoClicked", &S::watchVideoClicked)
        .method("notEnoughCoinsExit", &S::notEnoughCoinsExit)
        .method("RewardVideoPanelExit", &S::RewardVideoPanelExit)
        .method("BackPressed", &S::BackPressed)
        .method("updateTotalCoinsText", &S::updateTotalCoinsText)
        .method("UpdateUI", &S::UpdateUI)
        .method("notEnoughCoins", &S::notEnoughCoins);
}

namespace {

void ClickSound() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
}

void Show(const Ref<GameObject>& object, bool on) {
    if (object) object->SetActive(on);
}

}  // namespace

void StoreController::OnEnabled() {
    UpdateUI();
    StoreManager* store = StoreManager::Instance();
    // Labels and packs are matched by index, and a label beyond the manager's list keeps the text
    // it had. With the default lists, label 1 shows the count 3 and the price 1000.
    for (size_t i = 0; i < mediKitPackCount.size(); ++i)
        if (mediKitPackCount[i] && store && i < store->mediKitItemCount.size())
            mediKitPackCount[i]->text = std::to_string(store->mediKitItemCount[i]);
    for (size_t i = 0; i < mediKitPackPrice.size(); ++i)
        if (mediKitPackPrice[i] && store && i < store->mediKitItemPrice.size())
            mediKitPackPrice[i]->text = std::to_string(store->mediKitItemPrice[i]);
    // Both overlays are closed at each opening, so one left up when the store was last closed does
    // not come back.
    Show(NotEnoughCoins, false);
    Show(rewardedVideoPanel, false);
}

void StoreController::MediKitClicked(int packIndex) {
    ClickSound();
    StoreManager* store = StoreManager::Instance();
    if (!store) return;
    // Both lists are content fields and may differ in length, so the index must fit the two of
    // them before either is read. With the default three packs, -1 and 3 are turned away with a
    // warning and nothing is charged.
    if (packIndex < 0 || static_cast<size_t>(packIndex) >= store->mediKitItemPrice.size() ||
        static_cast<size_t>(packIndex) >= store->mediKitItemCount.size()) {
        LogWarning("StoreController: there is no medikit pack " + std::to_string(packIndex));
        return;
    }
    const int price = store->mediKitItemPrice[static_cast<size_t>(packIndex)];
    // The balance has to be checked here because consumeCoins does not refuse: a price above the
    // balance would be stored as a negative amount. With 1200 cash, pack 1 at 1000 leaves 200 and
    // adds 3 medikits, while pack 2 at 1500 only raises the message.
    if (store->GetTotalCoins() < price) {
        notEnoughCoins();
    } else {
        store->consumeCoins(price);
        store->GiveMediKit(store->mediKitItemCount[static_cast<size_t>(packIndex)]);
    }
    UpdateUI();
}

void StoreController::watchVideoClicked() {
    ClickSound();
    if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->isAnyRewardedVideoAvailable("StoreCoins");
    updateTotalCoinsText();
}

void StoreController::notEnoughCoinsExit() {
    ClickSound();
    Show(NotEnoughCoins, false);
}

void StoreController::RewardVideoPanelExit() {
    ClickSound();
    Show(NotEnoughCoins, false);
    Show(rewardedVideoPanel, false);
}

void StoreController::BackPressed() {
    ClickSound();
    if (StorePanel)
        StorePanel->SetActive(false);
    else
        gameObject().SetActive(false);
}

void StoreController::ShowBalance() {
    if (StoreManager* store = StoreManager::Instance())
        if (TotalCoins) TotalCoins->text = std::to_string(store->GetTotalCoins());
}

// The main menu's cash label shows the same balance.
void StoreController::updateTotalCoinsText() {
    ShowBalance();
    // Looked up on each call instead of being kept, so a scene without the main menu just skips
    // this step.
    if (MainUIController* menu = Engine::Current().FindInScene<MainUIController>(true)) menu->updateTotalCoinsText();
}

// Covers the balance and the medikit stock together, since a purchase changes both.
void StoreController::UpdateUI() {
    updateTotalCoinsText();
    if (StoreManager* store = StoreManager::Instance())
        if (mediKitTotal) mediKitTotal->text = std::to_string(store->GetMediKit());
}

void StoreController::notEnoughCoins() { Show(NotEnoughCoins, true); }

void StoreController::ShowRewardedVideoPanel() { Show(rewardedVideoPanel, true); }

}  // namespace sortie
