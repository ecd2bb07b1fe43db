// The main menu's costs in the game's logic, headless on one core: loading
// the scene "MainMenuUI" (what the frame that swaps it in pays), a steady
// menu frame, and a frame that switches screen, beside the baseline of a
// frame of an empty scene. The aim is that no menu frame passes 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "menus/MainUIController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

struct Session {
    Engine engine;
    Session() : engine(Config()) {
        LogSink::Instance().SetEchoToStderr(false);
        InstallPreferences(PreferenceStore::OpenInMemory());
        ads_sim::InstallAdSettings(ads_sim::NoAdSettings());
    }
    static EngineConfig Config() {
        EngineConfig config;
        config.contentRoot = SORTIE_CONTENT_DIR;
        return config;
    }
};

constexpr double kFrame = 1.0 / 60;

}  // namespace

static void BM_EmptySceneFrame(benchmark::State& state) {
    Session s;
    for (auto _ : state) s.engine.Step(kFrame);
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

static void BM_MainMenuLoad(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        if (!s.engine.LoadSceneNow("MainMenuUI")) state.SkipWithError("MainMenuUI did not load");
        s.engine.Step(kFrame);  // its first frame: the screen opens, labels fill
    }
}
BENCHMARK(BM_MainMenuLoad)->Unit(benchmark::kMillisecond);

static void BM_MainMenuFrame(benchmark::State& state) {
    Session s;
    s.engine.LoadSceneNow("MainMenuUI");
    for (int i = 0; i < 120; ++i) s.engine.Step(kFrame);
    for (auto _ : state) s.engine.Step(kFrame);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

static void BM_MainMenuScreenSwitch(benchmark::State& state) {
    Session s;
    s.engine.LoadSceneNow("MainMenuUI");
    for (int i = 0; i < 120; ++i) s.engine.Step(kFrame);
    MainUIController* menu = s.engine.FindInScene<MainUIController>();
    bool store = false;
    for (auto _ : state) {
        menu->OpenMenu((store = !store) ? "WeaponStore" : "LevelSelection");
        s.engine.Step(kFrame);
    }
}
BENCHMARK(BM_MainMenuScreenSwitch)->Unit(benchmark::kMicrosecond);
