/*
 * Stands in for the ad networks by turning load, show and close requests into delayed callbacks on
 * one queue, pending_. Load draws fill or no fill and posts the result, while ShowFullScreen
 * spawns a screen, holds game time and records the ad in showing_. That ad ends through
 * ScreenClosed or, if its object vanished, through WatchScreen, and both go to EndShowing, which
 * releases the time and posts the ending. Banners live apart in banners_ and use neither the queue
 * nor the time hold.
 */
#include "platform/kits/ads/AdSimulation.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/kits/ads/TestAdScreen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace sortie::ads_sim {

namespace {

constexpr const char* kScreenTemplate = "Ads/TestAdvertisement";
constexpr const char* kBannerTemplate = "Ads/TestBanner";

// The static local is built on first use and belongs to no AdSimulation, so a report function can
// be set before a session exists and stays set after one ends.
std::function<void(const std::string&)>& ReportFn() {
    static std::function<void(const std::string&)> report;
    return report;
}

}  // namespace

AdSimulation& Simulation() { return Engine::Current().Service<AdSimulation>(); }

std::string KindName(FullScreenKind kind) {
    return kind == FullScreenKind::Rewarded ? "rewarded video" : "interstitial";
}

std::string EndingName(AdEnding ending) {
    switch (ending) {
        case AdEnding::Failed: return "failed";
        case AdEnding::Skipped: return "skipped";
        case AdEnding::Finished: return "watched to the end";
    }
    return "?";
}

// The networks draw from their own generator, seeded from the session's
// seed: whether an ad fills never changes what the game's own draws are.
AdSimulation::AdSimulation()
    : settings_(InstalledAdSettings()), rng_(Engine::Current().config().seed * 0x9E3779B97F4A7C15ull + 0xAD5) {}

AdSimulation::~AdSimulation() {
    // A session that ends with an ad up gives its hold back with the clock.
    showing_.reset();
}

// Real time keeps advancing while an ad holds game time, so posted calls still come due under a
// full-screen ad.
double AdSimulation::Now() const { return Engine::Current().clock().realTime; }

void AdSimulation::SetReport(std::function<void(const std::string&)> report) { ReportFn() = std::move(report); }

void AdSimulation::Report(const std::string& line) {
    if (ReportFn()) ReportFn()(line);
}

void AdSimulation::Post(double delay, std::function<void()> fn) {
    // A negative delay counts as zero. The order number rises with each post and decides which
    // call runs first when several fall due in one frame.
    pending_.push_back({Now() + std::max(0.0, delay), nextOrder_++, std::move(fn)});
}

void AdSimulation::FrameUpdate(double) {
    // The screen check comes first because an ending it posts with zero delay is then already due
    // for DeliverDue in this same update.
    WatchScreen();
    DeliverDue();
}

// Due notifications in the order they were posted; those posted while
// delivering wait for the next frame, so a chain of calls never runs inside
// one of its own links.
void AdSimulation::DeliverDue() {
    if (pending_.empty()) return;
    const double now = Now();
    std::vector<Pending> due;
    // Calls not yet due move to the front and the due ones form the tail. The tail is taken out of
    // pending_ before any call runs, since a callback may Post and so grow that vector.
    auto split = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    // Sorted by posting order, not due time: a call posted first with a 2 second delay runs before
    // one posted later with no delay if both are due in this frame.
    std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.order < b.order; });
    for (Pending& p : due) p.fn();
}

void AdSimulation::Load(const std::string& network, std::function<void(bool, const std::string&)> done) {
    const NetworkBehaviour& b = settings_.Network(network);
    std::string error = b.error;
    // A configured error skips the draw, so such a load does not advance the generator.
    if (error.empty()) {
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        // The draw lies in [0, 1), so a fill of 1 always fills and 0 never does. With 0.3, a draw
        // of 0.25 fills and 0.3 does not.
        if (draw >= b.fill) error = "No fill";
    }
    Post(b.loadSeconds, [done = std::move(done), error] { done(error.empty(), error); });
}

TestAdScreen* AdSimulation::Screen() const { return showing_ ? showing_->screen.get() : nullptr; }

