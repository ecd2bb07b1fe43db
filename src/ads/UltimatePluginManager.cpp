/*
 * Chooses among the ad networks, asks one of them to show, and turns a finished video into cash,
 * grenades or medikits. A rewarded request carries its reward key to the network, and nothing is
 * paid until that key comes back through OnVideoComplete. Menu interstitials follow a fixed order
 * of networks instead and share one flag, disableSomeAds, which a delayed call clears. The
 * managers, stores and screens are looked up again at each use and may be null, so a scene without
 * one of them skips that step or takes the next choice.
 */
#include "ads/UltimatePluginManager.h"

#include "ads/CustomAdsController.h"
#include "ads/Facebook_MobileAds.h"
#include "ads/MissionAdsBridge.h"
#include "ads/MobileAdsManager.h"
#include "ads/RewardScreens.h"
#include "menus/GenericPopUp.h"
#include "menus/LongLivedManager.h"
#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/kits/analytics/AnalyticsServices.h"
#include "platform/kits/mobileservices/AdsService.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

// The name "DisableAdsForWhile" must stay the same here and in the Invoke and CancelInvoke calls
// of CallToDisableInvokeFun.
SORTIE_REGISTER(UltimatePluginManager) {
    t.field("genericPopUpWithCanvas", &UltimatePluginManager::genericPopUpWithCanvas)
        .method("ShowPauseMenuAd", &UltimatePluginManager::ShowPauseMenuAd)
        .method("ShowSettingMenuAd", &UltimatePluginManager::ShowSettingMenuAd)
        .method("DisableAdsForWhile", &UltimatePluginManager::DisableAdsForWhile)
        .method("LoadFBAdWithDelay", &UltimatePluginManager::LoadFBAdWithDelay)
        .method("OnVideoComplete", &UltimatePluginManager::OnVideoComplete);
}

namespace {

// Audience Network comes first for draws 0 to 20 of 0 to 99.
constexpr int kAudienceFirstUpTo = 20;
// Cool-downs in seconds of game time, one for each source a menu interstitial can come from.
constexpr float kAudienceCoolDown = 15;
constexpr float kAdMobCoolDown = 10;
constexpr float kEngineAdsCoolDown = 15;
constexpr float kHouseAdCoolDown = 10;
constexpr float kAudienceReloadDelay = 2;  // real seconds

// The amounts are also written out as text in OnVideoComplete's reports and, for the 200 cash, in
// the popup message; change both together.
constexpr int kVideoCash = 200;
constexpr int kStoreVideoCash = 100;
constexpr int kVideoGrenades = 3;
constexpr int kVideoMediKits = 1;

// Tries three places in turn and stops at the first that takes the grenades, so one reward is
// never added twice.
void PayGrenades(int amount) {
    if (mission_ads::GiveGrenadesToCatalogue(amount)) return;
    if (GrenadeStock* stock = GrenadeStock::Instance()) {
        stock->GiveGrenade(amount);
        return;
    }
    // The weapon catalogue's own rule, for scenes without it: the stock plus the amount.
    PreferenceStore& prefs = Preferences();
    // With 5 grenades stored and an amount of 3, this writes 8.
    prefs.SetInt(PrefKeys::kTotalGrenades, prefs.GetInt(PrefKeys::kTotalGrenades) + amount);
}

void PayCash(int amount) {
    if (StoreManager* store = StoreManager::Instance()) store->addCoins(amount);
}

void PayMediKits(int amount) {
    if (StoreManager* store = StoreManager::Instance()) store->GiveMediKit(amount);
}

// The caller names Screen explicitly, since it can't be deduced from the callback; the callback
// gets a reference and needs no null check.
template <class Screen, class F>
void Refresh(F&& f) {
    if (Screen* screen = Screen::Instance()) f(*screen);
}

void ReportPaid(const std::string& key, const std::string& what) {
    ads_sim::AdSimulation::Report("reward \"" + key + "\" paid: " + what);
}

}  // namespace

// Only the copy whose Claim succeeds attaches to the hub; a later duplicate just writes the log
// line.
void UltimatePluginManager::OnCreated() {
    if (longlived::Claim(*this, isCreated)) mission_ads::AttachToHub(gameObject());
    Log("UltimatePlugin");
}

namespace {
// A static inside a function is built on first use, so the request can be stored before any
// manager exists.
std::string& AskedOnStart() {
    static std::string what;
    return what;
}
}  // namespace

// Must be called before OnFirstFrame, which reads the request once; a second call replaces the
// first.
void UltimatePluginManager::AskOnStart(std::string what) { AskedOnStart() = std::move(what); }

void UltimatePluginManager::OnFirstFrame() {
    mobile::AnalyticsClient::Initialize();
    if (!AskedOnStart().empty()) StartRoutine("AskWhenLoaded", AskWhenLoaded(AskedOnStart()));
}

