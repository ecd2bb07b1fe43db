/*
 * Runs the banner, non-rewarded and rewarded ads of one provider against the ad simulation. A load
 * takes the format's slot from Empty through Loading to Ready, and a show needs Ready. A
 * full-screen show empties the slot, so the next one needs a new load, while a banner can be
 * hidden and shown again on one load. Results come back through callbacks handed to the
 * simulation, which reach the client's state by a weak pointer. The static entry points look up
 * the current session's MobileServices, so clients, identifiers and the analytics flag belong to
 * that session.
 */
#include "platform/kits/mobileservices/AdsService.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ads/AdSimulation.h"

namespace sortie::mobile {

namespace {
// The values index State::slots and travel as the plain int of LoadInto, so a new format needs a
// larger array as well.
enum Slot { kBanner = 0, kNonRewarded = 1, kRewarded = 2 };
enum class SlotState { Empty, Loading, Ready };
}  // namespace

// What the simulated client holds. Posted callbacks keep only a weak
// pointer, so a session that ends with loads pending delivers nothing.
struct AdsClient::State {
    bool initialized = false;
    SlotState slots[3] = {SlotState::Empty, SlotState::Empty, SlotState::Empty};
    int banner = 0;  // the simulation's banner while one shows
};

AdsClient::AdsClient(AdsProvider provider) : provider_(provider), state_(std::make_shared<State>()) {}
// A banner still up goes with the session's objects.
AdsClient::~AdsClient() = default;

const char* AdsClient::networkName() const { return provider_ == AdsProvider::AdMob ? "AdMob" : "EngineAds"; }

void AdsClient::Initialize(AdsResultCallback done) {
    // The identifier is read at the call and the outcome is fixed before the callback is posted,
    // so one set afterwards counts only for another Initialize.
    const std::string app = AdsService::Settings(provider_).application;
    AdsResult result;
    if (app.empty()) {
        result.success = false;
        result.error = {"no application identifier",
                        std::string(networkName()) + ": no application identifier is set; initialisation refused"};
    }
    std::weak_ptr<State> weak = state_;
    ads_sim::Simulation().Post(0, [weak, result, done = std::move(done)] {
        auto state = weak.lock();
        if (!state) return;
        if (result.success) state->initialized = true;
        if (done) done(result);
    });
}

bool AdsClient::IsInitialized() const { return state_->initialized; }

void AdsClient::LoadInto(int slot, AdsResultCallback done) {
    // Set even over a Ready slot: starting a new load makes the ad already held unavailable until
    // a load fills the slot.
    state_->slots[slot] = SlotState::Loading;
    std::weak_ptr<State> weak = state_;
    ads_sim::Simulation().Load(networkName(), [weak, slot, done = std::move(done)](bool filled, const std::string& error) {
        auto state = weak.lock();
        if (!state) return;
        AdsResult result;
        if (filled) {
            state->slots[slot] = SlotState::Ready;
        } else {
            // Empties the slot only if it is still Loading. With two loads pending on one slot,
            // when the first fills it and the second fails, the slot stays Ready and the ad can
            // still be shown.
            if (state->slots[slot] == SlotState::Loading) state->slots[slot] = SlotState::Empty;
            result.success = false;
            result.error = {error, error};
        }
        if (done) done(result);
    });
}

void AdsClient::LoadBanner(AdsResultCallback done) { LoadInto(kBanner, std::move(done)); }

void AdsClient::ShowBanner(std::function<void()> onScreen) {
    ads_sim::AdSimulation& sim = ads_sim::Simulation();
    if (state_->slots[kBanner] != SlotState::Ready) return;  // nothing to show
    // A call while the banner is up keeps that banner, yet still posts its own `onScreen`.
    if (!state_->banner) state_->banner = sim.ShowBanner(networkName(), ads_sim::BannerPlace::Bottom);
    std::weak_ptr<State> weak = state_;
    sim.Post(0, [weak, onScreen = std::move(onScreen)] {
        if (weak.lock() && onScreen) onScreen();
    });
}

void AdsClient::HideBanner() {
    if (state_->banner) ads_sim::Simulation().HideBanner(state_->banner);
    state_->banner = 0;
}

void AdsClient::DestroyBanner() {
    HideBanner();
    // Giving up the slot is what sets this apart from HideBanner: ShowBanner then does nothing
    // until another load fills it.
    state_->slots[kBanner] = SlotState::Empty;
}

bool AdsClient::IsBannerReady() const { return state_->slots[kBanner] == SlotState::Ready; }

void AdsClient::LoadNonRewarded(AdsResultCallback done) { LoadInto(kNonRewarded, std::move(done)); }

void AdsClient::ShowNonRewarded(std::function<void()> closed) {
    if (state_->slots[kNonRewarded] != SlotState::Ready) {
        Log(std::string(networkName()) + ": no non-rewarded ad is loaded");
        return;
    }
    // Emptied before the ad opens, so a second show is refused even while this one is up.
    state_->slots[kNonRewarded] = SlotState::Empty;
    std::weak_ptr<State> weak = state_;
    ads_sim::FullScreenCalls calls;
    calls.ended = [weak, closed = std::move(closed)](ads_sim::AdEnding ending) {
        // A Failed ending does not call `closed`, whereas ShowRewarded passes it on as a result.
        if (!weak.lock() || ending == ads_sim::AdEnding::Failed) return;
        if (closed) closed();
    };
    ads_sim::Simulation().ShowFullScreen(networkName(), ads_sim::FullScreenKind::Interstitial, std::move(calls));
}

bool AdsClient::IsNonRewardedReady() const { return state_->slots[kNonRewarded] == SlotState::Ready; }

void AdsClient::LoadRewarded(AdsResultCallback done) { LoadInto(kRewarded, std::move(done)); }

void AdsClient::ShowRewarded(std::function<void(ShowResult)> result) {
    std::weak_ptr<State> weak = state_;
    auto report = [weak, result = std::move(result)](ads_sim::AdEnding ending) {
        if (!weak.lock() || !result) return;
        result(ending == ads_sim::AdEnding::Finished  ? ShowResult::Finished
               : ending == ads_sim::AdEnding::Skipped ? ShowResult::Skipped
                                                      : ShowResult::Failed);
    };
    if (state_->slots[kRewarded] != SlotState::Ready) {
        // Posted rather than called directly, so that with no ad loaded, too, `result` does not
        // run inside this call.
        ads_sim::Simulation().Post(0, [report] { report(ads_sim::AdEnding::Failed); });
        return;
    }
    state_->slots[kRewarded] = SlotState::Empty;
    ads_sim::FullScreenCalls calls;
    calls.ended = std::move(report);
    ads_sim::Simulation().ShowFullScreen(networkName(), ads_sim::FullScreenKind::Rewarded, std::move(calls));
}

bool AdsClient::IsRewardedReady() const { return state_->slots[kRewarded] == SlotState::Ready; }

AdsClient& AdsService::GetClient(AdsProvider provider) {
    return Engine::Current().Service<MobileServices>().client(provider);
}

AndroidIds& AdsService::Settings(AdsProvider provider) {
    return Engine::Current().Service<MobileServices>().ids(provider);
}

void AnalyticsClient::Initialize() { Engine::Current().Service<MobileServices>().analyticsStarted = true; }
bool AnalyticsClient::IsInitialized() {
    // A session that has no MobileServices counts as not started.
    MobileServices* s = Engine::Current().FindService<MobileServices>();
    return s && s->analyticsStarted;
}

MobileServices::MobileServices() = default;
MobileServices::~MobileServices() = default;

}  // namespace sortie::mobile
