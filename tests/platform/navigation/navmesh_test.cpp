/*
 * Tests the navigation mesh through its public queries on small levels: finding ground, planning
 * paths, casting rays, and updating when sources or obstacles change. Levels are put together from
 * boxes, from triangle meshes or from a scene file. Some tests query straight after adding
 * sources, and the answer must already include them; others step a frame and then read the world's
 * build and tile counters to tell a partial update from a whole build. Expected distances follow
 * from the box sizes and an agent radius of 0.4 m.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/Levels.h"

using namespace sortie;
using namespace sortie::testing;

TEST(NavMeshSampling, FindsTheNearestGroundOnlyWithinTheSearchDistance) {
    Engine engine;
    AddFloor(engine, 10, 10);
    // The floor reaches to x = 5, so walkable ground ends near 4.6. From x = 6.5 that is 1.9 m
    // away, within 2.5; from x = 8 it is 3.4 m, beyond 2.
    struct Case {
        const char* what;
        Vec3 source;
        float maxDistance;
        bool found;
        Vec3 expected;
    } cases[] = {
        {"above the floor", {1, 0.5f, 2}, 1, true, {1, 0, 2}},
        {"beside the floor, in reach", {6.5f, 0, 0}, 2.5f, true, {4.6f, 0, 0}},
        {"beside the floor, out of reach", {8, 0, 0}, 2, false, {}},
        {"high above the floor", {0, 5, 0}, 2, false, {}},
        {"a negative distance", {0, 0, 0}, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Vec3> hit = NavMesh::SamplePosition(c.source, c.maxDistance);
        // Must be fatal: the lines below dereference the result, which is undefined for an empty
        // optional.
        ASSERT_EQ(hit.has_value(), c.found);
        if (!c.found) continue;
        // The walkable edge lies one agent radius in from the floor's edge.
        EXPECT_NEAR(hit->x, c.expected.x, 0.25f);
        EXPECT_NEAR(hit->y, c.expected.y, 0.2f);
        EXPECT_NEAR(hit->z, c.expected.z, 0.25f);
        // The limit holds for the full distance, height included, with no tolerance.
        EXPECT_LE(glm::length(*hit - c.source), c.maxDistance);
    }
}

TEST(NavMeshSampling, FindsNothingWithoutWalkableGeometry) {
    Engine engine;
    AddWall(engine, {0, 0, 0}, {4, 3, 4});  // blocks only: nothing to stand on
    // Asks right at the wall's top face, y = 3, where ground would be found if the block counted
    // as walkable.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 3, 0}, 5).has_value());
    EXPECT_EQ(engine.Service<NavigationWorld>().walkableTileCount(), 0);
    // Having nothing to walk on is a valid outcome and must not be logged as a failed build.
    EXPECT_FALSE(LogSink::Instance().Contains("Navigation mesh not built"));
}

TEST(NavMeshPaths, GoAroundAWallAndAreLongerThanTheStraightLine) {
    Engine engine;
    AddFloor(engine, 20, 20);
    // A wall across the middle with a gap at the +X end.
    AddWall(engine, {-2, 0, 0}, {16, 3, 0.5f});
    NavMeshPath path;
    // The wall spans x = -10 to 6, so the way leads through the gap from 6 to 10. Rounding its end
    // near x = 6.4 takes about 12.4 m on either side, some 25 m against 10 m straight.
    const Vec3 from{-5, 0, -5}, to{-5, 0, 5};
    ASSERT_TRUE(NavMesh::CalculatePath(from, to, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_GT(path.Length(), glm::length(to - from) + 10);
    // Half the wall's thickness plus the agent radius is 0.65, so 0.6 leaves 5 cm for the mesh's
    // rounding.
    for (Vec3 c : path.corners) EXPECT_FALSE(c.x < 6.0f && std::fabs(c.z) < 0.6f) << "corner inside the wall";
    // Walking straight into the wall stops at it.
    NavMeshHit hit = NavMesh::Raycast(from, to);
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.z, -0.25f - 0.4f, 0.25f);
    // At x = 8 the ray passes through the gap.
    EXPECT_FALSE(NavMesh::Raycast({8, 0, -5}, {8, 0, 5}).hit);
}

TEST(NavMeshPaths, ToACutOffPlaceArePartialAndEndAtTheNearestReachablePoint) {
    Engine engine;
    AddFloor(engine, 10, 10);
    AddFloor(engine, 10, 10, 20, 0);  // an island 10 m across open air
    NavMeshPath path;
    // A partial path still counts as success, so callers must look at the status to learn whether
    // the goal is reached.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(path.corners.back().x, 4.6f, 0.3f);
    // A point far inside a solid block is off the mesh: the path only gets next to it.
    AddWall(engine, {0, 0, 3}, {3, 3, 3});
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -3}, {0, 1, 3}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    // Nowhere near any ground: no path at all.
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {0, 0, 60}, path));
    // The path object still holds corners from the call before, so failing has to clear them as
    // well as set the status.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST(NavMeshBuild, RebuildsOnlyTheTilesUnderSourcesAddedOrRemovedAtRunTime) {
    Engine engine;
    AddFloor(engine, 40, 40);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-10, 0, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    engine.Step(kFrame);
    // Taken after the first frame, so the initial build is not counted against the changes below.
    const int builds = world.buildCount();
    // A barricade across the agent's way, spawned into the running level
    // together with a crate: one update at the next frame, a few tiles.
    GameObject* barricade = AddWall(engine, {0, 0, 0}, {0.5f, 2, 20});
    AddWall(engine, {10, 0, 20}, {2, 2, 2});
    EXPECT_TRUE(world.rebuildPending());
    engine.Step(kFrame);
    EXPECT_FALSE(world.rebuildPending());
    EXPECT_EQ(world.buildCount(), builds);
    EXPECT_GT(world.tilesRebuilt(), 0);
    EXPECT_LT(world.tilesRebuilt(), 12);  // of 64
    // The crate is 2 m high and blocks, so neither its top nor the floor beneath is within half a
    // metre.
    EXPECT_FALSE(NavMesh::SamplePosition({10, 2, 20}, 0.5f).has_value());
    EXPECT_GT(agent->remainingDistance(), 25) << "the walking agent plans around the barricade";
    // Taken away again: the way is straight once more.
    engine.Destroy(barricade);
    engine.Run(2, kFrame);  // gone at the end of the first frame, the tiles follow in the next
    EXPECT_LT(agent->remainingDistance(), 20.5f);
    EXPECT_EQ(world.buildCount(), builds);
    // Ground beyond the level built so far needs a whole build.
    AddFloor(engine, 10, 10, 75, 0);
    engine.Step(kFrame);
    EXPECT_EQ(world.buildCount(), builds + 1);
    EXPECT_TRUE(NavMesh::SamplePosition({75, 0, 0}, 1).has_value());
    // The agent must keep a path even though the whole mesh under it was replaced.
    EXPECT_TRUE(agent->hasPath());
    // Nothing changed: no more work.
    const int tiles = world.tilesRebuilt();
    engine.Run(5, kFrame);
    EXPECT_EQ(world.buildCount(), builds + 1);
    EXPECT_EQ(world.tilesRebuilt(), tiles);
}

TEST(NavMeshBuild, LeavesOutAMalformedMeshSourceAndKeepsTheRest) {
    Engine engine;
    // Drops earlier entries, so the message looked for at the end must come from this level.
    LogSink::Instance().Clear();
    AddFloor(engine, 10, 10);
    GameObject* ramp = engine.New("BrokenRamp");
    auto* s = ramp->Add<NavMeshSource>();
    s->shape = NavMeshSourceShape::Mesh;
    s->vertices = {{20, 0, 0}, {30, 0, 0}, {20, 0, 10}};
    // The third index points past the three vertices. The other two are valid, but the source is
    // left out as a whole.
    s->indices = {0, 1, 7};
    // A good triangle mesh, wound either way, is walkable.
    GameObject* plate = engine.New("Plate");
    auto* p = plate->Add<NavMeshSource>();
    p->shape = NavMeshSourceShape::Mesh;
    p->vertices = {{0, 0, 20}, {10, 0, 20}, {10, 0, 30}, {0, 0, 30}};
    // The two triangles share the diagonal from vertex 0 to vertex 2 and wind in opposite
    // directions.
    p->indices = {0, 1, 2, 0, 3, 2};
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 1).has_value());
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 25}, 1).has_value());
    // This point would lie on the ramp's triangle if the third vertex had been used.
    EXPECT_FALSE(NavMesh::SamplePosition({22, 0, 2}, 1).has_value());
    EXPECT_TRUE(LogSink::Instance().Contains(
        "Navigation source on \"BrokenRamp\" left out: mesh index 7 is outside its 3 vertices"));
}

TEST(NavMeshBuild, IsMadeWhenASceneFinishesLoading) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(SORTIE_BINARY_DIR) / "navigation_test_content";
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes" / "Yard.json") << R"({"objects": [
        {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "NavMeshSource", "size": [12, 1, 12]}]},
        {"id": "crate", "name": "Crate", "position": [0, 1, 0],
         "components": [{"type": "NavMeshSource", "size": [2, 2, 2], "walkable": false}]},
        {"id": "soldier", "name": "Soldier", "position": [-4, 0, 0],
         "components": [{"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.5}]}]})";
    Engine engine(EngineConfig{.contentRoot = root.string()});
    // Fetched before the load so that the world is in place when the scene finishes; the result is
    // not needed yet.
    engine.Service<NavigationWorld>();
    ASSERT_TRUE(engine.LoadSceneNow("Yard"));
    NavigationWorld& world = engine.Service<NavigationWorld>();
    // No frame has been stepped since the load, so the mesh must have been made as part of
    // loading.
    EXPECT_FALSE(world.rebuildPending());
    EXPECT_GT(world.walkableTileCount(), 0);
    EXPECT_FALSE(NavMesh::SamplePosition({0, 2, 0}, 0.5f).has_value()) << "the crate's top is not walkable";
    auto* agent = engine.FindInScene<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    // Shows that values from the scene file reach the component.
    EXPECT_FLOAT_EQ(agent->speed, 2);
    EXPECT_TRUE(agent->SetDestination({4, 0, 0}));
    // Straight across is 8 m. The crate widened by the radius reaches 1.4 m from its centre, which
    // makes the way round about 8.7 m.
    EXPECT_GT(agent->remainingDistance(), 8.2f);  // around the crate
}

TEST(NavMeshObstacles, CarveAHoleThatPathsGoAroundUntilTheyGoAway) {
    Engine engine;
    AddFloor(engine, 20, 20);
    NavigationWorld& world = engine.Service<NavigationWorld>();
    GameObject* wreck = engine.New("Wreck");
    wreck->transform().SetPosition({0, 1, 0});
    auto* obstacle = wreck->Add<NavMeshObstacle>();
    obstacle->size = {2, 2, 8};
    // The obstacle is taken in when a frame is stepped, so each change below is followed by a step
    // before the next query.
    engine.Step(kFrame);
    const int builds = world.buildCount();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    // The wreck blocks z = -4 to 4 across a straight way of 10 m, and the detour round its end is
    // about 14 m.
    EXPECT_GT(path.Length(), 11);
    // Moved aside: only the tiles under it are rebuilt.
    wreck->transform().SetPosition({0, 1, 8});
    engine.Step(kFrame);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_NEAR(path.Length(), 10, 0.05f);
    EXPECT_EQ(world.buildCount(), builds);
    EXPECT_GT(world.tilesRebuilt(), 0);
    // Put back first, so that the hole is there again for the switching off below to remove.
    wreck->transform().SetPosition({0, 1, 0});
    engine.Step(kFrame);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_GT(path.Length(), 11);
    // Switching the component off must close the hole just as moving it did, while the object
    // itself stays in the level.
    obstacle->SetEnabled(false);
    engine.Step(kFrame);
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_NEAR(path.Length(), 10, 0.05f);
}
