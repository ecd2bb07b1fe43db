// What the object pool saves: handing out and taking back a copy, against
// instantiating the template and destroying the copy each time.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/kits/pool/ObjectPool.h"

namespace {

using namespace sortie;

// Builds the template in memory, so neither benchmark needs a content folder. Its root has two
// children, so a copy is a small hierarchy and not a lone object.
TemplateRef BulletTemplate() {
    auto data = std::make_shared<TemplateData>();
    data->path = "Bullet";
    data->displayPath = "bench/Bullet";
    data->document = Json::parse(R"({"objects": [{"name": "Bullet", "children": [{"name": "Mesh"}, {"name": "Trail"}]}]})");
    return TemplateRef(data);
}

void BM_PoolTakeAndReturn(benchmark::State& state) {
    Engine engine;
    auto* pool = engine.New("Pool")->Add<ObjectPool>();
    pool->Register("Bullet", BulletTemplate(), 1);
    int n = 0;
    for (auto _ : state) {
        // Each copy goes back before the next is taken, so at most one is ever out.
        GameObject* b = pool->Take("Bullet", Vec3(1, 2, 3), math::Identity());
        pool->Return(b);
        // The step is timed too: n reaches 64, 128 and so on, spreading one frame over 64
        // iterations.
        if (++n % 64 == 0) engine.Step(0.016);
    }
}
BENCHMARK(BM_PoolTakeAndReturn);

void BM_SpawnAndDestroy(benchmark::State& state) {
    Engine engine;
    // Parsed once before the loop, so the timing leaves out the JSON.
    TemplateRef tmpl = BulletTemplate();
    int n = 0;
    for (auto _ : state) {
        GameObject* b = engine.Spawn(tmpl, Vec3(1, 2, 3), math::Identity());
        engine.Destroy(b);
        // Keep this interval equal to the pool benchmark's, or the two timings stop being
        // comparable.
        if (++n % 64 == 0) engine.Step(0.016);
    }
}
BENCHMARK(BM_SpawnAndDestroy);

}  // namespace
