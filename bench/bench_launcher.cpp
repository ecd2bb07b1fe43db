// The rocket launcher system under load: one frame with 50 missiles in
// flight and the particles of 20 explosions, and the particle update of
// 10,000 particles alone, each beside a baseline in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/HitEffects.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

using namespace sortie;

namespace {

EngineConfig Content() {
    EngineConfig c;
    c.contentRoot = SORTIE_CONTENT_DIR;
    return c;
}

TemplateRef Load(Engine& engine, const std::string& path) {
    std::string error;
    return engine.content().LoadTemplate(path, error);
}

// Particles that live for the whole measurement, sent out once.
ParticleEffect* Cloud(Engine& engine, int count) {
    GameObject* o = engine.New("Cloud");
    auto* e = o->Add<ParticleEffect>();
    e->rate = 0;
    e->lifeTime = Vec2(1e6f, 1e6f);
    e->gravity = 0.5f;
    e->drag = 0.2f;
    e->maxParticles = count;
    e->loop = true;
    e->Emit(count);
    return e;
}

}  // namespace

// 10,000 particles: moving, ageing and colouring them for one 60 Hz frame.
static void BM_Particles10000(benchmark::State& state) {
    LogSink::Instance().SetEchoToStderr(false);
    Engine engine;
    ParticleEffect* cloud = Cloud(engine, 10000);
    for (auto _ : state) {
        cloud->Simulate(1.0f / 60);
        benchmark::DoNotOptimize(cloud->particles().data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Particles10000)->Unit(benchmark::kMicrosecond);

// A frame of a heavy firefight's hit effects: sixty rounds a second landing on
// a concrete wall, a metal container and soldiers, every fifth with a tracer,
// all emitters at their caps; beside the empty frame below.
static void BM_HitEffectsOfAFirefight(benchmark::State& state) {
    LogSink::Instance().SetEchoToStderr(false);
    Engine engine(Content());
    engine.Spawn(Load(engine, "Effects/HitEffects"));
    GameObject* things[3] = {engine.New("Wall"), engine.New("Container"), engine.New("Soldier")};
    things[0]->Add<Renderer>()->material = SurfaceMaterial::Concrete;
    things[1]->Add<Renderer>()->material = SurfaceMaterial::Metal;
    things[2]->tag = "Flesh";
    int shot = 0;
    auto frame = [&] {  // one round a frame
        const Vec3 at(static_cast<float>(shot % 7) - 3, 1 + 0.1f * static_cast<float>(shot % 5), 20);
        ShowShotImpact({things[shot % 3], at, Vec3(0, 0, -1), Vec3(0, 0, 1), false});
        if (shot % 5 == 0) ShowShotTracer(Vec3(0, 1.6f, 0), at);
        ++shot;
        engine.Step(1.0 / 60);
    };
    for (int i = 0; i < 600; ++i) frame();  // ten seconds in: every cap reached
    for (auto _ : state) frame();
}
BENCHMARK(BM_HitEffectsOfAFirefight)->Unit(benchmark::kMicrosecond);

// The baseline: a frame of the same engine with nothing in it.
static void BM_EmptyFrame(benchmark::State& state) {
    LogSink::Instance().SetEchoToStderr(false);
    Engine engine(Content());
    for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// A frame of a fight: 50 rockets flying across open ground (sent again as
// they go off) and 20 explosions' fire, smoke and sparks.
static void BM_FiftyMissilesTwentyExplosions(benchmark::State& state) {
    LogSink::Instance().SetEchoToStderr(false);
    Engine engine(Content());
    GameObject* floor = engine.New("Floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->Add<BoxCollider>()->size = Vec3(400, 1, 400);
    const TemplateRef rocket = Load(engine, "Launcher/PlayerRocket");
    const TemplateRef blast = Load(engine, "Launcher/Explosion");
    std::vector<Ref<GameObject>> rockets(50), blasts(20);
    int made = 0;
    auto keepUp = [&] {
        for (size_t i = 0; i < rockets.size(); ++i)
            if (!rockets[i] || rockets[i]->IsDestroyRequested()) {
                const float x = static_cast<float>(i % 10) * 4 - 20, y = 2 + static_cast<float>(i / 10);
                rockets[i] = engine.Spawn(rocket, Vec3(x, y, -60), math::Identity());
                ++made;
            }
        for (size_t i = 0; i < blasts.size(); ++i)
            if (!blasts[i] || blasts[i]->IsDestroyRequested()) {
                const float x = static_cast<float>(i % 5) * 12 - 24, z = static_cast<float>(i / 5) * 12 + 30;
                blasts[i] = engine.Spawn(blast, Vec3(x, 0.5f, z), math::Identity());
            }
    };
    keepUp();
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);  // into full flight
    for (auto _ : state) {
        keepUp();
        engine.Step(1.0 / 60);
    }
    state.counters["rockets made"] = made;
}
BENCHMARK(BM_FiftyMissilesTwentyExplosions)->Unit(benchmark::kMicrosecond);
