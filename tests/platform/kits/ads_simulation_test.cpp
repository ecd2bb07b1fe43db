// The simulated ad networks: settings refused with one clear error, the
// command-line adjustments, notifications only at the fixed point of the
// frame, the test advertisement holding game time, and banners.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/kits/ads/TestAdScreen.h"
#include "platform/kits/audience/AudienceNetwork.h"
#include "platform/kits/mobileservices/AdsService.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"

namespace sortie::ads_sim {
namespace {

// Uses the shipped content folder, so the ad settings and the scene loaded in the banner test have
// to exist there.
EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

// Gives an empty text if the file cannot be opened; Edited then reports the text it failed to
// find.
std::string ShippedSettingsText() {
    std::ifstream in(AdSettingsPath(SORTIE_CONTENT_DIR));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the first occurrence of `from` in the shipped file.
std::string Edited(const std::string& from, const std::string& to) {
    std::string text = ShippedSettingsText();
    const size_t at = text.find(from);
    // The searched text must match the shipped file to the letter, spaces included. If that file
    // is reworded, this check names the text that is no longer there; without it the case would
    // fail later for no clear reason.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(AdSettings, TheShippedFileLoads) {
    AdSettingsResult r = LoadAdSettingsFile(AdSettingsPath(SORTIE_CONTENT_DIR));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.settings.outcome, AdOutcome::Watch);
    // Walks the list of known networks, not the file, so an identifier left out of the file is
    // caught.
    for (const auto& [network, ids] : KnownNetworks())
        for (const auto& id : ids) EXPECT_FALSE(r.settings.Identifier(network, id).empty()) << network << " " << id;
}

TEST(AdSettings, BadSettingsGetOneErrorNamingThePlace) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Each case spoils one thing, and the expected text is a part of the message. Some cases pin
    // the path to the setting, others the reason. In the last one the JSON escape stands for a
    // control character, and the error has to spell it out as \x07 instead of printing it raw.
    const Case cases[] = {
        {"missing identifier", Edited("\"engineAdsID\": \"test-engineads-0000001\"", ""),
         "/networks/EngineAds/identifiers: the identifier \"engineAdsID\" of EngineAds is missing"},
        {"empty identifier", Edited("\"test-admob-app-0000001\"", "\"\""),
         "the identifier \"googleAppID\" of AdMob is missing"},
        {"fill rate of 2", Edited("\"fill\": 0.9", "\"fill\": 2"),
         "/networks/EngineAds/fill: the fill rate must be a number from 0 to 1, got 2"},
        {"negative load time", Edited("\"loadSeconds\": 2,", "\"loadSeconds\": -1,"), "/networks/AdMob/loadSeconds"},
        {"unknown provider", Edited("\"AdMob\": {", "\"AdMobb\": {"), "unknown ad network \"AdMobb\""},
        {"unknown outcome", Edited("\"outcome\": \"watch\"", "\"outcome\": \"maybe\""), "/outcome: expected"},
        {"a network left out", R"({"networks": {}})", "the ad network EngineAds is not described"},
        {"not JSON", "{\"networks\": ", "malformed JSON"},
        {"control characters in a name", Edited("\"AdMob\": {", "\"Ad\\u0007Mob\": {"), "unknown ad network \"Ad\\x07Mob\""},
    };
    for (const Case& c : cases) {
        AdSettingsResult r = ParseAdSettings(c.text, "ads.json");
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.what << ": " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what << ": one line";
        // rfind from position 0 can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(r.error.rfind("ads.json: ", 0), 0u) << c.what << ": names the file";
    }
}

TEST(AdSettings, AMissingFileIsOneErrorToo) {
    AdSettingsResult r = LoadAdSettingsFile("/nonexistent/settings/ads.json");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, "/nonexistent/settings/ads.json: file not found");
    EXPECT_TRUE(r.missing) << "a content folder without ads plays with none";
    // A broken text is an error as well, but not a missing file. The flag lets a caller tell a
    // folder without ads from one with bad settings.
    EXPECT_FALSE(ParseAdSettings("{", "ads.json").missing);
}

