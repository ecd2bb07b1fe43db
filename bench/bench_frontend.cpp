// A window frame on the largest level at each quality, beside a baseline in
// the same run: the same window and HUD over an empty world (clearing, the
// UI and showing the picture). Needs a display (Xvfb will do); pin the
// cores from outside, e.g.
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_frontend
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>

#include "frontend/Frontend.h"
#include "frontend/Gl.h"
#include "frontend/SceneRenderer.h"
#include "frontend/Window.h"
#include "menus/MissionManager.h"
#include "mission/MissionAutoPlay.h"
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

// quality: 0 low, 1 medium, 2 high; baseline: every renderer switched off.
void WindowFrame(benchmark::State& state, int quality, bool baseline) {
    if (!frontend::DisplayAvailable()) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    LogSink::Instance().SetEchoToStderr(false);
    Preferences().DeleteAll();
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    Engine engine(config);
    std::string error;
    if (!SelectMissionLevel(engine, "Mission 2", 5, error) ||
        !engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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
    const double frame = 1.0 / 60;
    for (int i = 0; i < 60; ++i) window->RunFrame(frame);  // meshes made, soldiers on their way
    if (baseline) {
        const std::vector<Renderer*> all = engine.Service<RenderWorld>().Renderers();
        for (Renderer* r : all) r->SetEnabled(false);
    }
    // The drawing runs on the software renderer's own threads too: the CPU
    // time of the whole process per frame is what a machine with fewer or
    // busier cores pays, and it holds steadier than the wall time on a
    // shared machine.
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) {
        window->RunFrame(frame);
        glFinish();
    }
    state.counters["process_cpu_ms"] =
        1000 * (ProcessCpuSeconds() - cpuBefore) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["drawn"] = window->scene().lastCounts().shapes;
    state.counters["draws"] = window->scene().lastCounts().drawCalls;
}

void BM_WindowFrameEmptyWorld(benchmark::State& state) { WindowFrame(state, 0, true); }
void BM_WindowFrame(benchmark::State& state) { WindowFrame(state, static_cast<int>(state.range(0)), false); }

}  // namespace

BENCHMARK(BM_WindowFrameEmptyWorld)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_WindowFrame)->ArgName("quality")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(300);