void AdSimulation::ShowFullScreen(const std::string& network, FullScreenKind kind, FullScreenCalls calls) {
    // Moves the ended callback out of calls, so each use must leave the function at once. The
    // failure is posted rather than called, so the caller never hears of it inside its own call.
    auto fail = [&](const std::string& why) {
        Report("ad: " + network + " " + KindName(kind) + " did not open (" + why + ")");
        Post(0, [ended = std::move(calls.ended)] {
            if (ended) ended(AdEnding::Failed);
        });
    };
    if (showing_) return fail("another ad is on screen");
    if (settings_.outcome == AdOutcome::Failed) return fail("the outcome is set to failed");

    Engine& engine = Engine::Current();
    std::string error;
    TemplateRef screenTemplate = engine.content().LoadTemplate(kScreenTemplate, error);
    GameObject* object = screenTemplate ? engine.Spawn(screenTemplate) : nullptr;
    TestAdScreen* screen = object ? object->FindInChildren<TestAdScreen>(true) : nullptr;
    // An empty error here means the template did load but holds no TestAdScreen, so the message is
    // made here. The spawned object must be destroyed, as nothing else keeps track of it.
    if (!screen) {
        LogError(error.empty() ? std::string("Ad screen \"") + kScreenTemplate + "\" has no TestAdScreen" : error);
        if (object) engine.Destroy(object);
        return fail("no ad screen");
    }
    engine.KeepAcrossLoads(object);
    const double seconds = kind == FullScreenKind::Rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds;
    screen->Begin(network, kind, seconds, settings_.outcome, PersonWatching());
    showing_ = std::make_unique<Showing>(Showing{network, kind, std::move(calls), Ref<TestAdScreen>(screen)});
    // Paired with the release in EndShowing. The early returns above come before the hold, so a
    // failed opening has nothing to release.
    Time::HoldGameTime();
    Report("ad: " + network + " " + KindName(kind) + " shown");
    // Posted before any ending can be, so its order number is lower and opened runs ahead of ended
    // even when both are delivered in one frame.
    if (showing_->calls.opened) Post(0, showing_->calls.opened);
}

void AdSimulation::ScreenClosed(TestAdScreen& screen, AdEnding ending) {
    // Ignores a screen that is not the current one, so a late close cannot end another ad or
    // release its hold on time.
    if (!showing_ || showing_->screen.get() != &screen) return;
    // Destroys from the root because the screen component may sit on a child of the spawned
    // object.
    Engine::Current().Destroy(&screen.gameObject().root());
    EndShowing(ending);
}

// A screen torn down from outside (its object destroyed) counts as closed
// before its end.
void AdSimulation::WatchScreen() {
    if (showing_ && !showing_->screen) EndShowing(AdEnding::Skipped);
}

void AdSimulation::EndShowing(AdEnding ending) {
    // Needs a current ad. Emptying showing_ first keeps WatchScreen from ending the same ad again,
    // and a new ad can open by the time the ended callback runs.
    std::unique_ptr<Showing> ended = std::move(showing_);
    Time::ReleaseGameTime();
    Report("ad: " + ended->network + " " + KindName(ended->kind) + " closed, " + EndingName(ending));
    Post(0, [calls = std::move(ended->calls), ending] {
        if (calls.ended) calls.ended(ending);
    });
}

int AdSimulation::ShowBanner(const std::string& network, BannerPlace place, float offset, float height) {
    Engine& engine = Engine::Current();
    std::string error;
    TemplateRef bannerTemplate = engine.content().LoadTemplate(kBannerTemplate, error);
    GameObject* object = bannerTemplate ? engine.Spawn(bannerTemplate) : nullptr;
    if (!object) {
        LogError(error);
        // Zero means no banner, as real ids start at 1.
        return 0;
    }
    engine.KeepAcrossLoads(object);
    TestBannerView* view = object->FindInChildren<TestBannerView>(true);
    RectTransform* strip = view ? view->gameObject().Find<RectTransform>() : nullptr;
    if (strip) {
        // Bottom anchors the strip at y = 0 and the other places at y = 1, with the pivot on the
        // same edge. An Offset of 120 gives an anchored y of -120, which is 120 units down from
        // the top. The anchors span the full width, so the size delta adds only height.
        const float bottom = place == BannerPlace::Bottom ? 1.0f : 0.0f;
        strip->SetAnchors(Vec2(0, 1 - bottom), Vec2(1, 1 - bottom));
        strip->SetPivot(Vec2(0.5f, 1 - bottom));
        strip->SetAnchoredPosition(Vec2(0, place == BannerPlace::Offset ? -offset : 0.0f));
        strip->SetSizeDelta(Vec2(0, height));
    }
    if (view && view->label) view->label->text = "TEST BANNER · " + network;
    const int id = nextBanner_++;
    banners_.push_back({id, network, place, offset, Ref<GameObject>(object)});
    return id;
}

void AdSimulation::HideBanner(int banner) {
    for (auto it = banners_.begin(); it != banners_.end(); ++it)
        if (it->id == banner) {
            // The object may already be gone, yet its entry is still erased. An unknown id, 0
            // included, changes nothing.
            if (GameObject* o = it->object.get()) Engine::Current().Destroy(o);
            banners_.erase(it);
            return;
        }
}

bool AdSimulation::IsBannerShown(int banner) const { return !BannerPlacement(banner).empty(); }

std::string AdSimulation::BannerPlacement(int banner) const {
    for (const Banner& b : banners_)
        if (b.id == banner && b.object) {
            if (b.place == BannerPlace::Top) return "top";
            if (b.place == BannerPlace::Bottom) return "bottom";
            char text[32];
            std::snprintf(text, sizeof text, "offset %g", b.offset);
            return text;
        }
    return {};
}

}  // namespace sortie::ads_sim