TEST(AdSettings, CommandLineAdjustments) {
    // The accepted options pile up on this one object in order, so later checks rely on earlier
    // ones.
    AdSettings s = TestAdSettings();
    std::string error;
    ASSERT_TRUE(ApplyAdsOption(s, "fill=0.5", error)) << error;
    for (const auto& [name, b] : s.networks) EXPECT_DOUBLE_EQ(b.fill, 0.5) << name;
    // A network's name in front limits the change to that network: AdMob drops to 0 and EngineAds
    // keeps the 0.5 given to all before.
    ASSERT_TRUE(ApplyAdsOption(s, "AdMob.fill=0", error)) << error;
    EXPECT_DOUBLE_EQ(s.Network("AdMob").fill, 0);
    EXPECT_DOUBLE_EQ(s.Network("EngineAds").fill, 0.5);
    ASSERT_TRUE(ApplyAdsOption(s, "outcome=skipped", error));
    EXPECT_EQ(s.outcome, AdOutcome::Skipped);
    ASSERT_TRUE(ApplyAdsOption(s, "load=0.25", error));
    EXPECT_DOUBLE_EQ(s.Network("AudienceNetwork").loadSeconds, 0.25);
    ASSERT_TRUE(ApplyAdsOption(s, "none", error));
    for (const auto& [name, b] : s.networks) EXPECT_DOUBLE_EQ(b.fill, 0) << name;

    // Covers values out of range, empty or not numeric, and unknown outcomes, networks and keys.
    // "nan" needs its own care, because comparing it with 0 or 1 is false either way and a plain
    // range test could let it through.
    for (const char* bad : {"fill=2", "fill=", "fill=abc", "outcome=later", "Chart.fill=1", "colour=red", "nonsense",
                            "load=-3", "fill=nan"}) {
        AdSettings before = TestAdSettings();
        error.clear();
        EXPECT_FALSE(ApplyAdsOption(before, bad, error)) << bad;
        // The message has to quote the option as it was typed.
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

// The engine member is built before the constructor body runs, so these settings are installed
// with its session already up. Tests that need other settings install them and then make a session
// of their own.
struct AdSimulationTest : ::testing::Test {
    AdSimulationTest() {
        AdSettings s = TestAdSettings();
        for (auto& [name, b] : s.networks) b.loadSeconds = 0.5;
        InstallAdSettings(s);
        // Also done at the end of the tests that turn it on, but a failed ASSERT leaves a test
        // early and would skip that.
        SetPersonWatching(false);
        LogSink::Instance().Clear();
    }
    // Installed settings outlast the engine, so the test defaults are put back for whatever runs
    // next.
    ~AdSimulationTest() override { InstallAdSettings(TestAdSettings()); }
    void RunSeconds(double seconds) {
        // Sums of 0.1 are not exact, so a run can be one step longer than asked. Callers keep
        // their times clear of the limits they test.
        for (double t = 0; t < seconds; t += 0.1) engine.Step(0.1);
    }
    Engine engine{RealContent()};
};

TEST_F(AdSimulationTest, NotificationsArriveAtTheFixedPointNeverInsideTheCall) {
    AdSimulation& sim = Simulation();
    std::vector<std::string> order;
    // True while the posting goes on, so a notification delivered inside Post would fail its own
    // check.
    bool inCall = true;
    sim.Post(0, [&] {
        EXPECT_FALSE(inCall);
        order.push_back("first");
        // Posted during a delivery, so it waits for the next frame's. The first step thus yields
        // two entries and the second step the third.
        sim.Post(0, [&] { order.push_back("posted while delivering"); });
    });
    sim.Post(0, [&] { order.push_back("second"); });
    inCall = false;
    EXPECT_TRUE(order.empty());
    engine.Step(0.016);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    engine.Step(0.016);
    EXPECT_EQ(order.back(), "posted while delivering");
}

TEST_F(AdSimulationTest, ALoadTakesItsTimeThenFillsByTheRate) {
    int filled = 0, unfilled = 0;
    for (int i = 0; i < 400; ++i)
        Simulation().Load("EngineAds", [&](bool ok, const std::string&) { ok ? ++filled : ++unfilled; });
    // 0.3 s is short of the 0.5 s load time set by the fixture; the 0.4 s after it brings the
    // total to 0.7 s.
    RunSeconds(0.3);
    EXPECT_EQ(filled + unfilled, 0) << "before the load time";
    RunSeconds(0.4);
    EXPECT_EQ(filled, 400);

    AdSettings half = TestAdSettings();
    half.networks["AdMob"].fill = 0.5;
    // Installed before the second engine is made. The loads are then asked for with that engine
    // current, and they finish by stepping it, not the fixture's.
    InstallAdSettings(half);
    Engine again(RealContent());
    filled = unfilled = 0;
    for (int i = 0; i < 2000; ++i)
        Simulation().Load("AdMob", [&](bool ok, const std::string& e) {
            ok ? ++filled : ++unfilled;
            if (!ok) {
                EXPECT_EQ(e, "No fill");
            }
        });
    for (int i = 0; i < 20; ++i) again.Step(0.1);
    // 2000 loads at a rate of 0.5 average 1000 with a standard deviation of about 22, so a margin
    // of 120 is more than five deviations and chance will hardly ever break it.
    EXPECT_NEAR(filled, 1000, 120);
    EXPECT_EQ(filled + unfilled, 2000);
}

// The speed after an ad is whatever the game asked for last: the one from
// before, or one a screen set while the ad was up (a result screen pausing).
TEST_F(AdSimulationTest, GameTimeStopsUnderTheAdAndTheGameSpeedComesBack) {
    struct Case {
        float before;
        float setDuring;  // < 0: nothing set while the ad is up
        float after;
    };
    // In the first two cases nothing is set during the ad, so the old speed returns, a paused game
    // staying paused. In the last two the speed set under the ad wins over the earlier one, which
    // rules out saving the speed at the start and writing it back at the end.
    for (const Case c : {Case{1, -1, 1}, Case{0, -1, 0}, Case{1, 0, 0}, Case{0, 1, 1}}) {
        Engine session(RealContent());
        Time::SetTimeScale(c.before);
        // Starts as a value the test does not expect, so an ending that was not delivered cannot
        // pass for Finished.
        AdEnding ending = AdEnding::Failed;
        bool ended = false;
        Simulation().ShowFullScreen("EngineAds", FullScreenKind::Interstitial,
                                    {nullptr, [&](AdEnding e) { ended = true, ending = e; }});
        ASSERT_TRUE(Simulation().IsShowing());
        const double gameTime = session.clock().time;
        session.Step(0.1);
        // Holding game time is separate from the game's speed: the clock stands still while the
        // speed still reads as the game set it.
        EXPECT_EQ(session.clock().time, gameTime) << "game time stands still under the ad";
        EXPECT_FLOAT_EQ(Time::timeScale(), c.before) << "the game still reads its own speed";
        if (c.setDuring >= 0) Time::SetTimeScale(c.setDuring);
        // The limit of 60 steps, 6 s, keeps an ad that does not end from hanging the test.
        for (int i = 0; i < 60 && !ended; ++i) session.Step(0.1);
        ASSERT_TRUE(ended);
        EXPECT_EQ(ending, AdEnding::Finished);
        EXPECT_FALSE(Time::IsGameTimeHeld());
        // Reads the session clock's own scale, to show that the game's speed is really in force
        // again.
        EXPECT_FLOAT_EQ(static_cast<float>(session.clock().timeScale), c.after);
    }
}

TEST_F(AdSimulationTest, TheScreenCountsDownAndACloseBeforeTheEndIsASkip) {
    // With a person watching, the ad stays up until it is closed. The other tests leave this off
    // and let ads end by themselves.
    SetPersonWatching(true);
    AdSettings s = TestAdSettings();
    s.outcome = AdOutcome::Watch;
    s.rewardedSeconds = 3;
    InstallAdSettings(s);
    Engine session(RealContent());
    std::vector<AdEnding> endings;
    auto show = [&] {
        Simulation().ShowFullScreen("AudienceNetwork", FullScreenKind::Rewarded,
                                    {nullptr, [&](AdEnding e) { endings.push_back(e); }});
    };
    show();
    // A single step of 1.2 s leaves 1.8 s of the 3 s, which the screen rounds up to 2.
    session.Step(1.2);
    TestAdScreen* screen = Simulation().Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->countdownText);
    EXPECT_EQ(screen->countdownText->text, "Reward in 2 s");
    // Closed before the countdown is over, so the ending is Skipped although the configured
    // outcome is Watch. The ending is looked for after later frames, not right after this call.
    screen->Close();
    session.Step(0.1);
    session.Step(0.1);
    EXPECT_EQ(endings, (std::vector<AdEnding>{AdEnding::Skipped}));

    show();
    // 4 s, past the 3 s countdown. The same Close now counts as Finished.
    for (int i = 0; i < 40; ++i) session.Step(0.1);
    ASSERT_NE(Simulation().Screen(), nullptr) << "a person decides: it stays after the countdown";
    EXPECT_EQ(Simulation().Screen()->countdownText->text, "Reward earned");
    // The screen is asked for again here, since the pointer from the first ad went with that ad.
    Simulation().Screen()->Close();
    session.Step(0.1);
    session.Step(0.1);
    EXPECT_EQ(endings.back(), AdEnding::Finished);
    EXPECT_EQ(session.FindByName("TestAdvertisement"), nullptr);
    SetPersonWatching(false);
}

TEST_F(AdSimulationTest, AClickOnTheCloseButtonEndsTheAd) {
    SetPersonWatching(true);
    AdSettings s = TestAdSettings();
    s.outcome = AdOutcome::Watch;
    InstallAdSettings(s);
    Engine session(RealContent());
    std::vector<AdEnding> endings;
    Simulation().ShowFullScreen("EngineAds", FullScreenKind::Rewarded, {nullptr, [&](AdEnding e) { endings.push_back(e); }});
    session.Step(0.1);
    UITestDriver ui(session);
    Button* close = ui.FindButton("CloseButton");
    ASSERT_NE(close, nullptr);
    // Clicks where the button lies on the screen instead of calling Close, so the test also covers
    // that the button can be reached and is wired to the ad.
    ui.ClickAt(close->rectTransform()->ScreenRect().center());  // the ad, button and all, is gone after it
    session.Step(0.1);
    EXPECT_EQ(endings, (std::vector<AdEnding>{AdEnding::Skipped}));
    EXPECT_FALSE(Time::IsGameTimeHeld());
    SetPersonWatching(false);
}

TEST_F(AdSimulationTest, ConfiguredOutcomesEndAdsWithNoOneWatching) {
    struct Case {
        AdOutcome outcome;
        AdEnding ending;
    };
    // Watch and Finished both end as Finished when nobody is there to close the ad.
    for (const Case c : {Case{AdOutcome::Watch, AdEnding::Finished}, Case{AdOutcome::Finished, AdEnding::Finished},
                         Case{AdOutcome::Skipped, AdEnding::Skipped}, Case{AdOutcome::Failed, AdEnding::Failed}}) {
        AdSettings s = TestAdSettings();
        s.outcome = c.outcome;
        InstallAdSettings(s);
        Engine session(RealContent());
        std::vector<AdEnding> endings;
        Simulation().ShowFullScreen("AdMob", FullScreenKind::Rewarded, {nullptr, [&](AdEnding e) { endings.push_back(e); }});
        // 15 s is the most an ad may take here. Comparing the whole list afterwards also catches
        // an ending reported twice.
        for (int i = 0; i < 150; ++i) session.Step(0.1);
        EXPECT_EQ(endings, (std::vector<AdEnding>{c.ending})) << OutcomeName(c.outcome);
        EXPECT_FALSE(Time::IsGameTimeHeld());
    }
}

TEST_F(AdSimulationTest, OneFullScreenAdAtATime) {
    std::vector<AdEnding> second;
    // Shown without any callbacks, which has to be allowed; it just holds the screen.
    Simulation().ShowFullScreen("EngineAds", FullScreenKind::Interstitial, {});
    Simulation().ShowFullScreen("AdMob", FullScreenKind::Interstitial, {nullptr, [&](AdEnding e) { second.push_back(e); }});
    engine.Step(0.1);
    // The second ad is turned down, not queued, and its owner hears of it through the normal
    // callback.
    EXPECT_EQ(second, (std::vector<AdEnding>{AdEnding::Failed}));
}

TEST_F(AdSimulationTest, MobileServicesClientLoadsShowsAndReportsTheOutcome) {
    // Set for EngineAds alone. AdMob is left without one, which the last part of this test depends
    // on.
    mobile::AdsService::Settings(mobile::AdsProvider::EngineAds).application = "test-game";
    mobile::AdsClient& client = mobile::AdsService::GetClient(mobile::AdsProvider::EngineAds);
    bool initialised = false;
    client.Initialize([&](const mobile::AdsResult& r) { initialised = r.success; });
    // The callback may not run inside Initialize, so success shows only after a step.
    EXPECT_FALSE(initialised);
    engine.Step(0.1);
    EXPECT_TRUE(initialised);

    std::vector<mobile::ShowResult> results;
    client.ShowRewarded([&](mobile::ShowResult r) { results.push_back(r); });
    engine.Step(0.1);
    EXPECT_EQ(results, (std::vector<mobile::ShowResult>{mobile::ShowResult::Failed})) << "nothing loaded";

    client.LoadRewarded({});
    // Longer than the fixture's load time of 0.5 s.
    RunSeconds(0.7);
    ASSERT_TRUE(client.IsRewardedReady());
    client.ShowRewarded([&](mobile::ShowResult r) { results.push_back(r); });
    // The ad is used up as soon as it is shown, not when it ends, so a second show needs a new
    // load.
    EXPECT_FALSE(client.IsRewardedReady()) << "an ad shows once";
    RunSeconds(12);
    EXPECT_EQ(results.back(), mobile::ShowResult::Finished);

    mobile::AdsClient& admob = mobile::AdsService::GetClient(mobile::AdsProvider::AdMob);
    mobile::AdsResult failed;
    admob.Initialize([&](const mobile::AdsResult& r) { failed = r; });
    engine.Step(0.1);
    EXPECT_FALSE(failed.success) << "no application identifier";
    // The text is checked too, which proves that the callback filled in the result.
    EXPECT_NE(failed.error.fullMessage.find("no application identifier"), std::string::npos);
}

// Audience Network notifications reach only a live owner and an ad not
// disposed; an ad the game dropped without disposing still reports.
TEST_F(AdSimulationTest, AudienceNotificationsNeedALiveOwnerAndAnUndisposedAd) {
    GameObject* owner = engine.New("Owner");
    // Any component would do as the owner; nothing about banners is used here.
    Component* ownerComponent = owner->Add<TestBannerView>();
    int loaded = 0;
    auto make = [&] {
        auto ad = std::make_shared<audience::InterstitialAd>("placement");
        ad->Register(*ownerComponent);
        // The handler is set before LoadAd, so it is in place whenever the answer comes.
        ad->InterstitialAdDidLoad = [&] { ++loaded; };
        ad->LoadAd();
        return ad;
    };
    auto kept = make();
    // The test keeps no reference to this ad, yet its load has to be reported.
    make();  // dropped at once, never disposed
    auto disposed = make();
    disposed->Dispose();
    RunSeconds(0.7);
    // One from the kept ad and one from the dropped ad; the disposed one adds nothing.
    EXPECT_EQ(loaded, 2);

    auto orphan = make();
    // The owner goes while the load is still under way and the ad itself is still held, so the
    // owner alone decides that nothing is reported.
    engine.Destroy(owner);
    RunSeconds(0.7);
    EXPECT_EQ(loaded, 2) << "its owner is gone";
}

TEST_F(AdSimulationTest, BannersSitAtTheirEdgeOrOffset) {
    AdSimulation& sim = Simulation();
    // Each banner has its own number, so two from the same network can be up together and be asked
    // about or hidden one by one.
    const int top = sim.ShowBanner("AudienceNetwork", BannerPlace::Top);
    const int bottom = sim.ShowBanner("AdMob", BannerPlace::Bottom);
    const int offset = sim.ShowBanner("AudienceNetwork", BannerPlace::Offset, 100);
    EXPECT_EQ(sim.BannerPlacement(top), "top");
    EXPECT_EQ(sim.BannerPlacement(bottom), "bottom");
    EXPECT_EQ(sim.BannerPlacement(offset), "offset 100");
    // Hides one of the three; the top one is checked again after the scene load.
    sim.HideBanner(bottom);
    EXPECT_FALSE(sim.IsBannerShown(bottom));
    engine.Step(0.1);
    ASSERT_TRUE(engine.LoadSceneNow("FrontendTest"));
    EXPECT_TRUE(sim.IsBannerShown(top)) << "banners stay over every scene";
}

}  // namespace
}  // namespace sortie::ads_sim