// The key is taken by value so that the coroutine keeps its own copy across the waits.
Routine UltimatePluginManager::AskWhenLoaded(std::string what) {
    co_await WaitRealtime(3);
    // One try a second after the first 3 seconds: the 30th comes about 32 seconds in, then the
    // routine gives up.
    for (int tries = 0; tries < 30; ++tries) {
        if (what == "interstitial") {
            if (!disableSomeAds) ShowPauseMenuAd();
            // ShowPauseMenuAd returns nothing, so the cool-down flag serves as the answer: set
            // means an ad was requested, or a cool-down was already running.
            if (disableSomeAds) co_return;
        } else if (isAnyRewardedVideoAvailable(what)) {
            co_return;
        }
        co_await WaitRealtime(1);
    }
}

// ------------------------------------------------------------------ rewarded videos

bool UltimatePluginManager::isAnyRewardedVideoAvailable(const std::string& rewardKey) {
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    // Each of these two helpers checks and shows in one step; true means the video was handed to
    // that network.
    auto tryAudience = [&] {
        if (!audience || !audience->HasRewardedVideo()) return false;
        audience->ShowRewardedVideo(rewardKey);
        return true;
    };
    auto tryEngineAds = [&] {
        if (!mobileAds || !mobileAds->IsEngineAdsRewardedReady()) return false;
        mobileAds->ShowEngineAdsRewardedAd(rewardKey);
        Log("Showing an EngineAds rewarded video for \"" + rewardKey + "\"");
        return true;
    };
    const int r = Random::Range(0, 100);
    // A draw of 20 asks Audience Network first, a draw of 21 EngineAds. The || stops at the first
    // success, so at most one video starts, and the other network is the fallback.
    if (r <= kAudienceFirstUpTo) return tryAudience() || tryEngineAds();
    return tryEngineAds() || tryAudience();
}

// Each branch pays before it touches a screen, so the reward stands even if no screen is left, and
// cash labels are refreshed after the payment.
void UltimatePluginManager::OnVideoComplete(const std::string& rewardKey) {
    if (rewardKey == "MediKit") {
        PayMediKits(kVideoMediKits);
        ReportPaid(rewardKey, "1 medikit");
        // The registered screen is only the fallback for when the mission side reports that it
        // showed nothing.
        if (!mission_ads::ShowInGameRewardSuccess())
            Refresh<RewardSuccessScreen>([](RewardSuccessScreen& s) { s.ShowRewardSecuessPopUp(); });
    } else if (rewardKey == "FreeCash" || rewardKey == "FreeCash200") {
        // Both keys pay the same 200.
        PayCash(kVideoCash);
        ReportPaid(rewardKey, "200 cash");
        OpenCashRewardPopUp();
        Refresh<CashLabelScreen>([](CashLabelScreen& s) { s.updateTotalCoinsText(); });
    } else if (rewardKey == "Grenade") {
        PayGrenades(kVideoGrenades);
        ReportPaid(rewardKey, "3 grenades");
        if (!mission_ads::OpenGrenadeOfferSuccess())
            Refresh<GrenadeVideoOffer>([](GrenadeVideoOffer& s) { s.OpenVideoSuccessful(); });
    } else if (rewardKey == "WatchVideoForGranades") {
        PayGrenades(kVideoGrenades);
        ReportPaid(rewardKey, "3 grenades");
        if (!mission_ads::ShowInGameRewardSuccess())
            Refresh<RewardSuccessScreen>([](RewardSuccessScreen& s) { s.ShowRewardSecuessPopUp(); });
    } else if (rewardKey == "StoreCoins") {
        PayCash(kStoreVideoCash);
        ReportPaid(rewardKey, "100 cash");
        if (StoreVideoPanel* store = StoreVideoPanel::Instance()) {
            store->ShowRewardedVideoPanel();
            // The two interfaces are unrelated, so the cast asks whether this same store object
            // also shows cash; if not, it gives null and the label is skipped.
            if (auto* cash = dynamic_cast<CashLabelScreen*>(store)) cash->updateTotalCoinsText();
        }
    }
    // Any other key pays nothing and raises nothing.
}

void UltimatePluginManager::OpenCashRewardPopUp() {
    // The cash is already paid here; without a template only the message is lost.
    if (!genericPopUpWithCanvas) return;
    GameObject* copy = Engine::Current().Spawn(genericPopUpWithCanvas);
    GenericPopUp* popUp = copy ? copy->FindInChildren<GenericPopUp>(true) : nullptr;
    if (popUp)
        popUp->SetPopUp("REWARDED VIDEO COMPLETED", "CONGRATULATIONS YOU HAVE BEEN REWARDED WITH 200 CASH", "CLOSE",
                        "OK", false);
}

// ------------------------------------------------------------------ pause and settings interstitials

void UltimatePluginManager::ShowPauseMenuAd() { ShowMenuInterstitial(); }
// Shares the pause menu's path, so an ad from either menu holds back both.
void UltimatePluginManager::ShowSettingMenuAd() { ShowMenuInterstitial(); }

