// What ads and analytics cost the frame. The ad services are in every
// scene, so when idle (ads loaded, nothing on screen) they must add next to
// nothing to a frame; an analytics event is written as it happens, on the
// main thread, so one append must stay well under a frame's budget.
// Targets: idle ad services under 1 microsecond a frame over the empty
// frame; an event appended to the file log under 50 microseconds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ads/Facebook_MobileAds.h"
#include "ads/MobileAdsManager.h"
#include "ads/UltimatePluginManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/analytics/AnalyticsEventLog.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

using namespace sortie;

EngineConfig Content() {
    EngineConfig c;
    c.contentRoot = SORTIE_CONTENT_DIR;
    return c;
}

void SpawnManagers(Engine& engine) {
    for (const char* name : {"Managers/UltimatePluginManager", "Managers/MobileAdsManager",
                             "Managers/Facebook_MobileAds", "Managers/CustomAdsController"}) {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate(name, error);
        if (t) engine.Spawn(t);
    }
}

// Baseline: a frame of an engine with nothing in it.
void BM_EmptyFrame(benchmark::State& state) {
    Engine engine(Content());
    for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

// The four ad managers and the simulated networks, every ad loaded.
void BM_FrameWithIdleAdServices(benchmark::State& state) {
    InstallPreferences(PreferenceStore::OpenInMemory());
    ads_sim::AdSettings s = ads_sim::TestAdSettings();
    for (auto& [name, b] : s.networks) b.loadSeconds = 0.1;
    ads_sim::InstallAdSettings(s);
    Engine engine(Content());
    SpawnManagers(engine);
    for (int i = 0; i < 60; ++i) engine.Step(1.0 / 60);
    for (auto _ : state) engine.Step(1.0 / 60);
    InstallPreferences(nullptr);
}
BENCHMARK(BM_FrameWithIdleAdServices);

analytics::AnalyticsEvent Event() {
    analytics::AnalyticsEvent e;
    e.service = "eventlog";
    e.event = "LevelProgression";
    e.parameters = {{"Mission 1_Completed", "3"}};
    return e;
}

// Baseline: an event kept in memory only.
void BM_AnalyticsAppendInMemory(benchmark::State& state) {
    analytics::AnalyticsEventLog log;
    for (auto _ : state) log.Append(Event());
}
BENCHMARK(BM_AnalyticsAppendInMemory);

// One JSON line appended to the file (and the bound kept, compaction included).
void BM_AnalyticsAppendToFile(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path() / ("sortie-bench-ads-" + std::to_string(::getpid()));
    {
        analytics::AnalyticsEventLog log(dir + "/analytics.jsonl");
        for (auto _ : state) log.Append(Event());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsAppendToFile);

}  // namespace
