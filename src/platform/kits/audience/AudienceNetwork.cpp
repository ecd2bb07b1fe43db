/*
 * Puts banner, interstitial and rewarded ads on top of the shared ad simulation, and turns its
 * callbacks into calls of the game's notification slots. An ad has to be registered with an owner
 * and loaded before it can show: StartLoad sets loaded_ only if the owner is alive and the ad is
 * not disposed when the answer comes, and each Show checks IsValid first. The notifications about
 * impressions and endings go through Notify, which tests owner and disposal again at delivery.
 * Callbacks hold a shared pointer to the ad, so ads must be owned by std::shared_ptr before LoadAd
 * or Show is called.
 */
#include "platform/kits/audience/AudienceNetwork.h"

#include "platform/core/Engine.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/kits/mobileservices/AdsService.h"

namespace sortie::audience {

namespace {
constexpr const char* kNetwork = "AudienceNetwork";

// The SDK's one initialised flag, per session.
struct AudienceState : EngineService {
    // Lives in the engine's service store and not in a static, so the flag ends with the session
    // it belongs to.
    bool initialized = false;
};
}  // namespace

bool AudienceNetworkAds::IsInitialized() {
    // Looks the state up without assuming it is there: a session with no AudienceState yet reads
    // as not initialised.
    auto* s = Engine::Current().FindService<AudienceState>();
    return s && s->initialized;
}

void AudienceNetworkAds::Initialize() { Engine::Current().Service<AudienceState>().initialized = true; }

float AdSizeHeight(AdSize size) {
    switch (size) {
        case AdSize::BANNER_HEIGHT_50: return 50;
        case AdSize::BANNER_HEIGHT_90: return 90;
        case AdSize::RECTANGLE_HEIGHT_250: return 250;
    }
    return 50;
}

AdObject::~AdObject() = default;

// Can be called repeatedly: OnDisposed runs once, on the first call. The flag is set before the
// hook, so IsValid is already false there and notifications still waiting will be dropped.
void AdObject::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    OnDisposed();
}

void AdObject::Notify(std::function<void()> fn, double delay) {
    std::weak_ptr<AdObject> weak = weak_from_this();
    // The pending notification keeps the ad alive: a load the game dropped
    // without disposing still reports.
    std::shared_ptr<AdObject> keep = shared_from_this();
    ads_sim::Simulation().Post(delay, [keep, fn = std::move(fn)] {
        // Tested when the notification is delivered, not when it is posted, so disposing the ad or
        // losing the owner in between still silences it. An ad that was never registered has no
        // owner and reports nothing.
        if (keep->disposed_ || !keep->owner_) return;
        if (fn) fn();
    });
}

void AdObject::StartLoad(std::function<void()> loaded, std::function<void(const std::string&)> failed) {
    std::shared_ptr<AdObject> keep = shared_from_this();
    // The answer comes through this callback, which holds the ad until then. If the ad is disposed
    // or has no owner at that moment, the result is thrown away and loaded_ stays as it was, so
    // Register has to come before the answer.
    ads_sim::Simulation().Load(kNetwork, [keep, loaded = std::move(loaded), failed = std::move(failed)](
                                             bool filled, const std::string& error) {
        if (keep->disposed_ || !keep->owner_) return;
        if (filled) {
            // Set before the slot is called, so a game that calls Show straight from its "did
            // load" handler finds the ad valid.
            keep->loaded_ = true;
            if (loaded) loaded();
        } else if (failed) {
            failed(error);
        }
    });
}

// ------------------------------------------------------------------ banner

void AdView::LoadAd() {
    StartLoad([this] { if (AdViewDidLoad) AdViewDidLoad(); },
              [this](const std::string& e) { if (AdViewDidFailWithError) AdViewDidFailWithError(e); });
}

bool AdView::Show(AdPosition position) {
    // CUSTOM carries no offset of its own, so it becomes a fixed offset of 100 canvas units from
    // the top.
    if (position == AdPosition::CUSTOM) return Show(100.0);
    if (!IsValid()) return false;
    Place(position == AdPosition::TOP ? 0 : 1, 0);
    return true;
}

bool AdView::Show(double y) {
    if (!IsValid()) return false;
    Place(2, y);
    return true;
}

