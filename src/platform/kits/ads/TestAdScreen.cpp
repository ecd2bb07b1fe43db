/*
 * Runs the countdown of one test advertisement and decides how it ended. Begin sets the state,
 * then OnFrame advances it in real time, redraws through Show and may call Close by itself. Close
 * works out the ending from the time left and hands it to AdSimulation, which destroys the screen
 * and tells the game.
 */
#include "platform/kits/ads/TestAdScreen.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace sortie::ads_sim {

SORTIE_REGISTER(TestAdScreen) {
    t.field("networkText", &TestAdScreen::networkText)
        .field("countdownText", &TestAdScreen::countdownText)
        .field("stateText", &TestAdScreen::stateText)
        .field("progressBar", &TestAdScreen::progressBar)
        .field("closeButton", &TestAdScreen::closeButton)
        .field("skipAfterSeconds", &TestAdScreen::skipAfterSeconds)
        .method("Close", &TestAdScreen::Close);
}

SORTIE_REGISTER(TestBannerView) { t.field("label", &TestBannerView::label); }

void TestAdScreen::Begin(const std::string& network, FullScreenKind kind, double seconds, AdOutcome outcome,
                         bool personWatching) {
    network_ = network;
    kind_ = kind;
    length_ = remaining_ = seconds;
    open_ = 0;
    outcome_ = outcome;
    personWatching_ = personWatching;
    closed_ = false;
    // Draws at once, so the template's own texts are replaced before the first OnFrame.
    Show();
}

void TestAdScreen::OnFrame() {
    if (closed_) return;
    const double dt = Time::unscaledDeltaTime();
    open_ += dt;
    // Stops at exactly zero, the value watchedToEnd and Show test for.
    remaining_ = std::max(0.0, remaining_ - dt);
    Show();
    // With a person at the window, they close it; otherwise the outcome does.
    const bool personDecides = outcome_ == AdOutcome::Watch && personWatching_;
    if (personDecides) return;
    // Skipped closes the ad even with a person watching. With skipAfterSeconds at 1, a 5 second ad
    // closes with about 4 seconds left. Watch with nobody there takes the other branch and runs to
    // zero.
    if (outcome_ == AdOutcome::Skipped) {
        if (open_ >= skipAfterSeconds) Close();
    } else if (remaining_ <= 0) {
        Close();
    }
}

void TestAdScreen::Close() {
    if (closed_) return;
    // Set before the simulation is told, so a second press or a later frame cannot report another
    // ending.
    closed_ = true;
    const AdEnding ending = watchedToEnd() ? AdEnding::Finished : AdEnding::Skipped;
    if (AdSimulation* sim = Engine::Current().FindService<AdSimulation>()) sim->ScreenClosed(*this, ending);
}

void TestAdScreen::Show() {
    const bool rewarded = kind_ == FullScreenKind::Rewarded;
    // Rounds up, so 4.2 seconds left reads 5 and the text never shows 0 s while time remains.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (networkText) networkText->text = network_ + " · " + KindName(kind_);
    if (countdownText) {
        if (remaining_ > 0)
            countdownText->text = std::string(rewarded ? "Reward in " : "Ad ends in ") + std::to_string(seconds) + " s";
        else
            countdownText->text = rewarded ? "Reward earned" : "Ad over";
    }
    if (stateText) {
        if (remaining_ > 0)
            stateText->text = rewarded ? "Closing now gives no reward" : "You may close the ad";
        else
            stateText->text = rewarded ? "Watched to the end: close to collect" : "Watched to the end";
    }
    // A 5 second ad with 2 seconds left fills 0.6 of the bar. A zero length shows it full instead
    // of dividing by zero.
    if (progressBar) progressBar->SetFillAmount(length_ > 0 ? static_cast<float>(1 - remaining_ / length_) : 1.0f);
}

}  // namespace sortie::ads_sim
