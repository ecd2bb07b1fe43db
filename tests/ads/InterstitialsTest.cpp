// Interstitials: the pause and settings cool-down, the mission-end order
// per level, the level-loading counter, the Audience Network reloads and
// house ads.
#include "AdsTestSupport.h"

#include <map>

#include "ads/AdsOnMissionStatus.h"
#include "platform/core/Application.h"
#include "platform/ui/Image.h"

namespace sortie::ads_test {
namespace {

using Treatment = AdsOnMissionStatus::Treatment;

// Game seconds after the pause interstitial closed, and whether a second
// pause opening shows one: 15 s after Audience Network, 10 s after AdMob.
TEST_F(AdsTest, ThePauseInterstitialCoolDownByTheNetworkThatServedIt) {
    // The fill rates given to Start run in the order EngineAds, AdMob, Audience Network. EngineAds
    // gets 0 in this test, so the pause ad can only come from one of the two networks whose
    // cool-downs are compared.
    struct Case {
        double audience;  // fill: 1 makes Audience Network serve, 0 leaves it to AdMob
        double after;
        bool showsAgain;
    };
    const Case cases[] = {
        {1, 1, false}, {1, 9.9, false}, {1, 14.8, false}, {1, 15.2, true},
        {0, 1, false}, {0, 9.8, false}, {0, 10.2, true},
    };
    for (const Case& c : cases) {
        Start({0, 1, c.audience});
        hub().ShowPauseMenuAd();
        ASSERT_EQ(Showing(), c.audience > 0 ? "AudienceNetwork" : "AdMob");
        RunUntilNoAd();
        Run(3);  // the network has its next ad
        // The clock is read after the 3 s run, so the loop below subtracts those 3 s and stops 0.2
        // s early. For the 9.9 row it runs 6.7 s, which puts the request about 9.7 s after the
        // close. For the 1 s rows the bound is negative, the loop is skipped and the request comes
        // about 3 s after the close, still inside either cool-down.
        const double since = engine->clock().time;
        while (engine->clock().time - since < c.after - 3 - 0.2) engine->Step(0.05);
        // The second request comes from the settings menu, not the pause menu, so the rows also
        // prove that both menus share one cool-down.
        hub().ShowSettingMenuAd();
        engine->Step(0.05);
        EXPECT_EQ(sim().IsShowing(), c.showsAgain) << (c.audience > 0 ? "Audience Network" : "AdMob") << " after "
                                                   << c.after << " s";
        RunUntilNoAd();
    }
}

// The 30 s run is longer than either cool-down, yet with a time scale of 0 no game time passes and
// the flag must stay set. The 16 s afterwards exceed the longer cool-down of 15 s, so the result
// doesn't depend on which network served the ad.
TEST_F(AdsTest, TheCoolDownDoesNotRunOutWhileTheGameIsPaused) {
    hub().ShowPauseMenuAd();
    RunUntilNoAd();
    Time::SetTimeScale(0);
    Run(30);
    EXPECT_TRUE(hub().disableSomeAds);
    Time::SetTimeScale(1);
    Run(16);
    EXPECT_FALSE(hub().disableSomeAds);
}

// With every fill at 0 and the house ad controller removed, no source is left. The cool-down flag
// must stay clear in that case, because no ad was shown that could justify holding back the next
// one.
TEST_F(AdsTest, NoInterstitialAnywhereShowsNothingAndStartsNoCoolDown) {
    Start({0, 0, 0});
    CustomAdsController::Instance()->gameObject().SetActive(false);
    engine->Destroy(&CustomAdsController::Instance()->gameObject());
    // Frames pass between the destroy and the request, so the pause ad is asked for when the
    // controller is already gone.
    Run(0.1);
    hub().ShowPauseMenuAd();
    Run(0.1);
    EXPECT_FALSE(sim().IsShowing());
    EXPECT_FALSE(hub().disableSomeAds);
    EXPECT_EQ(HouseAdsUp(), 0);
}

TEST_F(AdsTest, WithNoNetworkReadyThePauseAdIsAHouseAd) {
    Start({0, 0, 0});
    hub().ShowPauseMenuAd();
    Run(0.1);
    EXPECT_EQ(HouseAdsUp(), 1);
    // A house ad starts the cool-down just as a network ad does; only a request that shows nothing
    // leaves the flag clear.
    EXPECT_TRUE(hub().disableSomeAds);
}

TEST(AdsOnMissionStatusOrder, PerLevelTreatments) {
    struct Case {
        int level;
        // Completing and failing the same level can give different orders: level 4 puts EngineAds
        // first when completed but uses the random order when failed. A change to one function
        // must therefore not be copied blindly to the other.
        Treatment completed, failed;
    };
    const Case cases[] = {
        {0, Treatment::RandomOrder, Treatment::RandomOrder},
        {1, Treatment::FacebookThenEngine, Treatment::FacebookThenEngine},
        {2, Treatment::EngineThenFacebook, Treatment::EngineThenFacebook},
        {4, Treatment::EngineThenFacebook, Treatment::RandomOrder},
        {6, Treatment::RandomOrder, Treatment::EngineThenFacebook},
        {8, Treatment::FacebookThenEngine, Treatment::EngineThenFacebook},
        {12, Treatment::FacebookThenEngine, Treatment::RandomOrder},
        {14, Treatment::FacebookThenEngine, Treatment::FacebookThenEngine},
        {17, Treatment::EngineThenFacebook, Treatment::FacebookThenEngine},
        {19, Treatment::EngineThenFacebook, Treatment::FacebookThenEngine},
        {20, Treatment::RandomOrder, Treatment::RandomOrder},
        {21, Treatment::RandomOrder, Treatment::RandomOrder},
        {-1, Treatment::RandomOrder, Treatment::RandomOrder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdsOnMissionStatus::CompletedTreatment(c.level), c.completed) << c.level;
        EXPECT_EQ(AdsOnMissionStatus::FailedTreatment(c.level), c.failed) << c.level;
    }
    // The keys are the first and last draws of each range, where an off-by-one would show. Order 0
    // takes draws 0 to 20, order 1 takes 21 to 39, order 2 takes 40 to 59 and order 3 takes 60 to
    // 99, so the first range holds 21 draws and the second 19.
    const std::map<int, int> draws{{0, 0}, {20, 0}, {21, 1}, {39, 1}, {40, 2}, {59, 2}, {60, 3}, {99, 3}};
    for (const auto& [draw, order] : draws) EXPECT_EQ(AdsOnMissionStatus::RandomOrderFor(draw), order) << draw;
}

TEST_F(AdsTest, TheMissionEndShowsTheFirstReadyNetworkOfTheLevelsOrder) {
    struct Case {
        bool completed;
        int level;
        double engineAds, audience;
        int draw;  // for the random order
        const char* shows;  // network, or "house" for a house ad
    };
    // Level 17 puts EngineAds first when completed and Audience Network first when failed, which
    // the first two rows show with both ready. Level 0 uses the random order: draw 20 gives order
    // 0 and Audience Network, draw 59 gives order 2 and EngineAds. Draw 10 also gives order 0, but
    // Audience Network is empty there, so EngineAds serves as the second choice.
    const Case cases[] = {
        {true, 17, 1, 1, 0, "EngineAds"},
        {false, 17, 1, 1, 0, "AudienceNetwork"},
        {true, 1, 0, 1, 0, "AudienceNetwork"},
        {true, 1, 1, 0, 0, "EngineAds"},
        {true, 0, 1, 1, 20, "AudienceNetwork"},
        {true, 0, 1, 1, 59, "EngineAds"},
        {false, 0, 1, 0, 10, "EngineAds"},
        {true, 17, 0, 0, 0, "house"},
        {false, 1, 0, 0, 0, "house"},
        {true, 0, 0, 0, 30, "house"},
    };
    for (const Case& c : cases) {
        // AdMob has fill 1 in each row, yet the "house" rows expect no network ad. At a mission
        // end an empty EngineAds and Audience Network lead straight to the house ad.
        Start({c.engineAds, 1, c.audience});
        // The forced draw matters only where the level's order is random, here level 0. The rows
        // of levels 1 and 17 pass 0 and must follow their fixed order regardless.
        NextDraw(c.draw);
        c.completed ? AdsOnMissionStatus::AdOnMissionComplete(c.level) : AdsOnMissionStatus::AdOnMissionFailed(c.level);
        engine->Step(0.05);
        const std::string what = std::string(c.completed ? "completed " : "failed ") + std::to_string(c.level);
        if (std::string(c.shows) == "house") {
            EXPECT_FALSE(sim().IsShowing()) << what;
            EXPECT_EQ(HouseAdsUp(), 1) << what << ": exactly one house ad";
        } else {
            EXPECT_EQ(Showing(), c.shows) << what;
            EXPECT_EQ(HouseAdsUp(), 0) << what;
        }
        RunUntilNoAd();
    }
}

TEST_F(AdsTest, TheLevelLoadingAdShowsOnTheFirstLoadThenEverySecondOneAndNeverAHouseAd) {
    std::vector<bool> shown;
    for (int load = 0; load < 5; ++load) {
        AdsOnMissionStatus::LevelLoadingAd();
        engine->Step(0.05);
        shown.push_back(sim().IsShowing());
        if (sim().IsShowing()) {
            EXPECT_EQ(Showing(), "AdMob") << "AdMob comes first at level loading";
        }
        RunUntilNoAd();
        // Two of these pauses lie between one shown ad and the next, which gives AdMob time to
        // load again.
        Run(1);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));

