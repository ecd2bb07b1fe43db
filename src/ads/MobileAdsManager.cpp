/*
 * Runs two ad networks, EngineAds and AdMob, through one set of methods that take the provider as
 * a parameter. The public methods named after a network bind that parameter, and ClientOf turns it
 * into the service's client. Creation reads the identifiers, optionally copies them into the
 * service's settings, initialises the clients and requests the first ads. After that, closing a
 * full-screen ad requests its successor, and a readiness query that finds nothing requests one as
 * well. Scene flags switch each ad format per network, and they are tested where ads are loaded
 * and shown.
 */
#include "ads/MobileAdsManager.h"

#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "menus/LongLivedManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/mobileservices/AdsService.h"

namespace sortie {

SORTIE_REGISTER(MobileAdsManager) {
    t.field("genericPopUpWithCanvas", &MobileAdsManager::genericPopUpWithCanvas)
        .field("hasEngineAdsBannerAds", &MobileAdsManager::hasEngineAdsBannerAds)
        .field("hasEngineAdsNonRewardedAds", &MobileAdsManager::hasEngineAdsNonRewardedAds)
        .field("hasEngineAdsRewardedAds", &MobileAdsManager::hasEngineAdsRewardedAds)
        .field("hasGoogleBannerAds", &MobileAdsManager::hasGoogleBannerAds)
        .field("hasGoogleNonRewardedAds", &MobileAdsManager::hasGoogleNonRewardedAds)
        .field("hasGoogleRewardedAds", &MobileAdsManager::hasGoogleRewardedAds)
        .field("update_Ads_Ids", &MobileAdsManager::update_Ads_Ids)
        .method("ShowEngineAdsBanner", &MobileAdsManager::ShowEngineAdsBanner)
        .method("ShowGoogleAdMobBanner", &MobileAdsManager::ShowGoogleAdMobBanner)
        .method("HideEngineAdsBanner", &MobileAdsManager::HideEngineAdsBanner)
        .method("HideGoogleAdMobBanner", &MobileAdsManager::HideGoogleAdMobBanner)
        .method("OpenCongstPopUp", &MobileAdsManager::OpenCongstPopUp);
}

namespace {

// The game's provider type is kept apart from the service's. Any value other than AdMob maps to
// EngineAds, so a third provider would need its own case here and in the flag methods below.
mobile::AdsProvider ToService(AdProvider p) {
    return p == AdProvider::AdMob ? mobile::AdsProvider::AdMob : mobile::AdsProvider::EngineAds;
}

const char* ResultName(mobile::ShowResult r) {
    switch (r) {
        case mobile::ShowResult::Failed: return "Failed";
        case mobile::ShowResult::Skipped: return "Skipped";
        case mobile::ShowResult::Finished: return "Finished";
    }
    // Reached only by a value outside the three named results; it keeps the function returning a
    // valid string.
    return "?";
}

// EngineAds' placement names are fixed; its game identifier is a setting.
constexpr const char* kEngineAdsBannerPlacement = "banner";
constexpr const char* kEngineAdsRewardedPlacement = "rewardedVideo";
constexpr const char* kEngineAdsNonRewardedPlacement = "video";

}  // namespace

// ------------------------------------------------------------------ creation

void MobileAdsManager::OnCreated() {
    longlived::Claim(*this, isCreated);
    // Must come before the two Update calls, which copy the members filled here into the service's
    // settings.
    ReadIdentifierSettings();
    // With this flag off, the identifiers are still read but the service keeps the settings it
    // already has.
    if (update_Ads_Ids) {
        UpdateGoogleMobileIDs();
        UpdateEngineAdsIDs();
    }
    // EngineAds is initialised whatever its flags say, while AdMob is initialised only if at least
    // one of its three formats is switched on.
    InitializeEngineAds();
    if (hasGoogleBannerAds || hasGoogleNonRewardedAds || hasGoogleRewardedAds) InitializeAdMobAds();
    // Does not wait for the initialisation callbacks, which only log their outcome.
    LoadAds();
}

// The identifiers belong to the deployment, not the code: they come from
// the ad settings, which refuse to start without them.
void MobileAdsManager::ReadIdentifierSettings() {
    const ads_sim::AdSettings& s = ads_sim::InstalledAdSettings();
    engineAdsID = s.Identifier("EngineAds", "engineAdsID");
    googleAppID = s.Identifier("AdMob", "googleAppID");
    googleBannerAdsID = s.Identifier("AdMob", "googleBannerAdsID");
    googleNonRewrdedAdsID = s.Identifier("AdMob", "googleNonRewrdedAdsID");
    googleRewardedAdsID = s.Identifier("AdMob", "googleRewardedAdsID");
}

void MobileAdsManager::UpdateGoogleMobileIDs() {
    mobile::AndroidIds& ids = mobile::AdsService::Settings(mobile::AdsProvider::AdMob);
    ids.application = googleAppID;
    ids.banner = googleBannerAdsID;
    ids.rewarded = googleRewardedAdsID;
    ids.nonRewarded = googleNonRewrdedAdsID;
}

void MobileAdsManager::UpdateEngineAdsIDs() {
    mobile::AndroidIds& ids = mobile::AdsService::Settings(mobile::AdsProvider::EngineAds);
    // The placement names are constants of this code, so only the game identifier comes from the
    // ad settings.
    ids.application = engineAdsID;
    ids.banner = kEngineAdsBannerPlacement;
    ids.rewarded = kEngineAdsRewardedPlacement;
    ids.nonRewarded = kEngineAdsNonRewardedPlacement;
}

void MobileAdsManager::InitializeEngineAds() { Initialize(AdProvider::EngineAds); }
void MobileAdsManager::InitializeAdMobAds() { Initialize(AdProvider::AdMob); }

void MobileAdsManager::Initialize(AdProvider provider) {
    // The outcome may arrive after this component is gone. The callback therefore holds a Ref and
    // tests it before doing anything, and the load and show callbacks below follow the same
    // pattern.
    Ref<MobileAdsManager> self(this);
    ClientOf(provider).Initialize([self](const mobile::AdsResult& r) {
        if (!self) return;
        if (r.success)
            Log("Advertesment platfrom is ready to be used.");
        else
            Log("Failed to init " + r.error.fullMessage);
    });
}

void MobileAdsManager::LoadAds() {
    // No flags are tested here because each load method tests its own. The EngineAds banner is not
    // among these first loads; it is requested through LoadEngineAdsBanner.
    LoadBanner(AdProvider::AdMob);
    LoadNonRewardedVideo(AdProvider::AdMob);
    LoadNonRewardedVideo(AdProvider::EngineAds);
    LoadRewardedVideoAd(AdProvider::AdMob);
    LoadRewardedVideoAd(AdProvider::EngineAds);
}

// ------------------------------------------------------------------ per provider

mobile::AdsClient& MobileAdsManager::ClientOf(AdProvider provider) {
    // Also records the client in a member, so that member names the provider used last. Callers
    // should work with the returned reference, since the next call for the other network changes
    // the member.
    client = &mobile::AdsService::GetClient(ToService(provider));
    return *client;
}

// These three methods are the one place where a provider and a format are matched to a scene flag,
// which keeps the load and show methods free of provider cases.
bool MobileAdsManager::BannerFlag(AdProvider p) const {
    return p == AdProvider::AdMob ? hasGoogleBannerAds : hasEngineAdsBannerAds;
}
bool MobileAdsManager::NonRewardedFlag(AdProvider p) const {
    return p == AdProvider::AdMob ? hasGoogleNonRewardedAds : hasEngineAdsNonRewardedAds;
}
bool MobileAdsManager::RewardedFlag(AdProvider p) const {
    return p == AdProvider::AdMob ? hasGoogleRewardedAds : hasEngineAdsRewardedAds;
}

void MobileAdsManager::LoadBanner(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    if (!BannerFlag(provider)) return;
    // A banner that is already loaded is destroyed first, so the new one replaces it.
    if (c.IsBannerReady()) c.DestroyBanner();
    Ref<MobileAdsManager> self(this);
    c.LoadBanner([self](const mobile::AdsResult& r) {
        if (!self) return;
        if (r.success)
            Log("Banner ad loaded");
        else
            Log("Failed to load banner ads: " + r.error.message);
    });
}

// Readiness comes straight from the client. The scene flag is not consulted, and no load is
// started, unlike the full-screen queries further down.
bool MobileAdsManager::IsBannerReady(AdProvider provider) { return ClientOf(provider).IsBannerReady(); }

void MobileAdsManager::ShowBanner(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    // A format that is switched off makes the call do nothing, without a log line or a callback.
    if (!BannerFlag(provider)) return;
    Ref<MobileAdsManager> self(this);
    c.ShowBanner([self] {
        if (self) Log("Banner Appeared");
    });
}

// Hiding and destroying test no flag, so they reach the client even when banners are switched off.
void MobileAdsManager::HideBanner(AdProvider provider) { ClientOf(provider).HideBanner(); }
void MobileAdsManager::DestroyBanner(AdProvider provider) { ClientOf(provider).DestroyBanner(); }

void MobileAdsManager::LoadNonRewardedVideo(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    // Tested in the load itself, so the reloads after a close and from the readiness queries
    // respect the flag too.
    if (!NonRewardedFlag(provider)) return;
    Ref<MobileAdsManager> self(this);
    c.LoadNonRewarded([self](const mobile::AdsResult& r) {
        if (!self) return;
        if (r.success)
            Log("NonRewardedAds loaded");
        else
            Log("Failed to load NonRewardedAds: " + r.error.message);
    });
}

bool MobileAdsManager::IsNonRewardedVideoReady(AdProvider provider) { return ClientOf(provider).IsNonRewardedReady(); }

void MobileAdsManager::ShowNonRewardedVideoAd(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    if (!NonRewardedFlag(provider)) return;
    Ref<MobileAdsManager> self(this);
    // The callback captures the provider by value, so the ad that is requested on closing comes
    // from the same network as the one just shown.
    c.ShowNonRewarded([self, provider] {
        if (!self) return;
        self->LoadNonRewardedVideo(provider);
        Log("Non Rewarded Ads closed");
    });
}

// Success and failure are only logged. Callers learn that a video is available by asking the
// client through IsRewardedVideoReady.
void MobileAdsManager::LoadRewardedVideoAd(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    if (!RewardedFlag(provider)) return;
    Ref<MobileAdsManager> self(this);
    c.LoadRewarded([self](const mobile::AdsResult& r) {
        if (!self) return;
        if (r.success)
            Log("RewardedAds loaded");
        else
            Log("Failed to load RewardedAds: " + r.error.message);
    });
}

bool MobileAdsManager::IsRewardedVideoReady(AdProvider provider) { return ClientOf(provider).IsRewardedReady(); }

// The reward key is read when the outcome arrives: a finished video pays
// the key of the last keyed show request.
void MobileAdsManager::ShowRewardedVideoAd(AdProvider provider) {
    mobile::AdsClient& c = ClientOf(provider);
    if (!RewardedFlag(provider)) return;
    Ref<MobileAdsManager> self(this);
    c.ShowRewarded([self, provider](mobile::ShowResult result) {
        if (!self) return;
        // The outcomes differ in what the player gets: a skipped video opens the "NO REWARD"
        // popup, a finished one pays through the hub, and a failed one does neither.
        if (result == mobile::ShowResult::Skipped) {
            self->OpenCongstPopUp("YOU DID NOT WATCH THE WHOLE VIDEO");
        } else if (result == mobile::ShowResult::Finished) {
            // Without a hub the finished video pays nothing, but it is still logged and the next
            // one is still requested.
            if (UltimatePluginManager* hub = UltimatePluginManager::Instance()) hub->OnVideoComplete(self->userReward);
            Log(std::string("Ads finished with result: ") + ResultName(result));
        }
        // Runs for all three outcomes, so a skipped or failed video is replaced as well. The Ref
        // is tested again because the popup or the hub's reward handling has run since the first
        // test.
        if (self) self->LoadRewardedVideoAd(provider);
    });
}

// ------------------------------------------------------------------ provider-bound

bool MobileAdsManager::IsEngineAdsNonRewardedReady() {
    const bool ready = IsNonRewardedVideoReady(AdProvider::EngineAds);
    if (!ready) LoadNonRewardedVideo(AdProvider::EngineAds);
    return ready;
}

bool MobileAdsManager::IsGoogleAdMobNonRewardedReady() {
    const bool ready = IsNonRewardedVideoReady(AdProvider::AdMob);
    if (!ready) LoadNonRewardedVideo(AdProvider::AdMob);
    return ready;
}

bool MobileAdsManager::IsEngineAdsRewardedReady() {
    const bool ready = IsRewardedVideoReady(AdProvider::EngineAds);
    if (!ready) LoadRewardedVideoAd(AdProvider::EngineAds);
    return ready;
}

bool MobileAdsManager::IsGoogleAdMobRewardedReady() {
    const bool ready = IsRewardedVideoReady(AdProvider::AdMob);
    if (!ready) LoadRewardedVideoAd(AdProvider::AdMob);
    return ready;
}

// The banner queries only report; a banner that is not ready must be requested through the load
// methods.
bool MobileAdsManager::IsEngineAdsBannerReady() { return IsBannerReady(AdProvider::EngineAds); }
bool MobileAdsManager::IsGoogleAdMobBannerReady() { return IsBannerReady(AdProvider::AdMob); }
// The show methods do not check readiness themselves, so callers ask the matching query first, as
// AdsOnMissionStatus does.
void MobileAdsManager::ShowEngineAdsNonRewardedAd() { ShowNonRewardedVideoAd(AdProvider::EngineAds); }
void MobileAdsManager::ShowGoogleAdMobNonRewardedAd() { ShowNonRewardedVideoAd(AdProvider::AdMob); }

void MobileAdsManager::ShowEngineAdsRewardedAd(const std::string& rewardKey) {
    // Stored before the show, because the result callback reads userReward and not a captured
    // copy. Both networks share this one key.
    userReward = rewardKey;
    ShowRewardedVideoAd(AdProvider::EngineAds);
}

void MobileAdsManager::ShowGoogleAdMobRewardedAd(const std::string& rewardKey) {
    userReward = rewardKey;
    ShowRewardedVideoAd(AdProvider::AdMob);
}

// The forms without a key leave userReward as it is, so a finished video pays the key stored by an
// earlier call.
void MobileAdsManager::ShowEngineAdsRewardedAd() { ShowRewardedVideoAd(AdProvider::EngineAds); }
void MobileAdsManager::ShowGoogleAdMobRewardedAd() { ShowRewardedVideoAd(AdProvider::AdMob); }
void MobileAdsManager::ShowEngineAdsBanner() { ShowBanner(AdProvider::EngineAds); }

void MobileAdsManager::ShowGoogleAdMobBanner() {
    // The AdMob banner is shown only once it is loaded; a call that comes too early does nothing
    // and is not repeated later.
    if (IsBannerReady(AdProvider::AdMob)) ShowBanner(AdProvider::AdMob);
}

// These forwarders fix the provider and add nothing else. Whether a load happens is decided by the
// scene flag inside the shared method.
void MobileAdsManager::LoadEngineAdsBanner() { LoadBanner(AdProvider::EngineAds); }
void MobileAdsManager::LoadGoogleAdMobBanner() { LoadBanner(AdProvider::AdMob); }
void MobileAdsManager::LoadEngineAdsNonRewardedAd() { LoadNonRewardedVideo(AdProvider::EngineAds); }
void MobileAdsManager::LoadGoogleAdMobNonRewardedAd() { LoadNonRewardedVideo(AdProvider::AdMob); }
void MobileAdsManager::LoadEngineAdsRewardedAd() { LoadRewardedVideoAd(AdProvider::EngineAds); }
void MobileAdsManager::LoadGoogleAdMobRewardedAd() { LoadRewardedVideoAd(AdProvider::AdMob); }
// Hiding and destroying are separate client calls. LoadBanner uses the second to clear a ready
// banner before it asks for a new one.
void MobileAdsManager::HideEngineAdsBanner() { HideBanner(AdProvider::EngineAds); }
void MobileAdsManager::HideGoogleAdMobBanner() { HideBanner(AdProvider::AdMob); }
void MobileAdsManager::DestroyEngineAdsBanner() { DestroyBanner(AdProvider::EngineAds); }
void MobileAdsManager::DestroyGoogleAdMobBanner() { DestroyBanner(AdProvider::AdMob); }

// Opens the "NO REWARD" notice with the given text, used here for a skipped video. Without a
// template, or if the spawned copy holds no GenericPopUp, no text is set and the caller is not
// told.
void MobileAdsManager::OpenCongstPopUp(const std::string& message) {
    if (!genericPopUpWithCanvas) return;
    GameObject* copy = Engine::Current().Spawn(genericPopUpWithCanvas);
    if (GenericPopUp* popUp = copy ? copy->FindInChildren<GenericPopUp>(true) : nullptr)
        popUp->SetPopUp("NO REWARD", message, "CLOSE", "OK", false);
}

}  // namespace sortie
