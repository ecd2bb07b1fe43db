#pragma once
// The full-screen test advertisement (content/resources/Ads/TestAdvertisement):
// the network's name, a countdown, a close button and, for a rewarded video,
// the watched-to-end state. It counts in real time, since game time stands
// still under it. A person closes it; with no one watching, the configured
// outcome closes it by itself (at the end, or a moment after it opened).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/ads/AdSimulation.h"

namespace sortie {
class Text;
class Image;
class Button;
}

namespace sortie::ads_sim {

class TestAdScreen : public Component {
    SORTIE_TYPE(TestAdScreen)
public:
    // --- set in the template ---
    Ref<Text> networkText;    // "EngineAds · rewarded video"
    Ref<Text> countdownText;  // "Reward in 7 s" / "Ad ends in 3 s"
    Ref<Text> stateText;      // "Watched to the end: reward earned"
    Ref<Image> progressBar;   // filled image, empty to full over the countdown
    Ref<Button> closeButton;
    float skipAfterSeconds = 1;  // the Skipped outcome closes it this long after it opened

    // --- set when it is shown ---
    void Begin(const std::string& network, FullScreenKind kind, double seconds, AdOutcome outcome, bool personWatching);

    // The close button. Before the countdown ends a rewarded video counts as
    // skipped; after it, as watched to the end.
    void Close();

    double remaining() const { return remaining_; }
    bool watchedToEnd() const { return remaining_ <= 0; }
    FullScreenKind kind() const { return kind_; }
    const std::string& network() const { return network_; }

    void OnFrame() override;

private:
    void Show();

    std::string network_;
    FullScreenKind kind_ = FullScreenKind::Interstitial;
    double length_ = 5;
    double remaining_ = 5;
    double open_ = 0;  // real seconds on screen
    AdOutcome outcome_ = AdOutcome::Watch;
    bool personWatching_ = false;
    bool closed_ = false;
};

// The banner strip (content/resources/Ads/TestBanner).
class TestBannerView : public Component {
    SORTIE_TYPE(TestBannerView)
public:
    Ref<Text> label;
};

}  // namespace sortie::ads_sim
