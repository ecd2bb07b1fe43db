#pragma once
// The cross-platform mobile services package: its advertising client, one
// per provider (EngineAds and AdMob), with banners, non-rewarded ads and
// rewarded ads, and a settings record of each provider's identifiers. The
// back end is the simulation of kits/ads: every result callback is
// delivered at the simulation's fixed point of the frame, never inside the
// call that asked for it.
//
// A real SDK replaces this file pair: the same calls, with its callbacks
// marshalled onto the main thread before they reach the game.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/EngineService.h"

namespace sortie::mobile {

enum class AdsProvider { EngineAds = 0, AdMob = 1 };
// What a rewarded ad reports when it goes.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct AdsError {
    std::string message;
    std::string fullMessage;
};
// Initialisation and load results: success, or an error.
struct AdsResult {
    bool success = true;
    AdsError error;
};
using AdsResultCallback = std::function<void(const AdsResult&)>;

// The Android identifiers of one provider: application, banner, rewarded
// and non-rewarded (for EngineAds the last three are placement names).
struct AndroidIds {
    std::string application;
    std::string banner;
    std::string rewarded;
    std::string nonRewarded;
};

class AdsClient {
public:
    explicit AdsClient(AdsProvider provider);
    ~AdsClient();

    AdsProvider provider() const { return provider_; }
    const char* networkName() const;

    // Fails when the provider's application identifier is empty.
    void Initialize(AdsResultCallback done);
    bool IsInitialized() const;

    void LoadBanner(AdsResultCallback done);
    // `onScreen` once the banner shows (at the bottom of the screen).
    void ShowBanner(std::function<void()> onScreen);
    void HideBanner();
    void DestroyBanner();
    bool IsBannerReady() const;

    void LoadNonRewarded(AdsResultCallback done);
    // `closed` when the ad goes; a show with nothing loaded opens nothing
    // and reports nothing.
    void ShowNonRewarded(std::function<void()> closed);
    bool IsNonRewardedReady() const;

    void LoadRewarded(AdsResultCallback done);
    // `result` when the ad goes: Finished, Skipped, or Failed (also when
    // nothing was loaded).
    void ShowRewarded(std::function<void(ShowResult)> result);
    bool IsRewardedReady() const;

private:
    struct State;
    void LoadInto(int slot, AdsResultCallback done);
    AdsProvider provider_;
    std::shared_ptr<State> state_;
};

// The package's entry points.
class AdsService {
public:
    static AdsClient& GetClient(AdsProvider provider);
    static AndroidIds& Settings(AdsProvider provider);
};

// The package's analytics client: it only has to be started; the events go
// through the analytics services (kits/analytics).
class AnalyticsClient {
public:
    static void Initialize();
    static bool IsInitialized();
};

// One set of clients and settings per game session.
class MobileServices : public EngineService {
public:
    MobileServices();
    ~MobileServices() override;
    AdsClient& client(AdsProvider provider) { return provider == AdsProvider::AdMob ? admob_ : engineAds_; }
    AndroidIds& ids(AdsProvider provider) { return provider == AdsProvider::AdMob ? admobIds_ : engineAdsIds_; }
    bool analyticsStarted = false;

private:
    AdsClient engineAds_{AdsProvider::EngineAds};
    AdsClient admob_{AdsProvider::AdMob};
    AndroidIds engineAdsIds_;
    AndroidIds admobIds_;
};

}  // namespace sortie::mobile
