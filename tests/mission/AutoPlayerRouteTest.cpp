// The automatic player's way about a level and its judgement of a shot.
#include <gtest/gtest.h>

#include "mission/AutoPlayerRoute.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/physics/Collider.h"

using namespace sortie;

namespace {

constexpr double kFrame = 1.0 / 60.0;

GameObject* AddBlock(Engine& engine, const char* name, Vec3 centre, Vec3 size, bool walkable) {
    GameObject* o = engine.New(name);
    o->transform().SetPosition(centre);
    auto* source = o->Add<NavMeshSource>();
    source->size = size;
    source->walkable = walkable;
    o->Add<BoxCollider>()->size = size;
    return o;
}

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A 24 m square floor with a wall across its middle, open only at the +X end.
void FloorWithWall(Engine& engine) {
    AddBlock(engine, "Floor", {0, -0.5f, 0}, {24, 1, 24}, true);
    AddBlock(engine, "Wall", {-2, 1.5f, 0}, {18, 3, 0.5f}, false);
    engine.Step(kFrame);
}

// Follows the route from `from` by jumping to each step it gives; returns
// the places stood on, stopping at the goal or after `most` steps.
std::vector<Vec3> Walk(AutoPlayerRoute& route, Vec3 from, Vec3 goal, int most) {
    std::vector<Vec3> stood{from};
    double now = 0;
    for (int i = 0; i < most && Flat(from, goal) > 0.5f; ++i) {
        const Vec3 step = route.NextStep(from, goal, now);
        // A stride of at most 2 m toward the step, as a walking player would.
        const Vec3 toward = step - from;
        const float length = Flat(step, from);
        from = length <= 2 ? step : from + toward * (2 / length);
        stood.push_back(from);
        now += 0.25;
    }
    return stood;
}

}  // namespace

TEST(AutoPlayerRoute, WalksRoundAWallThroughItsOpening) {
    Engine engine;
    FloorWithWall(engine);
    AutoPlayerRoute route;
    const Vec3 from{-5, 0, -5}, goal{-5, 0, 5};
    const std::vector<Vec3> stood = Walk(route, from, goal, 60);
    EXPECT_LT(Flat(stood.back(), goal), 0.5f) << "never got there";
    // Every place stood on is on one side of the wall or beyond its open end.
    for (const Vec3& p : stood) EXPECT_TRUE(std::abs(p.z) > 0.25f || p.x > 7.0f) << p.x << ", " << p.z;
    // It went round by the open end, never turning back along the way.
    float furthest = -1e9f;
    for (const Vec3& p : stood) furthest = std::max(furthest, p.x);
    EXPECT_GT(furthest, 7.0f);
}

TEST(AutoPlayerRoute, HeadsStraightForTheGoalWithNoMeshOrInTheOpen) {
    {
        Engine engine;  // nothing to walk on
        AutoPlayerRoute route;
        const Vec3 goal{3, 0, 9};
        EXPECT_EQ(route.NextStep({0, 0, 0}, goal, 0), goal);
    }
    Engine engine;
    FloorWithWall(engine);
    AutoPlayerRoute route;
    const Vec3 from{-5, 0, -8}, goal{-5, 0, -2};  // both south of the wall
    const Vec3 step = route.NextStep(from, goal, 0);
    EXPECT_NEAR(step.x, goal.x, 0.3f);
    EXPECT_NEAR(step.z, goal.z, 0.3f);
}

TEST(AutoPlayerRoute, AShotLandsOnlyWhereTheSpreadFitsWhatShows) {
    Engine engine;
    // A target's head over a low wall: the line to it is clear, its body is not.
    GameObject* target = engine.New("Target");
    target->transform().SetPosition({0, 0, 10});
    GameObject* head = engine.New("Head");
    head->transform().SetParent(&target->transform());
    head->transform().SetLocalPosition({0, 1.6f, 0});
    head->Add<SphereCollider>()->radius = 0.17f;
    GameObject* wall = engine.New("Wall");
    wall->transform().SetPosition({0, 0.6f, 9});
    wall->Add<BoxCollider>()->size = {3, 1.2f, 0.4f};
    // The sizes set above reach the physics world at its next step.
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);

    const Vec3 headAt{0, 1.6f, 10};
    struct Case {
        const char* what;
        Vec3 eye;
        float spread;
        bool lands;
    } cases[] = {
        {"from 10 m with a wide spread", {0, 1.6f, 0}, 3.0f, false},
        {"from 10 m with a sniper's spread", {0, 1.6f, 0}, 0.2f, true},
        {"from 3 m with a pistol's spread", {0, 1.6f, 7}, 1.5f, true},
        {"from 4 m with a shotgun's spread", {0, 1.6f, 6}, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(InLineOfSight(c.eye, *target, headAt));
        EXPECT_EQ(ShotWouldLand(c.eye, *target, headAt, c.spread), c.lands);
    }
    // The body behind the wall is out of sight.
    EXPECT_FALSE(InLineOfSight({0, 1.0f, 0}, *target, {0, 0.6f, 10}));
}
