// Navigation: building the mesh for a level of a few hundred boxes, and one
// frame of 100 soldiers walking, through the engine's agents and through a
// bare Detour crowd on the same mesh.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"

using namespace sortie;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Box {
    Vec3 center, size;
    float yaw;
    bool walkable;
};

// A square yard `extent` metres across strewn with `count` walls, crates
// and platforms, the same every run.
std::vector<Box> Yard(float extent, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(-extent * 0.45f, extent * 0.45f), unit(0, 1);
    std::vector<Box> boxes{{{0, -0.5f, 0}, {extent, 1, extent}, 0, true}};
    for (int i = 0; i < count; ++i) {
        const float kind = unit(rng);
        Box b;
        b.center = {along(rng), 0, along(rng)};
        b.yaw = unit(rng) * 180;
        if (kind < 0.5f) {  // a wall
            b.size = {4 + unit(rng) * 10, 3, 0.4f};
            b.walkable = false;
        } else if (kind < 0.85f) {  // a crate
            b.size = Vec3(1 + unit(rng) * 2);
            b.walkable = false;
        } else {  // a low platform to climb onto
            b.size = {3 + unit(rng) * 5, 0.3f, 3 + unit(rng) * 5};
            b.walkable = true;
        }
        b.center.y = b.size.y * 0.5f;
        boxes.push_back(b);
    }
    return boxes;
}

nav::Geometry GeometryOf(const std::vector<Box>& boxes) {
    nav::Geometry g;
    for (const Box& b : boxes) {
        const Mat4 m = glm::translate(Mat4(1), b.center) * glm::mat4_cast(math::Euler({0, b.yaw, 0}));
        g.AddBox(m, Vec3(0), b.size, b.walkable);
    }
    return g;
}

void AddYard(Engine& engine, const std::vector<Box>& boxes) {
    for (const Box& b : boxes) {
        GameObject* o = engine.New("Box");
        o->transform().SetPosition(b.center);
        o->transform().SetEulerAngles({0, b.yaw, 0});
        auto* s = o->Add<NavMeshSource>();
        s->size = b.size;
        s->walkable = b.walkable;
    }
}

// Pairs of reachable points on the yard, for agents to walk between.
std::vector<std::pair<Vec3, Vec3>> Routes(NavigationWorld& world, float extent, int count) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> along(-extent * 0.4f, extent * 0.4f);
    std::vector<std::pair<Vec3, Vec3>> routes;
    while (static_cast<int>(routes.size()) < count) {
        auto a = world.SamplePosition({along(rng), 0, along(rng)}, 0.5f);
        auto b = world.SamplePosition({along(rng), 0, along(rng)}, 0.5f);
        NavMeshPath path;
        if (a && b && world.CalculatePath(*a, *b, path) && path.status == NavMeshPathStatus::PathComplete)
            routes.emplace_back(*a, *b);
    }
    return routes;
}

}  // namespace

