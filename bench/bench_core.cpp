// Core engine costs, each beside the bare baseline it is judged against.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Singleton.h"

using namespace sortie;

namespace {

// Counts calls to the system allocator, to show routine waits allocate nothing.
size_t g_allocations = 0;

class Spinner : public Component {
    SORTIE_TYPE(Spinner)
public:
    float angle = 0;
    float speed = 1;
    void OnFrame() override { angle += speed * 0.016f; }
};

// A soldier-like object: a few parts, and the one an aiming lookup wants
// (a kind of a kind of health) last, where a damage or aim lookup finds it.
class Part : public Component {
    SORTIE_TYPE(Part)
};
class Health : public Component {
    SORTIE_TYPE(Health)
};
class CharacterHealth : public Health {
    SORTIE_TYPE(CharacterHealth)
};
class SoldierHealth : public CharacterHealth {
    SORTIE_TYPE(SoldierHealth)
};

}  // namespace

SORTIE_REGISTER(Spinner) { t.field("speed", &Spinner::speed); }
SORTIE_REGISTER(Part) {}
SORTIE_REGISTER(Health) {}
SORTIE_REGISTER(CharacterHealth) { t.base<Health>(); }
SORTIE_REGISTER(SoldierHealth) { t.base<CharacterHealth>(); }

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_FrameDispatch10kComponents(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10000; ++i) engine.New("Spinner")->Add<Spinner>();
    engine.Step(0.016);
    for (auto _ : state) engine.Step(0.016);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameDispatch10kComponents);

// The baseline: a hand-written loop calling the same components directly.
static void BM_HandLoop10kComponents(benchmark::State& state) {
    Engine engine;
    std::vector<Component*> objects;
    for (int i = 0; i < 10000; ++i) objects.push_back(engine.New("Spinner")->Add<Spinner>());
    for (auto _ : state) {
        for (Component* c : objects) c->OnFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HandLoop10kComponents);

namespace {
Routine WaitForever(int& resumes) {
    for (;;) {
        co_await NextFrame();
        ++resumes;
    }
}
Routine Short() { co_await NextFrame(); }
}  // namespace

static void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    auto* owner = engine.New("Owner")->Add<Spinner>();
    int resumes = 0;
    for (int i = 0; i < 1000; ++i) owner->StartRoutine(WaitForever(resumes));
    engine.Step(0.016);
    size_t before = g_allocations;
    for (auto _ : state) engine.routines().ResumeFramePass(), ++engine.clock().frameCount;
    state.counters["allocations_per_resume"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations() * 1000);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RoutineResume);

