#pragma once
// The simulated back end behind every ad network of the game. There is no
// network here and the game never depends on one: a load takes the
// network's load time in real time and then fills or not by the network's
// fill rate; a full-screen ad is a real screen of the game (a clearly marked
// test advertisement with a countdown and a close button), shown over
// everything while game time stands still; a banner is a strip at the top or
// bottom of the screen.
//
// Every notification to the game is posted and delivered here, in the
// services' frame update: at one fixed point of the frame, on the main
// thread, never inside a call the game made. A notification whose receiver
// went away in the meantime is dropped by the SDK layer above.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/GameObject.h"
#include "platform/kits/ads/AdSettings.h"

namespace sortie {
class GameObject;
}

namespace sortie::ads_sim {

class TestAdScreen;

enum class FullScreenKind { Interstitial, Rewarded };
// How a full-screen ad ended: it never opened, it was closed before its
// end, or it was watched to the end.
enum class AdEnding { Failed, Skipped, Finished };
enum class BannerPlace { Top, Bottom, Offset };

struct FullScreenCalls {
    std::function<void()> opened;            // on screen (an impression)
    std::function<void(AdEnding)> ended;     // once, however it ended
};

class AdSimulation : public EngineService {
public:
    AdSimulation();
    ~AdSimulation() override;
    // After the UI's events (a close button pressed this frame ends its ad
    // in the same frame) and the other services.
    int Order() const override { return 100; }
    void FrameUpdate(double dt) override;

    const AdSettings& settings() const { return settings_; }

    // Runs `fn` at the first delivery point at least `delay` seconds of real
    // time from now (the next frame's at the earliest).
    void Post(double delay, std::function<void()> fn);
    size_t PendingCount() const { return pending_.size(); }

    // A load on `network`: after its load time, `done(true, "")` when it
    // fills, otherwise `done(false, why)`.
    void Load(const std::string& network, std::function<void(bool filled, const std::string& error)> done);

    // Opens a full-screen test ad of `network`. One at a time: while one is
    // up, another ends as Failed. Game time is held while it shows and
    // released when it goes, so the game speed afterwards is whatever the
    // game asked for last.
    void ShowFullScreen(const std::string& network, FullScreenKind kind, FullScreenCalls calls);
    bool IsShowing() const { return static_cast<bool>(showing_); }
    TestAdScreen* Screen() const;

    // Banners: a strip that stays over every scene until hidden or destroyed.
    int ShowBanner(const std::string& network, BannerPlace place, float offset = 0, float height = 50);
    void HideBanner(int banner);
    bool IsBannerShown(int banner) const;
    // Where a banner sits: "top", "bottom" or "offset N"; empty when not shown.
    std::string BannerPlacement(int banner) const;

    // Called by the ad screen when it closes.
    void ScreenClosed(TestAdScreen& screen, AdEnding ending);

    // Each ad opened and closed is told here (the headless run prints them).
    static void SetReport(std::function<void(const std::string&)> report);
    static void Report(const std::string& line);

private:
    struct Pending {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    struct Showing {
        std::string network;
        FullScreenKind kind;
        FullScreenCalls calls;
        Ref<TestAdScreen> screen;
    };
    struct Banner {
        int id;
        std::string network;
        BannerPlace place;
        float offset;
        Ref<GameObject> object;
    };
    void DeliverDue();
    void WatchScreen();
    void EndShowing(AdEnding ending);
    double Now() const;

    AdSettings settings_;
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
    std::mt19937_64 rng_;
    std::unique_ptr<Showing> showing_;
    std::vector<Banner> banners_;
    int nextBanner_ = 1;
};

// The running session's simulation.
AdSimulation& Simulation();

std::string KindName(FullScreenKind kind);
std::string EndingName(AdEnding ending);

}  // namespace sortie::ads_sim
