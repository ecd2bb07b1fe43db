#include "ads/MissionAdsBridge.h"

#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/Engine.h"

#if __has_include("mission/MissionServices.h")
#include "mission/MissionServices.h"
#define SORTIE_MISSION_SERVICES 1
#endif
#if __has_include("mission/InGameUIController.h") && __has_include("mission/BaseUI.h")
#include "mission/BaseUI.h"
#include "mission/InGameUIController.h"
#define SORTIE_MISSION_SCREENS 1
#endif
#if __has_include("menus/WeaponsStoreController.h")
#include "menus/WeaponsStoreController.h"
#define SORTIE_WEAPON_CATALOGUE 1
#endif

namespace sortie {

#ifdef SORTIE_MISSION_SERVICES
// The hub as the HUD and the result screens ask for it: rewarded videos,
// the pause interstitial, and the interstitial policy at a mission's end.
class MissionAdsServices : public Component, public MissionRewards, public MissionAdPolicy {
    SORTIE_TYPE(MissionAdsServices)
public:
    bool isAnyRewardedVideoAvailable(const std::string& rewardKey) override {
        UltimatePluginManager* hub = UltimatePluginManager::Instance();
        return hub && hub->isAnyRewardedVideoAvailable(rewardKey);
    }
    void ShowPauseMenuAd() override {
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->ShowPauseMenuAd();
    }
    void AdOnMissionComplete(int levelNo) override { AdsOnMissionStatus::AdOnMissionComplete(levelNo); }
    void AdOnMissionFailed(int levelNo) override { AdsOnMissionStatus::AdOnMissionFailed(levelNo); }
};
SORTIE_REGISTER(MissionAdsServices) {}
#endif

namespace mission_ads {

void AttachToHub([[maybe_unused]] GameObject& hubObject) {
#ifdef SORTIE_MISSION_SERVICES
    if (!hubObject.Find<MissionAdsServices>()) hubObject.Add<MissionAdsServices>();
#endif
}

bool OpenGrenadeOfferSuccess() {
#ifdef SORTIE_MISSION_SCREENS
    if (auto* hud = FindInScene<InGameUIController>()) {
        hud->OpenVideoSuccessful();
        return true;
    }
#endif
    return false;
}

bool ShowInGameRewardSuccess() {
#ifdef SORTIE_MISSION_SCREENS
    if (auto* screens = FindInScene<BaseUI>()) {
        screens->ShowRewardSecuessPopUp();
        return true;
    }
#endif
    return false;
}

bool GiveGrenadesToCatalogue([[maybe_unused]] int amount) {
#ifdef SORTIE_WEAPON_CATALOGUE
    if (auto* catalogue = WeaponsStoreController::Instance()) {
        catalogue->GiveGrenade(amount);
        return true;
    }
#endif
    return false;
}

}  // namespace mission_ads
}  // namespace sortie
