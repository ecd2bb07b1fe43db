#pragma once
// The screens a paid reward refreshes, as the rewards hub knows them: each
// is reached through `I::Instance()` when the reward arrives (the first one
// enabled on an active object), and a screen that is gone by then (the
// player left it while the video played) is skipped; the reward itself is
// already in the profile.
//
//   GrenadeVideoOffer   the HUD's grenade offer: OpenVideoSuccessful
//   RewardSuccessScreen the in-game screens (and the main menu's free-cash
//                       panel): ShowRewardSecuessPopUp
//   CashLabelScreen     a screen that shows the player's cash (main menu,
//                       stores): updateTotalCoinsText
//   StoreVideoPanel     the medikit store's video panel: ShowRewardedVideoPanel
//   GrenadeStock        where the grenade stock lives (the weapon catalogue)
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"

namespace sortie {

class GrenadeVideoOffer : public SingletonRole<GrenadeVideoOffer> {
public:
    virtual ~GrenadeVideoOffer() = default;
    virtual void OpenVideoSuccessful() = 0;
};

class RewardSuccessScreen : public SingletonRole<RewardSuccessScreen> {
public:
    virtual ~RewardSuccessScreen() = default;
    virtual void ShowRewardSecuessPopUp() = 0;
};

class CashLabelScreen : public SingletonRole<CashLabelScreen> {
public:
    virtual ~CashLabelScreen() = default;
    virtual void updateTotalCoinsText() = 0;
};

class StoreVideoPanel : public SingletonRole<StoreVideoPanel> {
public:
    virtual ~StoreVideoPanel() = default;
    // Shows the store's rewardedVideoPanel.
    virtual void ShowRewardedVideoPanel() = 0;
};

class GrenadeStock : public SingletonRole<GrenadeStock> {
public:
    virtual ~GrenadeStock() = default;
    virtual void GiveGrenade(int amount) = 0;
};

}  // namespace sortie
