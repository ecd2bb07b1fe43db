#pragma once
// Drives EngineAds and AdMob through the mobile services package's ads
// client: for each provider a banner, a non-rewarded video (interstitial)
// and a rewarded video, each gated by a flag of the scene. At creation it
// hands the providers their identifiers (settings, read from the ad
// settings file), initialises them and loads the ads; after each show it
// loads the next; and it turns a rewarded video's outcome into a reward
// (through the rewards hub) or the "NO REWARD" popup.
//
// Every notification arrives at the ad simulation's fixed point of the
// frame; each one checks that this manager still exists before it acts.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

namespace mobile {
class AdsClient;
}

enum class AdProvider { EngineAds = 0, AdMob = 1 };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::AdProvider, {sortie::AdProvider::EngineAds, "EngineAds"}, {sortie::AdProvider::AdMob, "AdMob"})

namespace sortie {

class MobileAdsManager : public Component, public LongLivedSingleton<MobileAdsManager> {
    SORTIE_TYPE(MobileAdsManager)
public:
    // --- set in the scene ---
    TemplateRef genericPopUpWithCanvas;  // copied for the "NO REWARD" message
    bool hasEngineAdsBannerAds = false;
    bool hasEngineAdsNonRewardedAds = false;
    bool hasEngineAdsRewardedAds = false;
    bool hasGoogleBannerAds = false;
    bool hasGoogleNonRewardedAds = false;
    bool hasGoogleRewardedAds = false;
    bool update_Ads_Ids = false;

    // --- settings: the ad settings file's identifiers, read at creation ---
    std::string engineAdsID;
    std::string googleAppID;
    std::string googleBannerAdsID;
    std::string googleNonRewrdedAdsID;
    std::string googleRewardedAdsID;

    mobile::AdsClient* client = nullptr;  // the provider client of the last operation
    std::string userReward;               // reward key of the rewarded video being shown

    static inline SessionStatic<bool> isCreated{false};
    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    // --- per provider ---
    void LoadBanner(AdProvider provider);
    bool IsBannerReady(AdProvider provider);
    void ShowBanner(AdProvider provider);
    void HideBanner(AdProvider provider);
    void DestroyBanner(AdProvider provider);
    void LoadNonRewardedVideo(AdProvider provider);
    bool IsNonRewardedVideoReady(AdProvider provider);
    void ShowNonRewardedVideoAd(AdProvider provider);
    void LoadRewardedVideoAd(AdProvider provider);
    bool IsRewardedVideoReady(AdProvider provider);
    void ShowRewardedVideoAd(AdProvider provider);

    // --- provider-bound, what the other parts call ---
    bool IsEngineAdsNonRewardedReady();
    bool IsGoogleAdMobNonRewardedReady();
    bool IsEngineAdsRewardedReady();
    bool IsGoogleAdMobRewardedReady();
    bool IsEngineAdsBannerReady();
    bool IsGoogleAdMobBannerReady();
    void ShowEngineAdsNonRewardedAd();
    void ShowGoogleAdMobNonRewardedAd();
    void ShowEngineAdsRewardedAd(const std::string& rewardKey);
    void ShowGoogleAdMobRewardedAd(const std::string& rewardKey);
    void ShowEngineAdsRewardedAd();
    void ShowGoogleAdMobRewardedAd();
    void ShowEngineAdsBanner();
    void ShowGoogleAdMobBanner();
    void LoadEngineAdsBanner();
    void LoadGoogleAdMobBanner();
    void LoadEngineAdsNonRewardedAd();
    void LoadGoogleAdMobNonRewardedAd();
    void LoadEngineAdsRewardedAd();
    void LoadGoogleAdMobRewardedAd();
    void HideEngineAdsBanner();
    void HideGoogleAdMobBanner();
    void DestroyEngineAdsBanner();
    void DestroyGoogleAdMobBanner();
    void OpenCongstPopUp(const std::string& message);

    void InitializeEngineAds();
    void InitializeAdMobAds();
    void LoadAds();

    void OnCreated() override;

private:
    mobile::AdsClient& ClientOf(AdProvider provider);
    bool BannerFlag(AdProvider provider) const;
    bool NonRewardedFlag(AdProvider provider) const;
    bool RewardedFlag(AdProvider provider) const;
    void ReadIdentifierSettings();
    void UpdateGoogleMobileIDs();
    void UpdateEngineAdsIDs();
    void Initialize(AdProvider provider);
};

}  // namespace sortie
