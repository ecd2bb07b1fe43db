// Soldiers: one frame of 30 and of 300 patrolling soldiers on a level-sized
// navigation mesh (beside the same level with none), a 30-enemy level of
// the advanced campaign played headless by the automatic player, and a
// soldier's death: the switch to its ragdoll body.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Health.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/waypoints/PathManager.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Ragdoll.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

constexpr double kFrame = 1.0 / 60.0;

EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

// A 200 m yard with a few hundred crates and walls, the player at its
// middle and `soldiers` soldiers patrolling three-point paths across it.
struct Yard {
    Engine engine{RealContent()};
    std::vector<Ref<GameObject>> soldiers;

    explicit Yard(int count) {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> along(-90, 90), unit(0, 1);
        Box({0, -0.5f, 0}, {200, 1, 200}, 0, true);
        for (int i = 0; i < 300; ++i) {
            const bool wall = unit(rng) < 0.5f;
            const Vec3 size = wall ? Vec3(4 + unit(rng) * 8, 3, 0.4f) : Vec3(1 + unit(rng) * 2);
            Box({along(rng), size.y / 2, along(rng)}, size, unit(rng) * 180, false);
        }
        GameObject* player = engine.New("Player");
        player->tag = "Player";
        engine.Service<NavigationWorld>().EnsureBuilt();
        std::string error;
        TemplateRef soldier = engine.content().LoadTemplate("Enemies/Soldier", error);
        auto& nav = engine.Service<NavigationWorld>();
        for (int i = 0; i < count; ++i) {
            Vec3 at;
            std::vector<Vec3> points;
            while (points.size() < 3) {
                auto p = nav.SamplePosition({along(rng), 0, along(rng)}, 2);
                if (p) points.push_back(*p);
            }
            at = points[0];
            GameObject* path = engine.New("Patrol");
            path->SetActive(false);
            for (size_t k = 0; k < points.size(); ++k) engine.New("Waypoint " + std::to_string(k), path)->transform().SetPosition(points[k]);
            auto* container = path->Add<PathManager>();
            path->SetActive(true);
            GameObject* holder = engine.New("Wave");
            holder->SetActive(false);
            GameObject* s = engine.Spawn(soldier, at, math::Identity(), holder);
            auto* ctl = s->Find<Enemy_Controller>();
            ctl->walkingPints = container;
            ctl->loopType = Enemy_Controller::LoopType::AI;
            ctl->onStart = true;
            ctl->moveToPath = true;
            ctl->EnemyPingPong = true;
            ctl->PausedTime = {0.5f, 2};
            holder->SetActive(true);
            soldiers.emplace_back(s);
        }
        engine.Run(120, kFrame);  // two seconds: every soldier under way
    }

    void Box(Vec3 at, Vec3 size, float yaw, bool walkable) {
        GameObject* o = engine.New("Box");
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->transform().SetEulerAngles({0, yaw, 0});
        o->Add<BoxCollider>()->size = size;
        auto* src = o->Add<NavMeshSource>();
        src->size = size;
        src->walkable = walkable;
        o->SetActive(true);
    }
};

// One frame of the whole game logic (behaviour, animation, navigation and
// physics) with that many soldiers; 0 is the empty level to read it against.
void BM_SoldierFrame(benchmark::State& state) {
    Yard yard(static_cast<int>(state.range(0)));
    auto& physics = yard.engine.Service<PhysicsWorld>();
    const uint64_t refreshedBefore = physics.GroupRefreshCount();
    for (auto _ : state) yard.engine.Step(kFrame);
    state.counters["soldiers"] = static_cast<double>(state.range(0));
    // What Bullet has to move each step: every soldier's bones ride in one object.
    state.counters["bullet_objects"] = static_cast<double>(physics.BulletObjectCount());
    state.counters["grouped_bodies"] = static_cast<double>(physics.GroupedBodyCount());
    // Soldiers whose parts were put in place per frame (something came near them).
    state.counters["parts_placed"] = static_cast<double>(physics.GroupRefreshCount() - refreshedBefore) /
                                     static_cast<double>(state.iterations());
}
// A fixed count of frames, so the level is built once per size.
BENCHMARK(BM_SoldierFrame)->Arg(0)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond)->Iterations(600);

// "Mission 2" level 7 (30 enemies, 24 of them soldiers) from tap to play to
// the end, with the automatic player; the counter is game time over real time.
// 0: a first launch, which builds the level's navigation mesh; 1: a later
// launch, which finds it in the cache folder (as the program does).
double PlayThirtySoldierLevel(const std::string& cacheFolder, bool& won) {
    InstallPreferences(PreferenceStore::OpenInMemory());
    double game = 0;
    {
        Engine engine(RealContent());
        if (!cacheFolder.empty()) engine.SetCacheFolder(cacheFolder);
        MissionRunSettings settings;
        settings.campaign = "Mission 2";
        settings.level = 7;
        MissionRunResult r = PlayMissionAutomatically(engine, settings, nullptr);
        game = r.seconds + settings.afterEndSeconds;
        won = won && r.completed;
    }
    InstallPreferences(nullptr);
    return game;
}

void BM_HeadlessThirtySoldierLevel(benchmark::State& state) {
    const bool cached = state.range(0) == 1;
    std::string folder;
    bool won = true;
    if (cached) {
        char pattern[] = "/tmp/sortie-bench-cache-XXXXXX";
        if (const char* made = mkdtemp(pattern)) folder = made;
        PlayThirtySoldierLevel(folder, won);  // the first launch fills the cache
    }
    double game = 0, real = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        game += PlayThirtySoldierLevel(folder, won);
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
    state.counters["x_real_time"] = real > 0 ? game / real : 0;
    state.counters["completed"] = won ? 1 : 0;
    state.SetLabel(cached ? "mesh from the cache" : "mesh built");
}
BENCHMARK(BM_HeadlessThirtySoldierLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A soldier's death: the ragdoll body made and posed, the soldier gone, and
// the first physics step of the falling body; beside it, one frame of a
// soldier that goes on living.
void BM_RagdollSwitch(benchmark::State& state) {
    const bool dies = state.range(0) == 1;
    Yard yard(0);
    std::string error;
    TemplateRef soldier = yard.engine.content().LoadTemplate("Enemies/Soldier", error);
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* s = yard.engine.Spawn(soldier, {1, 0, 1}, math::Identity());
        yard.engine.Step(kFrame);
        state.ResumeTiming();
        if (dies) s->Find<Enemy_Health>()->DestoryEnemyForTesting();
        yard.engine.Step(kFrame);
        state.PauseTiming();
        if (!dies) yard.engine.Destroy(s);
        for (auto* body : yard.engine.FindAllInScene<Ragdoll>()) yard.engine.Destroy(&body->gameObject());
        yard.engine.Step(kFrame);
        state.ResumeTiming();
    }
    state.SetLabel(dies ? "dies and falls" : "lives on");
}
BENCHMARK(BM_RagdollSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
