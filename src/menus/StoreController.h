#pragma once
// The store panel over the main menu: cash turned into medikits in three
// packs, and a rewarded video for 100 cash. Pack sizes and prices, the
// balance and the stock belong to the StoreManager; the video and its
// payment to the rewards hub, which shows `rewardedVideoPanel` here once the
// video paid.
#include <vector>

#include "ads/RewardScreens.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;
class Text;

class StoreController : public Component,
                        public CashLabelScreen,
                        public StoreVideoPanel,
                        public ReachableAs<StoreController, CashLabelScreen, StoreVideoPanel> {
    SORTIE_TYPE(StoreController)
public:
    Ref<Text> TotalCoins;
    Ref<Text> mediKitTotal;
    std::vector<Ref<Text>> mediKitPackCount;  // label i: the size of pack i
    std::vector<Ref<Text>> mediKitPackPrice;  // label i: the price of pack i
    Ref<GameObject> NotEnoughCoins;
    Ref<GameObject> rewardedVideoPanel;
    // The panel the Back control closes; empty: this object.
    Ref<GameObject> StorePanel;

    void MediKitClicked(int packIndex);
    void watchVideoClicked();
    void notEnoughCoinsExit();
    void RewardVideoPanelExit();
    void BackPressed();

    void updateTotalCoinsText() override;
    void ShowRewardedVideoPanel() override;
    void UpdateUI();
    void notEnoughCoins();
    // The cash label only, without telling the main menu (it asks this).
    void ShowBalance();

    void OnEnabled() override;
};

}  // namespace sortie
