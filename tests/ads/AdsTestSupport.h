#pragma once
// Shared set-up for the ads tests: a session on the real content folder
// with an empty profile, the four ad managers and the purse from their
// content templates, and simulated networks that load in a fifth of a
// second. Tests step the engine; nothing sleeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/CustomAdsController.h"
#include "ads/Facebook_MobileAds.h"
#include "ads/MobileAdsManager.h"
#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/ads/AdSimulation.h"
#include "platform/kits/ads/TestAdScreen.h"
#include "platform/kits/mobileservices/AdsService.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"

namespace sortie::ads_test {

inline EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

// Fill rates per network (EngineAds, AdMob, AudienceNetwork) and the outcome.
struct Networks {
    double engineAds = 1, admob = 1, audience = 1;
    ads_sim::AdOutcome outcome = ads_sim::AdOutcome::Finished;
};

inline ads_sim::AdSettings SettingsFor(const Networks& n) {
    ads_sim::AdSettings s = ads_sim::TestAdSettings();
    s.networks["EngineAds"].fill = n.engineAds;
    s.networks["AdMob"].fill = n.admob;
    s.networks["AudienceNetwork"].fill = n.audience;
    for (auto& [name, b] : s.networks) b.loadSeconds = 0.2;
    s.outcome = n.outcome;
    s.interstitialSeconds = 2;
    s.rewardedSeconds = 3;
    return s;
}

// The ad shown (or not) and the popups up, as the tests read them.
struct AdsTest : ::testing::Test {
    std::vector<std::string> reports;

    explicit AdsTest(Networks n = {}) { Start(n); }
    ~AdsTest() override {
        ads_sim::AdSimulation::SetReport(nullptr);
        ads_sim::InstallAdSettings(ads_sim::TestAdSettings());
    }

    // A new session with these networks (and a fresh profile).
    void Start(Networks n) {
        engine.reset();
        ads_sim::InstallAdSettings(SettingsFor(n));
        ads_sim::SetPersonWatching(false);
        InstallPreferences(PreferenceStore::OpenInMemory());
        LogSink::Instance().Clear();
        reports.clear();
        ads_sim::AdSimulation::SetReport([this](const std::string& line) { reports.push_back(line); });
        engine = std::make_unique<Engine>(RealContent());
        for (const char* name : {"StoreManager", "UltimatePluginManager", "MobileAdsManager", "Facebook_MobileAds",
                                 "CustomAdsController"})
            Spawn("Managers/" + std::string(name));
        Run(0.5);  // every network has loaded (or failed to)
    }

    GameObject* Spawn(const std::string& path) {
        std::string error;
        TemplateRef t = engine->content().LoadTemplate(path, error);
        EXPECT_TRUE(t) << error;
        return t ? engine->Spawn(t) : nullptr;
    }

    void Run(double realSeconds, double frame = 0.05) {
        for (double t = 0; t < realSeconds - 1e-9; t += frame) engine->Step(frame);
    }
    // Until no full-screen ad is up (at most a minute).
    void RunUntilNoAd() {
        for (int i = 0; i < 1200 && sim().IsShowing(); ++i) engine->Step(0.05);
        Run(0.2);  // the closing notifications
    }

    ads_sim::AdSimulation& sim() { return ads_sim::Simulation(); }
    UltimatePluginManager& hub() { return *UltimatePluginManager::Instance(); }
    MobileAdsManager& mobileAds() { return *MobileAdsManager::Instance(); }
    Facebook_MobileAds& audience() { return *Facebook_MobileAds::Instance(); }

    // The network of the full-screen ad on screen, or empty.
    std::string Showing() {
        ads_sim::TestAdScreen* s = sim().Screen();
        return s ? s->network() : std::string();
    }
    // Lines reported as "ad: NETWORK KIND shown".
    int Shown(const std::string& what = "") const {
        int n = 0;
        for (const auto& r : reports)
            if (r.rfind("ad: ", 0) == 0 && r.find(" shown") != std::string::npos && r.find(what) != std::string::npos) ++n;
        return n;
    }
    // Titles of the generic popups up.
    std::vector<std::string> PopUpTitles() {
        std::vector<std::string> titles;
        for (GenericPopUp* p : engine->FindAllInScene<GenericPopUp>())
            if (!p->IsDestroyRequested() && p->popUpTitleText) titles.push_back(p->popUpTitleText->text);
        return titles;
    }
    int HouseAdsUp() {
        int n = 0;
        for (CustomAdsURL* u : engine->FindAllInScene<CustomAdsURL>())
            if (!u->IsDestroyRequested()) ++n;
        return n;
    }

    int Cash() { return Preferences().GetInt(PrefKeys::kTotalCoins); }
    int Grenades() { return Preferences().GetInt(PrefKeys::kTotalGrenades); }
    int MediKits() { return Preferences().GetInt(PrefKeys::kMediKitPack); }

    // The next draw of the engine's random range 0 to 99 gives `r`.
    void NextDraw(int r) { engine->random().Script({(r + 0.5) / 100.0}); }

    std::unique_ptr<Engine> engine;
};

}  // namespace sortie::ads_test
