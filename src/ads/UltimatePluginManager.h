#pragma once
// The one place the game asks for a rewarded video, for the pause and
// settings interstitials, and sends analytics events. It picks the network
// that serves a rewarded video, pays the reward when the network reports
// the video watched to the end, keeps a short cool-down after a pause or
// settings interstitial, reloads the Audience Network ads a moment after one
// closes, and forwards analytics events to the engine analytics service and
// the event-log service.
//
// It never talks to an ad SDK itself: EngineAds and AdMob go through
// MobileAdsManager, Audience Network through Facebook_MobileAds, house ads
// through CustomAdsController. Long-lived: the first copy lives for the run.
#include <string>

#include "mission/MissionPeers.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class UltimatePluginManager : public Component,
                              public MissionAnalytics,
                              public LongLivedSingleton<UltimatePluginManager, MissionAnalytics> {
    SORTIE_TYPE(UltimatePluginManager)
public:
    // The generic popup with a canvas of its own, copied for the cash message.
    TemplateRef genericPopUpWithCanvas;
    // The cool-down is in force: pause and settings interstitials are refused.
    bool disableSomeAds = false;

    static inline SessionStatic<bool> isCreated{false};
    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.
    using LongLivedSingleton::Instance;

    // Starts a rewarded video for the reward key on one of the networks;
    // true if one was started (the reward comes later, with OnVideoComplete).
    bool isAnyRewardedVideoAvailable(const std::string& rewardKey);
    // A video of that key was watched to the end: pays it.
    void OnVideoComplete(const std::string& rewardKey);

    void ShowPauseMenuAd();
    void ShowSettingMenuAd();
    void CallToDisableInvokeFun(float delaySeconds);
    void DisableAdsForWhile();
    // "Video" or "RewardedVideo": reloads that Audience Network ad 2 s of
    // real time from now (again from now if one is already waiting).
    void LoadFBAdWithDelay(const std::string& adType);

    // --- analytics ---
    void AnalyticsScreenVisit(const std::string& screenName) override;
    void Analytics_LevelComplete(int levelNo) override;
    void Analytics_LevelFailed(int levelNo) override;
    void Analytics_CustomEvent(const std::string& eventName, const std::string& key,
                               const std::string& value) override;
    void Analytics_CustomEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName) override;
    void LogEventMissionComplete(const std::string& missionName, int levelNo) override;
    void LogEventMissionFailed(const std::string& missionName, int levelNo) override;
    void LogEventMissionComplete(int levelNo);
    void LogEventMissionFailed(int levelNo);

    void OnCreated() override;
    void OnFirstFrame() override;

    // For the command line (`--ads ask=KEY`): once the networks had time to
    // load, ask for a rewarded video with this key (or, for "interstitial",
    // the pause-menu interstitial) as a screen would, until one shows.
    static void AskOnStart(std::string what);

private:
    Routine AskWhenLoaded(std::string what);
    void ShowMenuInterstitial();
    void OpenCashRewardPopUp();
    Routine loadFBVideoAdWithDelay();
    Routine loadFBRewardedVideoAdWithDelay();
};

}  // namespace sortie
