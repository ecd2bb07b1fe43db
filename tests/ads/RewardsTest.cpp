// Rewarded videos: which network plays, what each reward key pays (once
// per video watched to the end, nothing otherwise), the "NO REWARD" popup,
// and a reward that arrives after its asking screen is gone.
#include "AdsTestSupport.h"

#include "ads/RewardScreens.h"

namespace sortie::ads_test {
namespace {

// The defaulted comparison lets a row check all three amounts at once, so a key that pays into the
// wrong balance fails as well.
struct Balance {
    int cash, grenades, medikits;
    bool operator==(const Balance&) const = default;
};

TEST_F(AdsTest, EachRewardKeyPaysOncePerVideoWatchedToTheEnd) {
    struct Case {
        const char* key;
        Balance paid;
        const char* popUp;  // title of the popup it raises, or null
    };
    const Case cases[] = {
        {"MediKit", {0, 0, 1}, nullptr},
        {"FreeCash", {200, 0, 0}, "REWARDED VIDEO COMPLETED"},
        {"FreeCash200", {200, 0, 0}, "REWARDED VIDEO COMPLETED"},
        {"Grenade", {0, 3, 0}, nullptr},
        {"WatchVideoForGranades", {0, 3, 0}, nullptr},
        {"StoreCoins", {100, 0, 0}, nullptr},
        {"freecash", {0, 0, 0}, nullptr},  // keys compare exactly
        {"Unknown", {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        // Each row starts anew, so a popup left by one key can't be counted for the next. The
        // payment is taken as a difference, which keeps the test independent of the starting
        // balances.
        Start({});
        const Balance before{Cash(), Grenades(), MediKits()};
        NextDraw(50);
        // The result says that a video was started, not that the key pays: the "freecash" and
        // "Unknown" rows pass here too and then pay nothing.
        ASSERT_TRUE(hub().isAnyRewardedVideoAvailable(c.key)) << c.key;
        RunUntilNoAd();
        Run(1);
        const Balance after{Cash(), Grenades(), MediKits()};
        EXPECT_EQ((Balance{after.cash - before.cash, after.grenades - before.grenades, after.medikits - before.medikits}),
                  c.paid)
            << c.key;
        const std::vector<std::string> popUps = PopUpTitles();
        if (c.popUp) {
            EXPECT_EQ(popUps, std::vector<std::string>{c.popUp}) << c.key;
        } else {
            EXPECT_TRUE(popUps.empty()) << c.key;
        }
    }
}

TEST_F(AdsTest, AVideoNotWatchedToTheEndPaysNothing) {
    struct Case {
        int draw;  // 50: EngineAds first, 10: Audience Network first
        ads_sim::AdOutcome outcome;
        bool noRewardPopUp;
    };
    // Only a skipped EngineAds video raises the popup. A failed video raises none on either
    // network, and neither does a skipped Audience Network video.
    const Case cases[] = {
        {50, ads_sim::AdOutcome::Skipped, true},
        {50, ads_sim::AdOutcome::Failed, false},
        {10, ads_sim::AdOutcome::Skipped, false},
        {10, ads_sim::AdOutcome::Failed, false},
    };
    for (const Case& c : cases) {
        Start({1, 1, 1, c.outcome});
        const int cash = Cash();
        NextDraw(c.draw);
        EXPECT_TRUE(hub().isAnyRewardedVideoAvailable("FreeCash")) << "a video was started";
        RunUntilNoAd();
        Run(1);
        EXPECT_EQ(Cash(), cash) << ads_sim::OutcomeName(c.outcome) << " draw " << c.draw;
        const std::vector<std::string> popUps = PopUpTitles();
        EXPECT_EQ(popUps.size(), c.noRewardPopUp ? 1u : 0u);
        // EXPECT_EQ above doesn't stop the test, so an empty list must be ruled out before its
        // first title is read.
        if (c.noRewardPopUp && !popUps.empty()) {
            EXPECT_EQ(popUps[0], "NO REWARD");
        }
    }
}

TEST_F(AdsTest, TheDrawPicksTheFirstNetworkAndAReadyOneServesWhateverTheDraw) {
    struct Case {
        int draw;
        double engineAds, audience;  // fill rates
        const char* plays;           // network that plays, or "" for none
    };
    // The border lies between 20 and 21: draws up to 20 try Audience Network first, higher ones
    // EngineAds. With draw 20 and no Audience Network fill, EngineAds plays instead. AdMob has
    // fill 1 in each row, yet the rows where the other two are empty start nothing, so it is no
    // fallback for this request.
    const Case cases[] = {
        {20, 1, 1, "AudienceNetwork"}, {21, 1, 1, "EngineAds"}, {0, 1, 1, "AudienceNetwork"},
        {99, 1, 1, "EngineAds"},       {20, 1, 0, "EngineAds"}, {21, 0, 1, "AudienceNetwork"},
        {50, 0, 0, ""},                {10, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Start({c.engineAds, 1, c.audience});
        NextDraw(c.draw);
        const bool started = hub().isAnyRewardedVideoAvailable("Grenade");
        EXPECT_EQ(started, std::string(c.plays) != "") << c.draw;
        engine->Step(0.05);
        EXPECT_EQ(Showing(), c.plays) << "draw " << c.draw;
        RunUntilNoAd();
    }
}

// The HUD's grenade offer as a stand-in: it records the refresh.
class RecordingGrenadeOffer : public Component,
                              public GrenadeVideoOffer,
                              public ReachableAs<RecordingGrenadeOffer, GrenadeVideoOffer> {
public:
    // Counts the refresh calls, so the test can tell one refresh from none or several.
    int refreshed = 0;
    void OpenVideoSuccessful() override { ++refreshed; }
};

// The first half destroys the offer while its video is still up, and the three grenades must
// arrive all the same. The second half keeps the offer alive, which brings the total to six and
// must refresh the screen exactly once.
TEST_F(AdsTest, ARewardArrivingAfterItsScreenWentIsStillPaid) {
    GameObject* screen = engine->New("GrenadeOffer");
    screen->Add<RecordingGrenadeOffer>();
    const int grenades = Grenades();
    NextDraw(50);
    ASSERT_TRUE(hub().isAnyRewardedVideoAvailable("Grenade"));
    engine->Destroy(screen);
    RunUntilNoAd();
    EXPECT_EQ(Grenades(), grenades + 3);

    GameObject* again = engine->New("GrenadeOffer");
    auto* offer = again->Add<RecordingGrenadeOffer>();
    Run(1);  // reloads
    NextDraw(50);
    ASSERT_TRUE(hub().isAnyRewardedVideoAvailable("Grenade"));
    RunUntilNoAd();
    EXPECT_EQ(Grenades(), grenades + 6);
    EXPECT_EQ(offer->refreshed, 1);
}

TEST_F(AdsTest, AFinishedEngineAdsVideoPaysTheKeyOfTheLastKeyedRequest) {
    mobileAds().ShowEngineAdsRewardedAd("StoreCoins");
    RunUntilNoAd();
    Run(1);
    const int cash = Cash();
    // The request without a key must not clear the stored "StoreCoins". The cash was read after
    // the first video had paid, so the 100 expected here belongs to the second video alone.
    mobileAds().ShowEngineAdsRewardedAd();  // no key: the last one stays
    RunUntilNoAd();
    EXPECT_EQ(Cash(), cash + 100);
}

TEST_F(AdsTest, RewardsArriveAtTheFrameNotInsideTheRequest) {
    const int cash = Cash();
    NextDraw(50);
    ASSERT_TRUE(hub().isAnyRewardedVideoAvailable("FreeCash"));
    // Checked before any frame has run: the request has put the video on screen but paid nothing
    // yet. Code that reads the balance right after asking would see the old value.
    EXPECT_EQ(Cash(), cash);
    EXPECT_TRUE(sim().IsShowing());
    RunUntilNoAd();
    EXPECT_EQ(Cash(), cash + 200);
}

}  // namespace
}  // namespace sortie::ads_test