    // The second half leaves no network an ad. Unlike the pause menu and the mission end, level
    // loading then shows nothing at all.
    Start({0, 0, 0});
    AdsOnMissionStatus::LevelLoadingAd();
    Run(0.1);
    EXPECT_FALSE(sim().IsShowing());
    EXPECT_EQ(HouseAdsUp(), 0);
    EXPECT_EQ(AdsOnMissionStatus::loadingAdCounter.get(), 2) << "the next load tries again";
}

// With the first request at 0 s and the second at 1 s, the first wait would end at 2 s and the
// second at 3 s. The checks at 2.8 s and 3.2 s lie on either side of the second end, and the last
// 3 s would reveal a leftover reload.
TEST_F(AdsTest, TwoAudienceClosesWithinTwoSecondsLeadToOneReloadTwoSecondsAfterTheSecond) {
    Time::SetTimeScale(0);  // the reload waits in real time, so it also runs while paused
    // Clears the loaded flag by hand, the state ShowInterstitial leaves behind, so that no real ad
    // has to be shown first.
    audience().isLoadedInsterstitial = false;
    const auto before = audience().interstitialAd;  // held, so no new ad can take its address
    hub().LoadFBAdWithDelay("Video");
    Run(1);
    hub().LoadFBAdWithDelay("Video");
    Run(1.8);
    EXPECT_EQ(audience().interstitialAd, before) << "the first wait was replaced";
    Run(0.4);
    EXPECT_NE(audience().interstitialAd, before);
    const auto reloaded = audience().interstitialAd;
    Run(3);
    EXPECT_EQ(audience().interstitialAd, reloaded) << "one reload only";
}

TEST_F(AdsTest, AudienceNetworkDisposesAClosedAdAndLoadsTheNextTwoSecondsLater) {
    ASSERT_TRUE(audience().HasInsterstitial());
    audience().ShowInterstitial();
    // The flag drops as soon as the ad is shown, before a frame has run, and not when the ad
    // closes.
    EXPECT_FALSE(audience().isLoadedInsterstitial);
    RunUntilNoAd();
    EXPECT_TRUE(audience().didCloseInterstitial);
    EXPECT_TRUE(LogSink::Instance().Contains("Interstitial ad did close."));
    EXPECT_FALSE(LogSink::Instance().Contains("Interstitial activity destroyed without being closed first."));
    // Covers the 2 s wait and leaves half a second for the load itself.
    Run(2.5);
    EXPECT_TRUE(audience().isLoadedInsterstitial);
}

// The banner is asked for at the bottom but first appears at offset 100. Turning the screen to
// portrait moves it to its requested position, and ChangePosition then switches it back to the
// offset.
TEST_F(AdsTest, AnAudienceBannerShowsAtOffset100ThenFollowsItsPositionAfterARotation) {
    audience().LoadBanner(Facebook_MobileAds::AdPosition::BOTTOM, Facebook_MobileAds::AdSize::BANNER_HEIGHT_50);
    Run(0.5);
    ASSERT_TRUE(audience().adView);
    EXPECT_EQ(audience().adView->Placement(), "offset 100");
    Screen::SetSize(720, 1280);
    engine->Step(0.05);
    EXPECT_EQ(audience().adView->Placement(), "bottom");
    audience().ChangePosition();
    EXPECT_EQ(audience().adView->Placement(), "offset 100");
    // Puts the landscape size back, because the size is set through a static call and could
    // otherwise reach later tests in the same process.
    Screen::SetSize(1280, 720);
}

TEST_F(AdsTest, AdMobIsNotInitialisedWhenEveryAdMobFlagIsClear) {
    // The engine is rebuilt by hand instead of through Start, so that the manager carries only the
    // flags set below.
    engine.reset();
    ads_sim::InstallAdSettings(SettingsFor({}));
    engine = std::make_unique<Engine>(RealContent());
    GameObject* object = engine->New("MobileAdsManager");
    object->SetActive(false);  // created once its flags are set, as a scene load would
    auto* manager = object->Add<MobileAdsManager>();
    manager->hasEngineAdsNonRewardedAds = true;
    manager->update_Ads_Ids = true;
    object->SetActive(true);
    Run(0.5);
    EXPECT_TRUE(mobile::AdsService::GetClient(mobile::AdsProvider::EngineAds).IsInitialized());
    EXPECT_FALSE(mobile::AdsService::GetClient(mobile::AdsProvider::AdMob).IsInitialized());
    EXPECT_FALSE(manager->IsGoogleAdMobNonRewardedReady());
    EXPECT_TRUE(manager->IsEngineAdsNonRewardedReady());
}

// ------------------------------------------------------------------ house ads

TEST(HouseAdChoice, TheWalkGivesTheFirstEntryOneChanceMore) {
    struct Case {
        std::vector<int> weights;
        std::vector<int> expectedWins;  // over every draw 0 to sum − 1
    };
    // The wins fit a walk that stops once the draw is at most the running sum. With weights 30, 30
    // and 40, draws 0 to 30 go to the first entry, 31 to 60 to the second and 61 to 99 to the
    // third. A first entry of weight 0 therefore still wins draw 0, while a later one of weight 0
    // wins nothing.
    const Case cases[] = {
        {{100}, {100}},
        {{100, 100}, {101, 99}},
        {{100, 0, 100}, {101, 0, 99}},
        {{0, 50}, {1, 49}},
        {{30, 30, 40}, {31, 30, 39}},
    };
    for (const Case& c : cases) {
        Engine engine(RealContent());
        GameObject* o = engine.New("House");
        auto* controller = o->Add<CustomAdsController>();
        for (int w : c.weights) {
            auto d = std::make_shared<CustomAdsData>();
            d->priorityToShow = w;
            controller->adsData.push_back(d);
        }
        std::vector<int> wins(c.weights.size(), 0);
        // Counts each possible draw once, so the expected wins are exact and need no tolerance.
        for (int r = 0; r < controller->TotalWeight(); ++r) ++wins[static_cast<size_t>(controller->ChooseEntry(r))];
        EXPECT_EQ(wins, c.expectedWins);
    }
}

TEST_F(AdsTest, HouseAdsAreDrawnByWeight) {
    CustomAdsController& house = *CustomAdsController::Instance();
    ASSERT_EQ(house.adsData.size(), 2u);
    house.adsData[1]->priorityToShow = 300;  // the shipped weights are equal; 100 to 300 shows the weighting
    // A fixed seed makes the 4000 draws repeatable, so the tolerance below can't fail by chance
    // from one run to the next.
    engine->random().Seed(20261224);
    std::vector<int> shown(2, 0);
    const int draws = 4000;
    for (int i = 0; i < draws; ++i)
        ++shown[static_cast<size_t>(house.ChooseEntry(Random::Range(0, house.TotalWeight())))];
    // Expected 101 / 400 and 299 / 400; three standard deviations is about 82 draws.
    EXPECT_NEAR(shown[0], draws * 101 / 400, 82);
    EXPECT_NEAR(shown[1], draws * 299 / 400, 82);
    // The entry is held by a shared pointer, so the changed weight is put back once the draws are
    // done.
    house.adsData[1]->priorityToShow = 100;
}

TEST_F(AdsTest, AHouseAdOpensItsLinkAndGoesOrClosesWithoutOpening) {
    CustomAdsController::Instance()->ShowAd();
    Run(0.1);
    std::vector<CustomAdsURL*> ads = engine->FindAllInScene<CustomAdsURL>();
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_TRUE(ads[0]->url.empty()) << "the test settings name no links";
    ASSERT_TRUE(ads[0]->graphicImage);
    EXPECT_TRUE(ads[0]->graphicImage->sprite) << "the poster is shown";
    // The list of opened links is static and may already hold entries, so both halves of the test
    // compare against this count.
    const size_t opened = Application::OpenedURLs().size();
    ads[0]->Close();
    Run(0.1);
    EXPECT_EQ(HouseAdsUp(), 0);
    EXPECT_EQ(Application::OpenedURLs().size(), opened);

    ads_sim::AdSettings s = ads_sim::InstalledAdSettings();
    // Both house ads get the same link because the draw may pick either one. The settings are
    // installed before the next ShowAd, which picks up the link without a restart.
    s.links["house.Convoy"] = s.links["house.Skyline"] = "https://example.com/our-other-game";
    ads_sim::InstallAdSettings(s);
    CustomAdsController::Instance()->ShowAd();
    Run(0.1);
    ads = engine->FindAllInScene<CustomAdsURL>();
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_EQ(ads[0]->url, "https://example.com/our-other-game") << "links are settings";
    ads[0]->OpenURL();
    Run(0.1);
    EXPECT_EQ(HouseAdsUp(), 0);
    ASSERT_EQ(Application::OpenedURLs().size(), opened + 1);
    EXPECT_EQ(Application::OpenedURLs().back(), "https://example.com/our-other-game");
}

}  // namespace
}  // namespace sortie::ads_test
