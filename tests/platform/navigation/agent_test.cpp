/*
 * Walks navigation agents over small floors built in code and checks their paths, arrival,
 * stopping, warping and the way they avoid each other. AddFloor, AddWall and AddAgent set the
 * scene, and the engine is then stepped in frames of kFrame, often through RunUntil, which ends
 * when its condition holds or its time limit is up. Remaining distance is the measure used
 * throughout: infinite without a path, shrinking along the way and exactly 0 on arrival.
 * ArrivalWatcher supplies a routine that waits on that distance as game code would.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/Levels.h"

namespace sortie::testing {

// Waits for an agent to arrive the way the soldiers' path following does:
// after the frame, past any pending path, then frame by frame until the
// remaining distance is known, within the stopping distance and the path
// complete.
class ArrivalWatcher : public Component {
    SORTIE_TYPE(ArrivalWatcher)
public:
    // Has to be set before the routine is started, since the routine uses it without a check.
    NavMeshAgent* agent = nullptr;
    // Set once, when the wait ends. It stays false for as long as the path is only partial.
    bool arrived = false;

    Routine WaitForDestination() {
        co_await EndOfFrame();
        while (agent->pathPending()) co_await WaitSeconds(0.2f);
        co_await EndOfFrame();
        for (;;) {
            const float r = agent->remainingDistance();
            // An infinite distance means that there is no path to measure, which must not be taken
            // for arrival. The small epsilon keeps rounding from holding up an agent that stops
            // right at its stopping distance. Completeness is required as well, because the
            // distance of a partial path also falls to 0, at a point that is not the destination.
            if (!std::isinf(r) && !(r > agent->stoppingDistance + math::kEpsilon) &&
                agent->pathStatus() == NavMeshPathStatus::PathComplete)
                break;
            co_await NextFrame();
        }
        arrived = true;
    }
};

SORTIE_REGISTER(ArrivalWatcher) {}

}  // namespace sortie::testing

using namespace sortie;
using namespace sortie::testing;

TEST(NavMeshAgent, WalksAroundAWallMeasuringWhatIsLeftAlongThePath) {
    Engine engine;
    AddFloor(engine, 20, 20);
    // The wall reaches from x = -10, the floor's edge, to x = 6, leaving a single way through
    // between 6 and 10.
    AddWall(engine, {-2, 0, 0}, {16, 3, 0.5f});  // gap at the +X end
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-5, 0, -5});
    agent->speed = 4;
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    // Without a path even a huge limit is not met, so a caller asking whether the agent is close
    // gets no false yes.
    EXPECT_FALSE(agent->RemainingDistanceAtMost(1e9f));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathInvalid);

    const Vec3 target{-5, 0, 5};
    ASSERT_TRUE(agent->SetDestination(target));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    const float first = agent->remainingDistance();
    // Straight across would be 10. The way round the wall's end at (6, 0) is twice the root of 11²
    // + 5², about 24.
    EXPECT_GT(first, 10 + 10);  // round the wall's end and back
    EXPECT_NEAR(first, agent->path().Length(), 1e-3f);

    float last = first;
    bool headingFollowsTravel = false;
    const bool arrived = RunUntil(engine, [&] {
        const Vec3 p = agent->transform().position();
        // The first 0.25 is half the wall's thickness, and 0.35 is the clearance the agent's
        // centre has to keep from its face.
        EXPECT_FALSE(p.x < 6.0f && std::fabs(p.z) < 0.25f + 0.35f) << "walked into the wall at " << p.x;
        // Asked before the path is measured this frame, the quick answer is the measured one.
        const float limits[] = {agent->stoppingDistance, 1, 5, 12, 20};
        bool within[5];
        // The order matters: the limits are asked before remainingDistance() is called, so the
        // quick answer cannot simply reuse a distance measured in this frame.
        for (int i = 0; i < 5; ++i) within[i] = agent->RemainingDistanceAtMost(limits[i]);
        const float r = agent->remainingDistance();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(within[i], r <= limits[i]) << "within " << limits[i] << " at " << r;
        // A little slack, because steering round the corner can lengthen the path slightly from
        // one frame to the next.
        EXPECT_LE(r, last + 0.05f);  // shrinks as it walks
        // Every frame it is the length of the whole path from where it stands.
        if (r > agent->stoppingDistance) {
            EXPECT_NEAR(r, agent->path().Length(), 1e-3f) << "at " << p.x << ", " << p.z;
        }
        last = r;
        const Vec3 v = agent->velocity();
        // Looks only at frames close to the full speed of 4, as the direction of a slow agent says
        // little. A dot product above 0.95 means facing within about 18 degrees of travel, and one
        // such frame is enough.
        if (glm::length(v) > 3.5f && glm::dot(agent->transform().forward(), v / glm::length(v)) > 0.95f)
            headingFollowsTravel = true;
        return r == 0;
    }, 15);
    ASSERT_TRUE(arrived);
    EXPECT_LT(Flat(agent->transform().position(), target), 0.05f);
    EXPECT_TRUE(headingFollowsTravel);
    EXPECT_EQ(agent->velocity(), Vec3(0));
}

TEST(NavMeshAgent, StopsWithinItsStoppingDistanceSoTheArrivalWaitEnds) {
    // The rows cover both ways of ending: with a stopping distance and with none, and with braking
    // on and off.
    struct Case {
        const char* gait;
        float speed, stoppingDistance;
        bool autoBraking;
    } cases[] = {
        {"walking", 1, 0.5f, false},
        {"running", 4, 0, true},
        {"running, stopping short", 4, 1.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gait);
        Engine engine;
        AddFloor(engine, 30, 10);
        NavMeshAgent* agent = AddAgent(engine, "Soldier", {-10, 0, 0});
        agent->speed = c.speed;
        agent->stoppingDistance = c.stoppingDistance;
        agent->autoBraking = c.autoBraking;
        auto* watcher = agent->gameObject().Add<ArrivalWatcher>();
        watcher->agent = agent;
        const Vec3 target{8, 0, 1};
        ASSERT_TRUE(agent->SetDestination(target + Vec3(0, 0.8f, 0)));  // a waypoint marker above the ground
        // The point asked for hangs 0.8 above the floor; the agent must take the spot on the mesh
        // below it as its destination.
        EXPECT_LT(glm::length(agent->destination() - target), 0.06f);
        watcher->StartRoutine("WaitForDestination", watcher->WaitForDestination());
        // The way is the root of 18² + 1², about 18 units, so 18 s walking and 4.5 s running. The
        // 2 s added to the limit are for speeding up, braking and the watcher's waits.
        const double travel = glm::length(target - Vec3(-10, 0, 0)) / c.speed;
        ASSERT_TRUE(RunUntil(engine, [&] { return watcher->arrived; }, travel + 2));
        EXPECT_LE(Flat(agent->transform().position(), target), c.stoppingDistance + 0.05f);
        // The agent must not come much closer than asked either: with a stopping distance of 1.5
        // it ends between 1.2 and 1.55 away. With 0 this bound is met by any distance.
        EXPECT_GE(Flat(agent->transform().position(), target), c.stoppingDistance - 0.3f);
        // And it stays put.
        const Vec3 at = agent->transform().position();
        engine.Run(30, kFrame);
        EXPECT_LT(glm::length(agent->transform().position() - at), 1e-3f);
        EXPECT_LE(agent->remainingDistance(), agent->stoppingDistance);
    }
}

TEST(NavMeshAgent, WarpPlacesAtOnceAndDropsThePath) {
    Engine engine;
    AddFloor(engine, 20, 20);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({8, 0, 8}));
    engine.Run(10, kFrame);
    // The height of 0.3 is not kept; the agent is put down on the mesh, which the next check
    // allows to lie within 0.15 of the floor.
    ASSERT_TRUE(agent->Warp({-6, 0.3f, 4}));
    EXPECT_LT(glm::length(agent->transform().position() - Vec3(-6, 0, 4)), 0.15f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    // The old destination was (8, 8). An agent that still followed it would have drifted off by
    // now.
    engine.Run(10, kFrame);
    EXPECT_LT(Flat(agent->transform().position(), {-6, 0, 4}), 0.05f) << "it should stand where it was put";
    // Nowhere near the mesh: refused, and the agent stays.
    EXPECT_FALSE(agent->Warp({50, 0, 50}));
    EXPECT_LT(Flat(agent->transform().position(), {-6, 0, 4}), 0.05f);
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST(NavMeshAgent, MovedByCodeCarriesOnToItsDestinationFromThere) {
    Engine engine;
    AddFloor(engine, 20, 20);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-8, 0, 0});
    agent->speed = 4;
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    engine.Run(10, kFrame);
    // Moves the object behind the agent's back, without Warp. The agent has to notice on its next
    // step and, unlike after a warp, keep its destination.
    agent->transform().SetPosition({0, 0, 6});
    engine.Step(kFrame);
    EXPECT_LT(Flat(agent->transform().position(), {0, 0, 6}), 0.2f);
    // From (0, 6) to (8, 0) the straight way is 10, the root of 8² + 6². A distance still measured
    // from the old place would be much longer.
    EXPECT_NEAR(agent->remainingDistance(), glm::length(Vec2(8, 6)), 0.3f);
    ASSERT_TRUE(RunUntil(engine, [&] { return agent->remainingDistance() == 0; }, 5));
    EXPECT_LT(Flat(agent->transform().position(), {8, 0, 0}), 0.05f);
}

TEST(NavMeshAgent, StoppedHoldsStillKeepingItsPathAndResumesWhenCleared) {
    Engine engine;
    AddFloor(engine, 30, 10);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-10, 0, 0});
    agent->speed = 3;
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    engine.Run(30, kFrame);
    agent->Stop();
    EXPECT_TRUE(agent->isStopped());
    // Stopping is not instant, so the position is noted only after the agent has had time to slow
    // down.
    engine.Run(30, kFrame);  // braking
    const Vec3 held = agent->transform().position();
    const float left = agent->remainingDistance();
    engine.Run(60, kFrame);
    EXPECT_LT(glm::length(agent->transform().position() - held), 1e-3f);
    EXPECT_TRUE(agent->hasPath());
    // The path is kept while stopped, so the distance left is still known and does not change.
    // Resume then needs no new destination.
    EXPECT_FLOAT_EQ(agent->remainingDistance(), left);
    agent->Resume();
    // At speed 3 the rest takes left / 3 seconds; 2 more allow for starting and braking.
    ASSERT_TRUE(RunUntil(engine, [&] { return agent->remainingDistance() == 0; }, left / 3 + 2));
    EXPECT_LT(Flat(agent->transform().position(), {10, 0, 0}), 0.05f);
    // A dropped path also halts it.
    ASSERT_TRUE(agent->SetDestination({-10, 0, 0}));
    engine.Run(30, kFrame);
    // Unlike Stop, this forgets the destination: the distance is infinite at once, though the
    // agent still needs a few frames to come to rest.
    agent->ResetPath();
    EXPECT_TRUE(std::isinf(agent->remainingDistance()));
    engine.Run(30, kFrame);
    const Vec3 halted = agent->transform().position();
    engine.Run(30, kFrame);
    EXPECT_LT(glm::length(agent->transform().position() - halted), 1e-3f);
}

TEST(NavMeshAgent, HeadsForTheNearestReachablePointOfACutOffDestination) {
    Engine engine;
    AddFloor(engine, 10, 10);
    // The second floor spans x from 15 to 25 and the first ends at 5, so nothing joins them.
    AddFloor(engine, 10, 10, 20, 0);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-3, 0, 0});
    agent->speed = 4;
    auto* watcher = agent->gameObject().Add<ArrivalWatcher>();
    watcher->agent = agent;
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    // The destination is replaced by the nearest point that can be reached. That is 4.6 and not 5,
    // because the mesh ends short of the floor's edge.
    EXPECT_NEAR(agent->destination().x, 4.6f, 0.3f);
    watcher->StartRoutine("WaitForDestination", watcher->WaitForDestination());
    // The distance still reaches 0 on a partial path, so zero alone does not tell a caller that
    // the agent got where it was sent. The path status does.
    ASSERT_TRUE(RunUntil(engine, [&] { return agent->remainingDistance() == 0; }, 5));
    EXPECT_NEAR(agent->transform().position().x, 4.6f, 0.3f);
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
    engine.Run(30, kFrame);
    EXPECT_FALSE(watcher->arrived) << "a partial path never counts as arrived";
}

TEST(NavMeshAgent, RefusesADestinationWhileOffTheMeshAndSaysSoOnce) {
    Engine engine;
    // Cleared before the agent exists, so that the count below covers all its messages.
    LogSink::Instance().Clear();
    AddFloor(engine, 10, 10);
    NavMeshAgent* agent = AddAgent(engine, "Paratrooper", {0, 30, 0});
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({2, 0, 2}));
    // Asked twice on purpose: both calls fail, but the warning must be logged only once, or an
    // agent asked every frame would flood the log.
    EXPECT_FALSE(agent->SetDestination({2, 0, 2}));
    EXPECT_EQ(LogSink::Instance().Count(
                  "NavMeshAgent on \"Paratrooper\" is not on the navigation mesh; its destination is ignored"),
              1);
    // Landed: placed, and walks.
    agent->transform().SetPosition({0, 0.2f, 0});
    // The agent looks for the mesh during a step, so it can take a destination only after this
    // one. A height of 0.2 is near enough to be placed.
    engine.Step(kFrame);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({2, 0, 2}));
}

TEST(NavMeshAgent, TwoAgentsWalkingAtEachOtherDoNotPassThrough) {
    Engine engine;
    AddFloor(engine, 30, 12);
    NavMeshAgent* a = AddAgent(engine, "A", {-8, 0, 0});
    NavMeshAgent* b = AddAgent(engine, "B", {8, 0, 0});
    for (NavMeshAgent* agent : {a, b}) agent->speed = 3;
    // Each is sent to where the other started, on the same line, so one or both must give way.
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-8, 0, 0}));
    // Starts at infinity so that the first frame's distance replaces it.
    float closest = std::numeric_limits<float>::infinity();
    RunUntil(engine, [&] {
        closest = std::min(closest, Flat(a->transform().position(), b->transform().position()));
        return a->remainingDistance() == 0 && b->remainingDistance() == 0;
    }, 12);
    // Bodies may overlap by a tenth of their combined radius, since avoidance steers and is not a
    // hard collision. Arrival is checked by the positions below, not by the result of RunUntil.
    EXPECT_GE(closest, 0.9f * (a->radius + b->radius));
    EXPECT_LT(Flat(a->transform().position(), {8, 0, 0}), 0.05f);
    EXPECT_LT(Flat(b->transform().position(), {-8, 0, 0}), 0.05f);
}

TEST(NavMeshAgent, StepsAroundAnAvoidedObstacle) {
    Engine engine;
    AddFloor(engine, 30, 12);
    GameObject* barrel = engine.New("Barrel");
    barrel->transform().SetPosition({0, 0.5f, 0});
    auto* obstacle = barrel->Add<NavMeshObstacle>();
    obstacle->shape = NavMeshObstacleShape::Cylinder;
    obstacle->radius = 0.6f;
    obstacle->height = 1;
    // With carving off the barrel cuts no hole in the mesh, so the agent has to steer round it on
    // the way.
    obstacle->carve = false;
    // The route runs 0.1 to one side of the barrel's centre, so the approach is not perfectly
    // head-on.
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {-8, 0, 0.1f});
    agent->speed = 3;
    ASSERT_TRUE(agent->SetDestination({8, 0, 0.1f}));
    float closest = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(RunUntil(engine, [&] {
        closest = std::min(closest, Flat(agent->transform().position(), {0, 0, 0}));
        return agent->remainingDistance() == 0;
    }, 12));
    EXPECT_GE(closest, 0.9f * (agent->radius + obstacle->radius));
    EXPECT_LT(Flat(barrel->transform().position(), {0, 0, 0}), 1e-4f) << "the obstacle is not pushed";
}

TEST(NavMeshAgent, AGrowingCrowdKeepsEveryAgentOnItsWay) {
    Engine engine;
    AddFloor(engine, 40, 40);
    std::vector<NavMeshAgent*> agents;
    // More agents than the crowd first makes room for; the first ones walk already.
    for (int i = 0; i < 80; ++i) {
        // Lays the agents out 3 apart in rows of ten: agent 0 stands at (-15, -15), agent 9 at
        // (12, -15) and agent 79 at (12, 6).
        agents.push_back(AddAgent(engine, "Soldier", {-15.0f + (i % 10) * 3, 0, -15.0f + (i / 10) * 3}));
        if (i < 5) {
            ASSERT_TRUE(agents.back()->SetDestination({15, 0, 15}));
        }
        // One step after the first five have their destinations, so that they are already under
        // way when the remaining agents join.
        if (i == 5) engine.Step(kFrame);
    }
    for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
    // Making room for more agents must not cost the earlier ones their paths.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(agents[static_cast<size_t>(i)]->hasPath());
    const float before = agents[0]->remainingDistance();
    engine.Run(60, kFrame);
    // A kept path is not enough; the agent must also go on walking it, here by more than 2 units
    // in 60 frames.
    EXPECT_LT(agents[0]->remainingDistance(), before - 2);
}