// The full tiled build of a 300 m level with 200 boxes.
static void BM_NavMeshBuild_200Boxes(benchmark::State& state) {
    const nav::Geometry geometry = GeometryOf(Yard(300, 200));
    nav::TiledMeshBuilder builder;
    for (auto _ : state) {
        std::string error;
        if (!builder.Build(geometry, NavMeshBuildSettings{}, {}, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(builder.mesh());
    }
    state.counters["tiles"] = builder.builtTileCount();
}
BENCHMARK(BM_NavMeshBuild_200Boxes)->Unit(benchmark::kMillisecond);

// The same through the service, gathering 200 NavMeshSource components.
static void BM_NavigationWorldRebuild_200Boxes(benchmark::State& state) {
    Engine engine;
    AddYard(engine, Yard(300, 200));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    for (auto _ : state) world.Rebuild();
}
BENCHMARK(BM_NavigationWorldRebuild_200Boxes)->Unit(benchmark::kMillisecond);

// Ten crates of a level piece appearing in (then leaving) a running 300 m
// level: only the tiles under them are rebuilt.
static void BM_NavigationWorldPieceAdded_10Boxes(benchmark::State& state) {
    Engine engine;
    AddYard(engine, Yard(300, 200));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    world.Rebuild();
    std::vector<NavMeshSource*> piece;
    for (int i = 0; i < 10; ++i) {
        GameObject* o = engine.New("Crate");
        o->transform().SetPosition({40.0f + 3 * i, 1, 60});
        auto* s = o->Add<NavMeshSource>();
        s->size = Vec3(2);
        s->walkable = false;
        piece.push_back(s);
    }
    bool on = true;
    for (auto _ : state) {
        on = !on;
        for (NavMeshSource* s : piece) s->SetEnabled(on);
        world.EnsureBuilt();
    }
    state.counters["builds"] = world.buildCount();
    state.counters["tiles/update"] = static_cast<double>(world.tilesRebuilt()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_NavigationWorldPieceAdded_10Boxes)->Unit(benchmark::kMillisecond);

// Re-carving the tiles under one obstacle that moved.
static void BM_NavMeshRebuildTilesUnderObstacle(benchmark::State& state) {
    nav::TiledMeshBuilder builder;
    builder.Build(GeometryOf(Yard(300, 200)), NavMeshBuildSettings{}, {}, nullptr);
    const std::vector<nav::CarveVolume> carves{nav::CarveVolume::Box(Mat4(1), Vec3(3, 1, 3), Vec3(3, 2, 3))};
    int tiles = 0;
    for (auto _ : state) tiles = builder.RebuildTiles(carves[0].boundsMin, carves[0].boundsMax, carves);
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_NavMeshRebuildTilesUnderObstacle)->Unit(benchmark::kMillisecond);

// One 60 Hz frame of 100 soldiers walking to and fro across a 100 m yard,
// each reading its remaining distance every frame as the patrol code does.
static void BM_NavigationFrame_100Agents(benchmark::State& state) {
    Engine engine;
    AddYard(engine, Yard(100, 60));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    world.Rebuild();
    const auto routes = Routes(world, 100, 100);
    std::vector<NavMeshAgent*> agents;
    std::vector<bool> outbound(routes.size(), true);
    for (const auto& [from, to] : routes) {
        GameObject* o = engine.New("Soldier");
        o->transform().SetPosition(from);
        auto* agent = o->Add<NavMeshAgent>();
        agent->speed = 4;
        agent->SetDestination(to);
        agents.push_back(agent);
    }
    engine.Run(60, kFrame);  // everyone under way
    for (auto _ : state) {
        engine.Step(kFrame);
        for (size_t i = 0; i < agents.size(); ++i) {
            if (agents[i]->remainingDistance() > agents[i]->stoppingDistance) continue;
            outbound[i] = !outbound[i];
            agents[i]->SetDestination(outbound[i] ? routes[i].second : routes[i].first);
        }
    }
    state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(BM_NavigationFrame_100Agents)->Unit(benchmark::kMicrosecond);

// The bare Detour crowd on the same mesh and routes: its own steering and
// path following, the same velocity planning, no transforms.
static void BM_BareDetourCrowd_100Agents(benchmark::State& state) {
    Engine engine;
    AddYard(engine, Yard(100, 60));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    world.Rebuild();
    const auto routes = Routes(world, 100, 100);
    dtNavMesh* mesh = world.detourMesh();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(128, 1.0f, mesh);
    crowd->getEditableFilter(0)->setIncludeFlags(nav::kWalkFlag);
    dtObstacleAvoidanceParams avoid = *world.crowd()->getObstacleAvoidanceParams(0);
    crowd->setObstacleAvoidanceParams(0, &avoid);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const float ext[3] = {1, 2, 1};
    auto target = [&](int idx, Vec3 p) {
        float pos[3] = {p.x, p.y, p.z}, nearest[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(pos, ext, crowd->getFilter(0), &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    };
    std::vector<bool> outbound(routes.size(), true);
    for (size_t i = 0; i < routes.size(); ++i) {
        dtCrowdAgentParams p{};
        p.radius = 0.4f;
        p.height = 1.8f;
        p.maxAcceleration = 8;
        p.maxSpeed = 4;
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE;
        const Vec3 from = routes[i].first;
        const float pos[3] = {from.x, from.y, from.z};
        const int idx = crowd->addAgent(pos, &p);
        target(idx, routes[i].second);
    }
    for (int i = 0; i < 60; ++i) crowd->update(static_cast<float>(kFrame), nullptr);
    for (auto _ : state) {
        crowd->update(static_cast<float>(kFrame), nullptr);
        for (int i = 0; i < static_cast<int>(routes.size()); ++i) {
            const dtCrowdAgent* ag = crowd->getAgent(i);
            const Vec3 goal = outbound[static_cast<size_t>(i)] ? routes[static_cast<size_t>(i)].second
                                                                : routes[static_cast<size_t>(i)].first;
            if (glm::length(Vec3(ag->npos[0], ag->npos[1], ag->npos[2]) - goal) > 0.5f) continue;
            outbound[static_cast<size_t>(i)] = !outbound[static_cast<size_t>(i)];
            target(i, outbound[static_cast<size_t>(i)] ? routes[static_cast<size_t>(i)].second
                                                        : routes[static_cast<size_t>(i)].first);
        }
    }
    dtFreeCrowd(crowd);
    state.counters["agents"] = static_cast<double>(routes.size());
}
BENCHMARK(BM_BareDetourCrowd_100Agents)->Unit(benchmark::kMicrosecond);

// A level's mesh at scene load: a 200 m floor with 150 pieces (16 x 16
// tiles of ground), built on one thread (the baseline, as every build was
// made before), on several, and taken from the cache an unchanged level has.
static void BM_LevelMesh200m_Build(benchmark::State& state) {
    const nav::Geometry geometry = GeometryOf(Yard(200, 150));
    nav::TiledMeshBuilder builder;
    builder.SetBuildThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        if (!builder.Build(geometry, NavMeshBuildSettings{}, {}, &error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(builder.mesh());
    }
    state.counters["tiles"] = builder.builtTileCount();
}
BENCHMARK(BM_LevelMesh200m_Build)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The next launch: a fresh session whose cache folder holds the level's tiles.
static void BM_LevelMesh200m_FromDiskCache(benchmark::State& state) {
    const nav::Geometry geometry = GeometryOf(Yard(200, 150));
    const std::string folder = std::filesystem::temp_directory_path() / ("sortie-bench-navcache-" + std::to_string(::getpid()));
    {
        nav::MeshCache cache(folder);
        nav::TiledMeshBuilder builder;
        builder.SetCache(&cache);
        builder.Build(geometry, NavMeshBuildSettings{}, {}, nullptr);
    }
    for (auto _ : state) {
        nav::MeshCache cache(folder);
        nav::TiledMeshBuilder builder;
        builder.SetCache(&cache);
        builder.Build(geometry, NavMeshBuildSettings{}, {}, nullptr);
        if (!builder.lastBuildFromCache()) state.SkipWithError("the cache was not used");
        benchmark::DoNotOptimize(builder.mesh());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LevelMesh200m_FromDiskCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// A restart within the session: the tiles are still in memory.
static void BM_LevelMesh200m_FromSessionCache(benchmark::State& state) {
    const nav::Geometry geometry = GeometryOf(Yard(200, 150));
    nav::MeshCache cache;
    nav::TiledMeshBuilder builder;
    builder.SetCache(&cache);
    builder.Build(geometry, NavMeshBuildSettings{}, {}, nullptr);
    for (auto _ : state) {
        builder.Build(geometry, NavMeshBuildSettings{}, {}, nullptr);
        if (!builder.lastBuildFromCache()) state.SkipWithError("the cache was not used");
        benchmark::DoNotOptimize(builder.mesh());
    }
}
BENCHMARK(BM_LevelMesh200m_FromSessionCache)->Unit(benchmark::kMillisecond)->UseRealTime();
