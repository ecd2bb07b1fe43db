// A fighting frame of the game's logic with 30 and with 300 soldiers on the
// largest level: how the frame grows with the number of enemies (300 soldiers
// are 10 times 30; the frame should grow no faster than that, give or take
// the player's own share). Headless, on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/navigation/NavMesh.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

static void BM_FightingFrame(benchmark::State& state) {
    LogSink::Instance().SetEchoToStderr(false);
    Preferences().DeleteAll();
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    Engine engine(config);
    std::string error;
    if (!SelectMissionLevel(engine, "Mission 2", 7, error) ||
        !engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    InGameController* mission = InGameController::Instance();
    GameObject* player = mission ? mission->Player.get() : nullptr;
    TemplateRef soldier = engine.content().LoadTemplate("Kit/Enemies/Soldier", error);
    if (!player || !soldier) {
        state.SkipWithError("no player or no soldier template");
        return;
    }
    // The player cannot fall: the bench measures the soldiers, not the end screens.
    if (auto* health = player->FindInChildren<KitCharacterHealth>(true)) health->SetEnabled(false);
    const Vec3 centre = player->transform().position();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Rings around the player, 20 to 60 m out, on the walkable ground.
        const float angle = static_cast<float>(i) * 2.39996f;
        const float distance = 20 + 40 * std::sqrt(static_cast<float>(i) / static_cast<float>(count));
        Vec3 at = centre + Vec3(std::cos(angle) * distance, 0, std::sin(angle) * distance);
        if (auto onGround = NavMesh::SamplePosition(at, 10)) at = *onGround;
        Spawn(soldier, at, math::Identity());
    }
    const double frame = 1.0 / 60;
    for (int i = 0; i < 120; ++i) engine.Step(frame);  // everyone on their way
    for (auto _ : state) engine.Step(frame);
    state.counters["objects"] = static_cast<double>(engine.ObjectCount());
}
BENCHMARK(BM_FightingFrame)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(600);
