#pragma once
// The game's connection to the Audience Network SDK: one banner view, one
// interstitial and one rewarded video (those of the latest loads), a flag
// per full-screen ad that says it is loaded and not yet shown, showing on
// request, the completed rewarded video reported to the rewards hub, and
// after a full-screen ad closes its disposal and a reload 2 s later through
// the hub. Long-lived: the first copy lives for the run.
#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"
#include "platform/kits/audience/AudienceNetwork.h"

SORTIE_ENUM_NAMES(sortie::audience::AdPosition, {sortie::audience::AdPosition::CUSTOM, "CUSTOM"},
                  {sortie::audience::AdPosition::TOP, "TOP"}, {sortie::audience::AdPosition::BOTTOM, "BOTTOM"})

namespace sortie {

class Facebook_MobileAds : public Component, public LongLivedSingleton<Facebook_MobileAds> {
    SORTIE_TYPE(Facebook_MobileAds)
public:
    using AdPosition = audience::AdPosition;
    using AdSize = audience::AdSize;

    std::shared_ptr<audience::AdView> adView;
    AdPosition currentAdViewPosition = AdPosition::CUSTOM;
    ScreenOrientation currentScreenOrientation = ScreenOrientation::Landscape;
    std::shared_ptr<audience::InterstitialAd> interstitialAd;
    bool isLoadedInsterstitial = false;
    bool didCloseInterstitial = false;
    std::shared_ptr<audience::RewardedVideoAd> rewardedVideoAd;
    bool isLoadedRewarded = false;
    bool didCloseRewarded = false;

    // --- set in the scene ---
    bool hasBanner = false;
    bool hasInsterstitial = false;
    bool hasRewardedVideo = false;

    // --- settings: the ad settings file's placement identifiers, read at creation ---
    std::string bannerId;
    std::string interstitialId;
    std::string rewardedVideolId;

    bool isVideoCompleted = false;
    std::string rewardType;  // reward key of the rewarded video being shown

    static inline SessionStatic<bool> isCreated{false};
    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

    void LoadBanner();
    void LoadBanner(AdPosition position, AdSize size);
    void DestroyBanner();
    void SetAdViewPosition(AdPosition position);
    void ChangePosition();
    void LoadInterstitial();
    bool HasInsterstitial();
    void ShowInterstitial();
    void LoadRewardedVideo();
    bool HasRewardedVideo();
    void ShowRewardedVideo(const std::string& rewardKey);
    void ShowRewardedVideo();
    void RewardedOnVideoComplete();

    void OnCreated() override;
    void OnFirstFrame() override;
    // The screen changed size (a rotation): the banner is placed again.
    void OnRectSizeChanged() override;
    void OnDestroyed() override;
    // Watches the screen's size while a banner exists; the manager has no
    // rectangle of its own, so the UI would not tell it (and laying one out
    // every frame would cost more than this check).
    void OnFrame() override;

private:
    uint64_t screenVersion_ = 0;
    void ShowLoadedRewardedVideo();
};

}  // namespace sortie