static void BM_RoutineStartAndStop(benchmark::State& state) {
    Engine engine;
    auto* owner = engine.New("Owner")->Add<Spinner>();
    owner->StopRoutine(owner->StartRoutine(Short()));  // warm the frame pool
    size_t before = g_allocations;
    for (auto _ : state) owner->StopRoutine(owner->StartRoutine(Short()));
    state.counters["allocations_per_start"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutineStartAndStop);

static void BM_SpawnTemplateOf1000Objects(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "sortie-bench-XXXXXX").string();
    dir = mkdtemp(dir.data());
    std::filesystem::create_directories(dir + "/resources");
    {
        std::ofstream f(dir + "/resources/Crowd.json");
        f << R"({"objects": [{"name": "Crowd", "children": [)";
        for (int i = 0; i < 999; ++i)
            f << (i ? "," : "") << R"({"name": "Member", "position": [)" << i << R"(, 0, 0], "components": [{"type": "Spinner", "speed": 2}]})";
        f << "]}]}";
    }
    EngineConfig cfg;
    cfg.contentRoot = dir;
    Engine engine(cfg);
    std::string error;
    TemplateRef t = engine.content().LoadTemplate("Crowd", error);
    for (auto _ : state) {
        GameObject* root = engine.Spawn(t, Vec3(0), math::Identity());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        engine.Destroy(root);
        engine.Step(0.016);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SpawnTemplateOf1000Objects)->Unit(benchmark::kMillisecond);

namespace {
GameObject* SoldierLikeObject(Engine& engine) {
    GameObject* o = engine.New("soldier");
    for (int i = 0; i < 7; ++i) o->Add<Part>();
    o->Add<SoldierHealth>();
    return o;
}
}  // namespace

// The lookup the kits' aiming and damage code make every frame.
static void BM_FindByTypeChain(benchmark::State& state) {
    Engine engine;
    GameObject* o = SoldierLikeObject(engine);
    for (auto _ : state) benchmark::DoNotOptimize(o->Find<Health>());
}
BENCHMARK(BM_FindByTypeChain);

// Baseline: the same lookup by run-time cast, as it was done before.
static void BM_FindByRuntimeCast(benchmark::State& state) {
    Engine engine;
    GameObject* o = SoldierLikeObject(engine);
    for (auto _ : state) {
        Health* found = nullptr;
        for (const auto& c : o->Components())
            if (auto* h = dynamic_cast<Health*>(c.get()); h && !c->IsDestroyRequested()) {
                found = h;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindByRuntimeCast);

// A per-frame system visiting the 30 enabled healths among 300 objects...
static void BM_VisitLiveList(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 300; ++i) (i % 10 == 0 ? SoldierLikeObject(engine) : engine.New("prop"))->Add<Part>();
    for (auto _ : state)
        for (Health* h : engine.Live<Health>()) benchmark::DoNotOptimize(h);
}
BENCHMARK(BM_VisitLiveList);

// ...beside the scene scan it replaces.
static void BM_VisitByScanningTheScene(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 300; ++i) (i % 10 == 0 ? SoldierLikeObject(engine) : engine.New("prop"))->Add<Part>();
    for (auto _ : state)
        for (Health* h : engine.FindAllInScene<Health>()) benchmark::DoNotOptimize(h);
}
BENCHMARK(BM_VisitByScanningTheScene);

namespace {
// A scene singleton that also answers for an interface, at the end of a
// 300-object scene (where a mission's HUD sits in its file).
class Reachable {
public:
    virtual ~Reachable() = default;
};
class Hub : public Component, public Reachable, public SceneSingleton<Hub, Reachable> {
    SORTIE_TYPE(Hub)
};
class Absent : public Component, public SceneSingleton<Absent> {
    SORTIE_TYPE(Absent)
};
void FillScene(Engine& engine) {
    for (int i = 0; i < 300; ++i) (i % 10 == 0 ? SoldierLikeObject(engine) : engine.New("prop"))->Add<Part>();
    engine.New("hub")->Add<Hub>();
}
}  // namespace
SORTIE_REGISTER(Hub) {}
SORTIE_REGISTER(Absent) {}

static void BM_InstanceLookup(benchmark::State& state) {
    Engine engine;
    FillScene(engine);
    for (auto _ : state) benchmark::DoNotOptimize(Hub::Instance());
}
BENCHMARK(BM_InstanceLookup);

// Baseline: an interface found by run-time casts over the scene, as the
// mission's optional peers were found before.
static void BM_InterfaceByScanningTheScene(benchmark::State& state) {
    Engine engine;
    FillScene(engine);
    for (auto _ : state) {
        Reachable* found = nullptr;
        engine.ForEachObject(
            [&](GameObject* o) {
                for (const auto& c : o->Components())
                    if (!found && c->enabled())
                        if (auto* r = dynamic_cast<Reachable*>(c.get())) found = r;
            },
            true);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_InterfaceByScanningTheScene);

// A manager that is not there (sound in a test scene, the tutorial on a
// fighting level): the answer is null at once...
static void BM_InstanceLookupAbsent(benchmark::State& state) {
    Engine engine;
    FillScene(engine);
    for (auto _ : state) benchmark::DoNotOptimize(Absent::Instance());
}
BENCHMARK(BM_InstanceLookupAbsent);

// ...where the scene search that stood behind every Instance() walked it all.
static void BM_AbsentByScanningTheScene(benchmark::State& state) {
    Engine engine;
    FillScene(engine);
    for (auto _ : state) benchmark::DoNotOptimize(engine.FindAllInScene<Absent>(true));
}
BENCHMARK(BM_AbsentByScanningTheScene);

struct SomeService : EngineService {};
static void BM_ServiceLookup(benchmark::State& state) {
    Engine engine;
    engine.Service<SomeService>();
    for (auto _ : state) benchmark::DoNotOptimize(&engine.Service<SomeService>());
}
BENCHMARK(BM_ServiceLookup);

// Baseline: the service table as a hash of the type, as it was looked up before.
static void BM_ServiceLookupByTypeHash(benchmark::State& state) {
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services;
    services[typeid(SomeService)] = std::make_unique<SomeService>();
    for (auto _ : state) benchmark::DoNotOptimize(services.find(typeid(SomeService))->second.get());
}
BENCHMARK(BM_ServiceLookupByTypeHash);

namespace {
// A weapon's muzzle four levels down a soldier, asked for its world place
// many times a frame (aim, muzzle flash, sound) while the soldier stands.
Transform& Muzzle(Engine& engine) {
    GameObject* o = engine.New("soldier");
    o->transform().SetPosition({10, 0, 5});
    for (const char* part : {"hips", "chest", "arm", "rifle", "muzzle"}) {
        o = engine.New(part, o);
        o->transform().SetLocalPosition({0.1f, 0.4f, 0.2f});
        o->transform().SetLocalEulerAngles({0, 15, 5});
    }
    return o->transform();
}
}  // namespace

static void BM_WorldPlacement_Cached(benchmark::State& state) {
    Engine engine;
    Transform& muzzle = Muzzle(engine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(muzzle.position());
        benchmark::DoNotOptimize(muzzle.rotation());
    }
}
BENCHMARK(BM_WorldPlacement_Cached);

// Baseline: the parent chain multiplied out on every ask, as before.
static void BM_WorldPlacement_Rebuilt(benchmark::State& state) {
    Engine engine;
    Transform& muzzle = Muzzle(engine);
    for (auto _ : state) {
        Mat4 m = muzzle.parent()->LocalMatrix();
        for (const Transform* p = muzzle.parent()->parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
        benchmark::DoNotOptimize(Vec3(m * Vec4(muzzle.localPosition(), 1)));
        Quat q = muzzle.localRotation();
        for (const Transform* p = muzzle.parent(); p; p = p->parent()) q = p->localRotation() * q;
        benchmark::DoNotOptimize(glm::normalize(q));
    }
}
BENCHMARK(BM_WorldPlacement_Rebuilt);
