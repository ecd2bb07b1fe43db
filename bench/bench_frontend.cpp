// A window frame on a real level ("Mission 2" level 5) beside baselines in
// the same run:
// - the same window and HUD over an empty world (clearing, the UI and
//   showing the picture);
// - the frame the way it was drawn before the UI's pixels were cut: every
//   UI piece drawn, shown or not, each picture from a texture of its own
//   (UiRenderer::SetCulling(false), UseAtlas(false)), and, when
//   SORTIE_BENCH_BEFORE_CONTENT names a content folder (the game's content
//   as it was, e.g. `git archive <commit> content | tar -x -C DIR`), its
//   HUD, objective panel and phone controls.
// Two moments: in play (the automatic player fighting, the phone's
// controls shown) and the objective panel before play. Needs a display
// (Xvfb will do); pin the cores from outside, e.g.
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_frontend
//     --benchmark_enable_random_interleaving=true --benchmark_repetitions=3 (on the same line)
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/Frontend.h"
#include "frontend/Gl.h"
#include "frontend/SceneRenderer.h"
#include "frontend/UiRenderer.h"
#include "frontend/Window.h"
#include "menus/MissionManager.h"
#include "mission/MissionAutoPlay.h"
#include "mission/MissionDemoPilot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"

using namespace sortie;

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

enum class Moment { Objective, InPlay };
enum class Way { Now, Before, EmptyWorld };

// quality: 0 low, 1 medium, 2 high.
void WindowFrame(benchmark::State& state, int quality, Moment moment, Way way) {
    if (!frontend::DisplayAvailable()) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    LogSink::Instance().SetEchoToStderr(false);
    Preferences().DeleteAll();
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    const char* before = std::getenv("SORTIE_BENCH_BEFORE_CONTENT");
    if (way == Way::Before && before && *before) config.contentRoot = before;
    Engine engine(config);
    std::string error;
    if (!SelectMissionLevel(engine, "Mission 2", 5, error) ||
        !engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (moment == Moment::InPlay) engine.New("MissionDemoPilot")->Add<MissionDemoPilot>();
    frontend::Frontend::Options o;
    o.vsync = false;
    o.audio = false;
    o.useDefaultControls = true;
    o.quality = static_cast<frontend::RenderQuality>(quality);
    std::unique_ptr<frontend::Frontend> window = frontend::Frontend::Open(engine, o, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->ui().SetCulling(way != Way::Before);
    window->ui().UseAtlas(way != Way::Before);
    const double frame = 1.0 / 60;
    // Into the fight: the objective typed and tapped away, soldiers on their way.
    if (moment == Moment::InPlay)
        for (int i = 0; i < 600; ++i) engine.Step(frame);
    for (int i = 0; i < 60; ++i) window->RunFrame(frame);  // meshes made, the objective typed
    if (way == Way::EmptyWorld) {
        const std::vector<Renderer*> all = engine.Service<RenderWorld>().Renderers();
        for (Renderer* r : all) r->SetEnabled(false);
    }
    // The drawing runs on the software renderer's own threads too: the CPU
    // time of the whole process per frame is what a machine with fewer or
    // busier cores pays, and it holds steadier than the wall time on a
    // shared machine.
    const double cpuBefore = ProcessCpuSeconds();
    double uiScreens = 0, uiDraws = 0;
    for (auto _ : state) {
        window->RunFrame(frame);
        glFinish();
        uiScreens += window->ui().lastWork().screens;
        uiDraws += window->ui().lastWork().drawCalls;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["process_cpu_ms"] = 1000 * (ProcessCpuSeconds() - cpuBefore) / n;
    state.counters["drawn"] = window->scene().lastCounts().shapes;
    state.counters["draws"] = window->scene().lastCounts().drawCalls;
    state.counters["triangles"] = window->scene().lastCounts().triangles;
    // The UI's pixels (in screens' worth) and draw calls per frame.
    state.counters["ui_screens"] = uiScreens / n;
    state.counters["ui_draws"] = uiDraws / n;
}

void BM_WindowFrameEmptyWorld(benchmark::State& state) { WindowFrame(state, 0, Moment::InPlay, Way::EmptyWorld); }
void BM_WindowFrame(benchmark::State& state) { WindowFrame(state, static_cast<int>(state.range(0)), Moment::InPlay, Way::Now); }
void BM_WindowFrameBefore(benchmark::State& state) {
    WindowFrame(state, static_cast<int>(state.range(0)), Moment::InPlay, Way::Before);
}
void BM_ObjectiveFrame(benchmark::State& state) { WindowFrame(state, 0, Moment::Objective, Way::Now); }
void BM_ObjectiveFrameBefore(benchmark::State& state) { WindowFrame(state, 0, Moment::Objective, Way::Before); }

}  // namespace

BENCHMARK(BM_WindowFrameEmptyWorld)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WindowFrame)->ArgName("quality")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WindowFrameBefore)->ArgName("quality")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ObjectiveFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_ObjectiveFrameBefore)->Unit(benchmark::kMillisecond)->Iterations(300);
