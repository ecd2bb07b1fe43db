/*
 * Loads, shows and replaces three Audience Network ads, driven by SDK callbacks that update flags
 * on this component. Creation reads the placement identifiers, and the first frame then starts the
 * loads that the scene's flags ask for. A full-screen ad goes from loaded to shown to closed:
 * loading raises its flag, showing lowers it, and closing disposes of the ad and asks the hub for
 * a reload. The readiness queries are not passive, since they start a load when nothing is loaded.
 */
#include "ads/Facebook_MobileAds.h"

#include "ads/UltimatePluginManager.h"
#include "menus/LongLivedManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/ads/AdSettings.h"

namespace sortie {

// LoadBanner is overloaded, so the cast is needed to select the version without parameters.
SORTIE_REGISTER(Facebook_MobileAds) {
    t.field("hasBanner", &Facebook_MobileAds::hasBanner)
        .field("hasInsterstitial", &Facebook_MobileAds::hasInsterstitial)
        .field("hasRewardedVideo", &Facebook_MobileAds::hasRewardedVideo)
        .field("currentAdViewPosition", &Facebook_MobileAds::currentAdViewPosition)
        .method("LoadBanner", static_cast<void (Facebook_MobileAds::*)()>(&Facebook_MobileAds::LoadBanner))
        .method("DestroyBanner", &Facebook_MobileAds::DestroyBanner)
        .method("ChangePosition", &Facebook_MobileAds::ChangePosition)
        .method("LoadInterstitial", &Facebook_MobileAds::LoadInterstitial)
        .method("ShowInterstitial", &Facebook_MobileAds::ShowInterstitial);
}

namespace {
// Where a freshly loaded banner first shows, whatever position was recorded.
constexpr double kBannerOffset = 100;
// Names the network whose identifiers OnCreated looks up in the ad settings.
constexpr const char* kNetwork = "AudienceNetwork";
}  // namespace

// The SDK reports no errors through exceptions here; its failures come as
// notifications, so the guarded calls have nothing to swallow.
void Facebook_MobileAds::OnCreated() {
    longlived::Claim(*this, isCreated);
    const ads_sim::AdSettings& s = ads_sim::InstalledAdSettings();
    // The load methods build their ads from these members, so they must be filled before
    // OnFirstFrame starts the first loads.
    bannerId = s.Identifier(kNetwork, "bannerId");
    interstitialId = s.Identifier(kNetwork, "interstitialId");
    rewardedVideolId = s.Identifier(kNetwork, "rewardedVideolId");
    // The SDK's initialised state is not tied to this component, so a later copy finds it set and
    // does not initialise again.
    if (!audience::AudienceNetworkAds::IsInitialized()) audience::AudienceNetworkAds::Initialize();
}

void Facebook_MobileAds::OnFirstFrame() {
    if (hasBanner) LoadBanner();
    if (hasInsterstitial) LoadInterstitial();
    if (hasRewardedVideo) LoadRewardedVideo();
}

// The three ads are independent: each is disposed of only if a load ever created it.
void Facebook_MobileAds::OnDestroyed() {
    if (adView) {
        adView->Dispose();
        Log("AdViewTest was destroyed!");
    }
    if (interstitialAd) {
        interstitialAd->Dispose();
        Log("InterstitialAdTest was destroyed!");
    }
    if (rewardedVideoAd) {
        rewardedVideoAd->Dispose();
        Log("RewardedVideoAdTest was destroyed!");
    }
}

// ------------------------------------------------------------------ banner

void Facebook_MobileAds::LoadBanner() { LoadBanner(AdPosition::TOP, AdSize::BANNER_HEIGHT_50); }

void Facebook_MobileAds::LoadBanner(AdPosition position, AdSize size) {
    // One banner at a time: the old view is disposed of before its pointer is replaced.
    if (adView) adView->Dispose();
    adView = std::make_shared<audience::AdView>(bannerId, size);
    adView->Register(*this);
    currentAdViewPosition = position;
    // The callback is stored inside the view itself, so it captures a raw pointer. Capturing the
    // shared_ptr would make the view own itself and never be freed.
    audience::AdView* view = adView.get();
    adView->AdViewDidLoad = [this, view] {
        // Records the orientation the banner was placed for, which OnRectSizeChanged later
        // compares with the current one.
        currentScreenOrientation = Screen::orientation();
        view->Show(kBannerOffset);
        (void)view->IsValid();
    };
    // The load starts last, once the callback is in place, so its outcome cannot arrive unheard.
    adView->LoadAd();
}

void Facebook_MobileAds::DestroyBanner() {
    if (adView) adView->Dispose();
}

void Facebook_MobileAds::SetAdViewPosition(AdPosition position) {
    if (!adView) return;
    // CUSTOM has no edge to attach to and is shown at the fixed offset, while TOP and BOTTOM are
    // passed to the view as they are.
    switch (position) {
        case AdPosition::CUSTOM:
            adView->Show(kBannerOffset);
            currentAdViewPosition = AdPosition::CUSTOM;
            break;
        case AdPosition::TOP:
        case AdPosition::BOTTOM:
            adView->Show(position);
            currentAdViewPosition = position;
            break;
    }
}

// Steps through the cycle CUSTOM, TOP, BOTTOM and back to CUSTOM, starting from the recorded
// position.
void Facebook_MobileAds::ChangePosition() {
    switch (currentAdViewPosition) {
        case AdPosition::CUSTOM: SetAdViewPosition(AdPosition::TOP); break;
        case AdPosition::TOP: SetAdViewPosition(AdPosition::BOTTOM); break;
        case AdPosition::BOTTOM: SetAdViewPosition(AdPosition::CUSTOM); break;
    }
}

void Facebook_MobileAds::OnFrame() {
    // Without a banner this returns before the version is stored, so a change made in the meantime
    // is still noticed once a banner exists.
    if (!adView || Screen::Version() == screenVersion_) return;
    screenVersion_ = Screen::Version();
    OnRectSizeChanged();
}

void Facebook_MobileAds::OnRectSizeChanged() {
    if (!adView) return;
    const ScreenOrientation now = Screen::orientation();
    // A resize that keeps the orientation leaves the banner where it is; only a turn places it
    // again, at its recorded position.
    if (now == currentScreenOrientation) return;
    SetAdViewPosition(currentAdViewPosition);
    currentScreenOrientation = now;
}

// ------------------------------------------------------------------ interstitial

void Facebook_MobileAds::LoadInterstitial() {
    // Replaces the previous interstitial, so an ad object serves one load. The callbacks are set
    // before LoadAd and hold the ad by raw pointer, as the banner's does.
    interstitialAd = std::make_shared<audience::InterstitialAd>(interstitialId);
    interstitialAd->Register(*this);
    audience::InterstitialAd* ad = interstitialAd.get();
    ad->InterstitialAdDidLoad = [this, ad] {
        Log("Interstitial ad loaded.");
        // This flag is the whole readiness state: HasInsterstitial and ShowInterstitial consult it
        // and not the ad object.
        isLoadedInsterstitial = true;
        didCloseInterstitial = false;
        (void)ad->IsValid();
    };
    // A failure changes no flag, so the ad stays not loaded and the next query or show request
    // starts another load.
    ad->InterstitialAdDidFailWithError = [](const std::string& error) {
        Log("Interstitial ad failed to load with error: " + error);
    };
    ad->InterstitialAdWillLogImpression = [] { Log("Interstitial ad logged impression."); };
    ad->InterstitialAdDidClick = [] { Log("Interstitial ad clicked."); };
    ad->InterstitialAdDidClose = [this, ad] {
        Log("Interstitial ad did close.");
        // Set on closing so that InterstitialAdActivityDestroyed can tell a normal close from an
        // activity that went away first.
        didCloseInterstitial = true;
        ad->Dispose();
        // The reload goes through the hub, which supplies the delay; without a hub, the next
        // readiness query starts the load.
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->LoadFBAdWithDelay("Video");
    };
    ad->InterstitialAdActivityDestroyed = [this] {
        if (!didCloseInterstitial) {
            Log("Interstitial activity destroyed without being closed first.");
            Log("Game should resume.");
        }
    };
    ad->LoadAd();
}

bool Facebook_MobileAds::HasInsterstitial() {
    if (isLoadedInsterstitial) return true;
    // The answer is still false after starting a load, because readiness comes only with the load
    // callback. A caller has to ask again later.
    LoadInterstitial();
    return false;
}

void Facebook_MobileAds::ShowInterstitial() {
    if (!isLoadedInsterstitial) {
        LoadInterstitial();
        return;
    }
    if (interstitialAd) interstitialAd->Show();
    // An ad is good for one show. Lowering the flag makes the next query load a new one instead of
    // showing this one twice.
    isLoadedInsterstitial = false;
}

// ------------------------------------------------------------------ rewarded video

void Facebook_MobileAds::LoadRewardedVideo() {
    // The scene's flag is tested here too, because HasRewardedVideo and the show methods also
    // reach this point. With it off, they never get a video.
    if (!hasRewardedVideo) return;
    rewardedVideoAd = std::make_shared<audience::RewardedVideoAd>(rewardedVideolId);
    rewardedVideoAd->Register(*this);
    audience::RewardedVideoAd* ad = rewardedVideoAd.get();
    ad->RewardedVideoAdDidLoad = [this, ad] {
        Log("RewardedVideo ad loaded.");
        isLoadedRewarded = true;
        didCloseRewarded = false;
        (void)ad->IsValid();
    };
    ad->RewardedVideoAdDidFailWithError = [](const std::string& error) {
        Log("RewardedVideo ad failed to load with error: " + error);
    };
    ad->RewardedVideoAdWillLogImpression = [] { Log("RewardedVideo ad logged impression."); };
    ad->RewardedVideoAdDidClick = [] { Log("RewardedVideo ad clicked."); };
    // Completion, not closing, pays the reward. The close callback only disposes of the ad and
    // asks for the next one.
    ad->RewardedVideoAdComplete = [this] {
        RewardedOnVideoComplete();
        Log("Rewarded video ad completed");
    };
    ad->RewardedVideoAdDidClose = [this, ad] {
        Log("Rewarded video ad did close.");
        didCloseRewarded = true;
        ad->Dispose();
        if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->LoadFBAdWithDelay("RewardedVideo");
    };
    ad->RewardedVideoAdActivityDestroyed = [this] {
        if (!didCloseRewarded) {
            Log("Rewarded video activity destroyed without being closed first.");
            Log("Game should resume. User should not get a reward.");
        }
    };
    ad->LoadAd();
}

bool Facebook_MobileAds::HasRewardedVideo() {
    if (isLoadedRewarded) return true;
    LoadRewardedVideo();
    return false;
}

void Facebook_MobileAds::ShowRewardedVideo(const std::string& rewardKey) {
    // The key is stored before the loaded test, so it is remembered even when this call only
    // starts a load.
    rewardType = rewardKey;
    if (!isLoadedRewarded) {
        LoadRewardedVideo();
        return;
    }
    ShowLoadedRewardedVideo();
}

void Facebook_MobileAds::ShowRewardedVideo() {
    if (!isLoadedRewarded) {
        LoadRewardedVideo();
        return;
    }
    ShowLoadedRewardedVideo();
    isVideoCompleted = false;
}

// Shared by both show overloads, which have already checked the flag; it is lowered here so that a
// video is shown once.
void Facebook_MobileAds::ShowLoadedRewardedVideo() {
    if (rewardedVideoAd) rewardedVideoAd->Show();
    isLoadedRewarded = false;
}

void Facebook_MobileAds::RewardedOnVideoComplete() {
    isVideoCompleted = true;
    // The key is read at completion, so the hub receives the one most recently stored in
    // rewardType. Without a hub nothing is paid.
    if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->OnVideoComplete(rewardType);
}

}  // namespace sortie
