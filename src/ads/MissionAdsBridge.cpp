/*
 * Connects the rewards hub with the mission's screens in both directions. A service component on
 * the hub's object forwards the screens' requests to the hub or to the interstitial policy. The
 * free functions go the other way: each looks up a screen or the catalogue at the moment of the
 * call and returns false when it finds none.
 */
#include "ads/MissionAdsBridge.h"

#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/Engine.h"

#include "menus/WeaponsStoreController.h"
#include "mission/BaseUI.h"
#include "mission/InGameUIController.h"
#include "mission/MissionServices.h"
#include "platform/core/Reflection.h"

namespace sortie {

// The hub as the HUD and the result screens ask for it: rewarded videos,
// the pause interstitial, and the interstitial policy at a mission's end.
class MissionAdsServices : public Component,
                           public MissionRewards,
                           public MissionAdPolicy,
                           public ReachableAs<MissionAdsServices, MissionRewards, MissionAdPolicy> {
    SORTIE_TYPE(MissionAdsServices)
public:
    bool isAnyRewardedVideoAvailable(const std::string& rewardKey) override {
        UltimatePluginManager* hub = UltimatePluginManager::Instance();
        // Without a hub the answer is false, so a screen is told that no video is available.
        return hub && hub->isAnyRewardedVideoAvailable(rewardKey);
    }
    void ShowPauseMenuAd() override {
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->ShowPauseMenuAd();
    }
    // The mission-end policy is static and is called directly, without looking up the hub.
    void AdOnMissionComplete(int levelNo) override { AdsOnMissionStatus::AdOnMissionComplete(levelNo); }
    void AdOnMissionFailed(int levelNo) override { AdsOnMissionStatus::AdOnMissionFailed(levelNo); }
};
SORTIE_REGISTER(MissionAdsServices) {}

namespace mission_ads {

void AttachToHub(GameObject& hubObject) {
    // The check makes repeated calls harmless: an object carries one service component at most.
    if (!hubObject.Find<MissionAdsServices>()) hubObject.Add<MissionAdsServices>();
}

bool OpenGrenadeOfferSuccess() {
    if (auto* hud = FindInScene<InGameUIController>()) {
        hud->OpenVideoSuccessful();
        return true;
    }
    return false;
}

bool ShowInGameRewardSuccess() {
    if (auto* screens = FindInScene<BaseUI>()) {
        screens->ShowRewardSecuessPopUp();
        return true;
    }
    return false;
}

bool GiveGrenadesToCatalogue(int amount) {
    // Reached through its own Instance, not by a scene search like the two functions above.
    if (auto* catalogue = WeaponsStoreController::Instance()) {
        catalogue->GiveGrenade(amount);
        return true;
    }
    return false;
}

}  // namespace mission_ads
}  // namespace sortie