// The place codes are 0 for top, 1 for bottom and 2 for an offset, and y matters for the last.
// Showing does not clear loaded_, so a loaded view can be moved by calling Show again.
void AdView::Place(int place, double y) {
    ads_sim::AdSimulation& sim = ads_sim::Simulation();
    // The view keeps one banner handle. The old banner must go before the handle is overwritten,
    // or nothing could hide it later.
    if (banner_) sim.HideBanner(banner_);
    const ads_sim::BannerPlace where = place == 0   ? ads_sim::BannerPlace::Top
                                       : place == 1 ? ads_sim::BannerPlace::Bottom
                                                    : ads_sim::BannerPlace::Offset;
    banner_ = sim.ShowBanner(kNetwork, where, static_cast<float>(y), AdSizeHeight(size_));
    Notify([this] { if (AdViewWillLogImpression) AdViewWillLogImpression(); });
}

std::string AdView::Placement() const {
    // A handle of 0 means no banner has been placed, which reads as an empty placement.
    if (!banner_ || disposed()) return {};
    return ads_sim::Simulation().BannerPlacement(banner_);
}

void AdView::OnDisposed() {
    // An ad can outlive the engine or the simulation, as the game may hold it past the session, so
    // both are checked before the banner is hidden.
    if (banner_ && Engine::CurrentOrNull())
        if (auto* sim = Engine::Current().FindService<ads_sim::AdSimulation>()) sim->HideBanner(banner_);
    banner_ = 0;
}

// ------------------------------------------------------------------ full-screen ads

void InterstitialAd::LoadAd() {
    StartLoad([this] { if (InterstitialAdDidLoad) InterstitialAdDidLoad(); },
              [this](const std::string& e) { if (InterstitialAdDidFailWithError) InterstitialAdDidFailWithError(e); });
}

bool InterstitialAd::Show() {
    if (!IsValid()) return false;
    // Cleared before the simulation is called, so a second Show returns false until another LoadAd
    // succeeds.
    loaded_ = false;  // an ad shows once
    std::shared_ptr<AdObject> keep = shared_from_this();
    ads_sim::FullScreenCalls calls;
    calls.opened = [this, keep] {
        Notify([this] { if (InterstitialAdWillLogImpression) InterstitialAdWillLogImpression(); });
    };
    calls.ended = [this, keep](ads_sim::AdEnding ending) {
        // A showing that failed sends neither of the closing notifications.
        if (ending == ads_sim::AdEnding::Failed) return;
        Notify([this] { if (InterstitialAdDidClose) InterstitialAdDidClose(); });
        Notify([this] { if (InterstitialAdActivityDestroyed) InterstitialAdActivityDestroyed(); });
    };
    ads_sim::Simulation().ShowFullScreen(kNetwork, ads_sim::FullScreenKind::Interstitial, std::move(calls));
    return true;
}

void RewardedVideoAd::LoadAd() {
    StartLoad([this] { if (RewardedVideoAdDidLoad) RewardedVideoAdDidLoad(); },
              [this](const std::string& e) { if (RewardedVideoAdDidFailWithError) RewardedVideoAdDidFailWithError(e); });
}

bool RewardedVideoAd::Show() {
    if (!IsValid()) return false;
    loaded_ = false;
    std::shared_ptr<AdObject> keep = shared_from_this();
    ads_sim::FullScreenCalls calls;
    calls.opened = [this, keep] {
        Notify([this] { if (RewardedVideoAdWillLogImpression) RewardedVideoAdWillLogImpression(); });
    };
    calls.ended = [this, keep](ads_sim::AdEnding ending) {
        if (ending == ads_sim::AdEnding::Failed) return;
        // The reward depends on the Finished ending alone. An ad closed early still posts the
        // close and the activity's end, without RewardedVideoAdComplete; after a full watch the
        // reward is posted ahead of them.
        if (ending == ads_sim::AdEnding::Finished)
            Notify([this] { if (RewardedVideoAdComplete) RewardedVideoAdComplete(); });
        Notify([this] { if (RewardedVideoAdDidClose) RewardedVideoAdDidClose(); });
        Notify([this] { if (RewardedVideoAdActivityDestroyed) RewardedVideoAdActivityDestroyed(); });
    };
    ads_sim::Simulation().ShowFullScreen(kNetwork, ads_sim::FullScreenKind::Rewarded, std::move(calls));
    return true;
}

}  // namespace sortie::audience