// The cool-down starts before the ad shows; nothing shown, no cool-down.
void UltimatePluginManager::ShowMenuInterstitial() {
    if (disableSomeAds) return;
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    MobileAdsManager* mobileAds = MobileAdsManager::Instance();
    if (audience && audience->HasInsterstitial()) {
        CallToDisableInvokeFun(kAudienceCoolDown);
        audience->ShowInterstitial();
    } else if (mobileAds && mobileAds->IsGoogleAdMobNonRewardedReady()) {
        CallToDisableInvokeFun(kAdMobCoolDown);
        mobileAds->ShowGoogleAdMobNonRewardedAd();
    } else if (mobileAds && mobileAds->IsEngineAdsNonRewardedReady()) {
        CallToDisableInvokeFun(kEngineAdsCoolDown);
        mobileAds->ShowEngineAdsNonRewardedAd();
    } else if (CustomAdsController* house = CustomAdsController::Instance()) {
        // Last choice, and not asked whether it is ready: the cool-down starts whenever the
        // controller exists.
        CallToDisableInvokeFun(kHouseAdCoolDown);
        house->ShowAd();
    }
}

// Game time: the cool-down does not run out while the game is paused.
void UltimatePluginManager::CallToDisableInvokeFun(float delaySeconds) {
    disableSomeAds = true;
    // Drops the earlier timer so that it can't end the new cool-down early. With 15 seconds set
    // and 10 more set 10 seconds later, the old timer would clear the flag at 15 instead of 20.
    CancelInvoke("DisableAdsForWhile");
    Invoke("DisableAdsForWhile", delaySeconds);
}

// Ends the cool-down, in spite of its name: menu interstitials are allowed again.
void UltimatePluginManager::DisableAdsForWhile() { disableSomeAds = false; }

// ------------------------------------------------------------------ Audience Network reloads

void UltimatePluginManager::LoadFBAdWithDelay(const std::string& adType) {
    if (adType == "Video") {
        // The two ad types use separate routine names, so restarting one wait leaves the other
        // running. Other type strings do nothing.
        StopRoutine("loadFBVideoAdWithDelay");
        StartRoutine("loadFBVideoAdWithDelay", loadFBVideoAdWithDelay());
    } else if (adType == "RewardedVideo") {
        StopRoutine("loadFBRewardedVideoAdWithDelay");
        StartRoutine("loadFBRewardedVideoAdWithDelay", loadFBRewardedVideoAdWithDelay());
    }
}

// Real time, so the next ad loads while the game is paused too.
Routine UltimatePluginManager::loadFBVideoAdWithDelay() {
    co_await WaitRealtime(kAudienceReloadDelay);
    // Looked up after the wait, since the manager may have changed meanwhile; an ad that is ready
    // by now is not loaded again.
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    if (audience && !audience->HasInsterstitial()) audience->LoadInterstitial();
}

Routine UltimatePluginManager::loadFBRewardedVideoAdWithDelay() {
    co_await WaitRealtime(kAudienceReloadDelay);
    Facebook_MobileAds* audience = Facebook_MobileAds::Instance();
    if (audience && !audience->HasRewardedVideo()) audience->LoadRewardedVideo();
}

// ------------------------------------------------------------------ analytics

void UltimatePluginManager::AnalyticsScreenVisit(const std::string& screenName) {
    analytics::EngineAnalytics::ScreenVisit(screenName);
}

void UltimatePluginManager::Analytics_LevelComplete(int levelNo) { analytics::EngineAnalytics::LevelComplete(levelNo); }

void UltimatePluginManager::Analytics_LevelFailed(int levelNo) { analytics::EngineAnalytics::LevelFail(levelNo); }

void UltimatePluginManager::Analytics_CustomEvent(const std::string& eventName, const std::string& key,
                                                  const std::string& value) {
    // Sends the key and value as a single-entry parameter list.
    analytics::EngineAnalytics::CustomEvent(eventName, {{key, value}});
}

void UltimatePluginManager::Analytics_CustomEvent(const std::string& eventName) {
    analytics::EngineAnalytics::CustomEvent(eventName);
}

// Goes to the event-log service, unlike the methods above, which use engine analytics.
void UltimatePluginManager::LogEvent(const std::string& eventName) {
    analytics::EventLogAnalytics::LogEvent(eventName);
}

void UltimatePluginManager::LogEventMissionComplete(const std::string& missionName, int levelNo) {
    // Mission "Harbor" at level 4 is sent as "LevelProgression", "Harbor_Completed", "4".
    analytics::EventLogAnalytics::LogEvent("LevelProgression", missionName + "_Completed", std::to_string(levelNo));
}

void UltimatePluginManager::LogEventMissionFailed(const std::string& missionName, int levelNo) {
    analytics::EventLogAnalytics::LogEvent("LevelProgression", missionName + "_Failed", std::to_string(levelNo));
}

// Without a mission name the middle part is fixed, so levels differ only in the last value.
void UltimatePluginManager::LogEventMissionComplete(int levelNo) {
    analytics::EventLogAnalytics::LogEvent("LevelProgression", "LevelCompleted", std::to_string(levelNo));
}

void UltimatePluginManager::LogEventMissionFailed(int levelNo) {
    analytics::EventLogAnalytics::LogEvent("LevelProgression", "LevelFailed", std::to_string(levelNo));
}

}  // namespace sortie
