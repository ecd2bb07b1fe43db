/*
 * Drives a SplineMover along the waypoints of a PathManager and checks the order of arrivals, the
 * position on the way and what stops or holds the mover. MakePath lays out a straight path on
 * which one leg takes one second, so positions and arrival times follow from the number of steps.
 * Arrivals reach the fixture twice, through the mover's arrival listener and through the event of
 * each waypoint, and the tests compare the two. The last test builds the same arrangement from a
 * scene file instead of code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "KitTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/waypoints/PathManager.h"
#include "platform/kits/waypoints/SplineMover.h"

using namespace sortie;

namespace {

// A path of waypoints 10 units apart along +X, and a mover that records
// every arrival and counts each waypoint's own event.
struct PathFixture : ::testing::Test {
    Engine engine;
    // Null until MakePath has run; a test that needs another shape of path fills in both pointers
    // itself.
    PathManager* path = nullptr;
    SplineMover* mover = nullptr;
    std::vector<int> arrivals;
    std::vector<int> eventCounts;

    // The waypoints are created before the PathManager, because it gathers its children when it is
    // added. Can be called again in one test: the event counts start over, but arrivals keeps its
    // contents and must be cleared by the caller.
    void MakePath(int count) {
        GameObject* container = engine.New("Path");
        for (int i = 0; i < count; ++i)
            engine.New("Waypoint " + std::to_string(i), container)->transform().SetPosition(Vec3(10.0f * i, 0, 0));
        path = container->Add<PathManager>();
        mover = engine.New("Heli")->Add<SplineMover>();
        mover->pathContainer = Ref<PathManager>(path);
        mover->speed = 10;
        eventCounts.assign(static_cast<size_t>(count), 0);
        // The index is captured by copy, since the listener runs long after the loop has ended.
        for (int i = 0; i < count; ++i) mover->EventAt(i).AddListener([this, i] { ++eventCounts[static_cast<size_t>(i)]; });
        mover->AddArrivalListener([this](int i) { arrivals.push_back(i); });
    }
    Vec3 Where() const { return mover->transform().position(); }
};

}  // namespace

TEST_F(PathFixture, PathCollectsItsWaypointChildrenByTheNumberInTheirName) {
    GameObject* container = engine.New("Path");
    for (const char* name : {"Waypoint 2", "Marker", "Waypoint 10", "Waypoint 0", "Waypoint x", "Waypoint 1"})
        engine.New(name, container);
    auto* p = container->Add<PathManager>();
    std::vector<std::string> names;
    for (auto& w : p->waypoints) names.push_back(w->name);
    // Sorted by number and not as text, which would put "Waypoint 10" before "Waypoint 2". Gaps in
    // the numbering are accepted, and children without a number after the prefix are left out. No
    // frame runs first, so the list is ready as soon as the component is added.
    EXPECT_EQ(names, (std::vector<std::string>{"Waypoint 0", "Waypoint 1", "Waypoint 2", "Waypoint 10"}));
}

struct LoopCase {
    SplineLoop loop;
    bool closeLoop;
    std::vector<int> expected;  // the first arrivals
};

TEST_F(PathFixture, EachLoopTypeVisitsTheWaypointsInItsOrderAndFiresEachEventOncePerArrival) {
    // Closing the loop changes the way from the last waypoint to the first, not the order of
    // arrivals, so both Loop rows expect the same list. PingPong turns round without reporting the
    // end waypoint twice: 0, 1, 2, 1, 0.
    const LoopCase cases[] = {
        {SplineLoop::None, false, {0, 1, 2}},
        {SplineLoop::Loop, false, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
        {SplineLoop::Loop, true, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
        {SplineLoop::PingPong, false, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.loop)) + (c.closeLoop ? " closed" : ""));
        MakePath(3);
        mover->loopType = c.loop;
        mover->closeLoop = c.closeLoop;
        mover->StartMove();
        // The 400 frames cap the run at 20 s. The slowest case is the closed loop: six legs of 1 s
        // and three returns of 2 s on straight lines, about 12 s.
        for (int frame = 0; frame < 400 && arrivals.size() < c.expected.size(); ++frame) engine.Step(0.05);
        ASSERT_GE(arrivals.size(), c.expected.size());
        // Only the front of the list is compared, because a loop never ends and one step may bring
        // an extra arrival.
        EXPECT_EQ(std::vector<int>(arrivals.begin(), arrivals.begin() + static_cast<long>(c.expected.size())), c.expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(eventCounts[static_cast<size_t>(i)], std::count(arrivals.begin(), arrivals.end(), i)) << "waypoint " << i;
        // The next case builds its own path and mover, so these have to go. The step lets the
        // destruction take effect, and arrivals is cleared after it so that nothing recorded in
        // that step carries over.
        engine.Destroy(&path->gameObject());
        engine.Destroy(&mover->gameObject());
        engine.Step(0.05);
        arrivals.clear();
    }
}

TEST_F(PathFixture, WithoutLoopTheMoverStopsOnTheLastWaypoint) {
    MakePath(3);
    mover->interpolation = SplineCurve::CatmullRom;
    mover->StartMove();
    // Four seconds for a path of two, so the mover has had time to run on if it were not stopped
    // at the end.
    engine.Run(80, 0.05);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(arrivals, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(mover->currentPoint, 2);
    EXPECT_NEAR(Where().x, 20, 1e-4);
}

TEST_F(PathFixture, ClosedLoopTravelsBackToTheStartInsteadOfJumping) {
    MakePath(3);
    mover->loopType = SplineLoop::Loop;
    mover->interpolation = SplineCurve::Linear;
    mover->closeLoop = true;
    mover->StartMove();
    while (arrivals.size() < 3) engine.Step(0.05);
    // At speed 10 one second covers 10 of the 20 units back. The tolerance allows for the frame in
    // which waypoint 2 was reached: it may have gone up to 0.05 s, or 0.5 units, past it.
    engine.Run(10, 0.1);  // half way from 20 back to 0
    EXPECT_NEAR(Where().x, 10, 0.6);
}

TEST_F(PathFixture, RandomPassesVisitEveryWaypointOnceStartingWhereTheMoverIs) {
    MakePath(4);
    mover->loopType = SplineLoop::Random;
    // Random order still honours the start point; only what follows it is shuffled.
    mover->startPoint = 2;
    mover->StartMove();
    while (arrivals.size() < 1 + 3 * 3) engine.Step(0.05);
    EXPECT_EQ(arrivals[0], 2);
    // Each pass begins on the waypoint the last one ended on, which is not visited twice.
    for (size_t pass = 0; pass < 3; ++pass) {
        // Neighbouring passes share an arrival: pass 0 covers entries 0 to 3 and pass 1 entries 3
        // to 6. That is why ten arrivals are enough for three passes, and four different values
        // among four entries mean that none was repeated.
        std::set<int> seen = {arrivals[pass * 3]};
        for (size_t i = 1; i <= 3; ++i) seen.insert(arrivals[pass * 3 + i]);
        EXPECT_EQ(seen.size(), 4u) << "pass " << pass;
    }
}

TEST_F(PathFixture, MoveToPathTravelsToTheStartWaypointFirst) {
    MakePath(3);
    mover->transform().SetPosition(Vec3(0, 0, -10));
    mover->moveToPath = true;
    mover->StartMove();
    // The approach is 10 units at speed 10. After half a second the mover is half way and has
    // reported nothing, and after 1.1 s it has reached waypoint 0 but not waypoint 1, which is a
    // full second further.
    engine.Run(5, 0.1);
    EXPECT_TRUE(arrivals.empty());
    EXPECT_NEAR(Where().z, -5, 1e-3);
    engine.Run(6, 0.1);
    EXPECT_EQ(arrivals, (std::vector<int>{0}));
}

TEST_F(PathFixture, CatmullRomLegPassesThroughTheWaypointsAtConstantSpeed) {
    // Laid out by hand because the path needs a corner; MakePath only makes straight ones.
    GameObject* container = engine.New("Path");
    const Vec3 points[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    for (int i = 0; i < 3; ++i) engine.New("Waypoint " + std::to_string(i), container)->transform().SetPosition(points[i]);
    path = container->Add<PathManager>();
    mover = engine.New("Heli")->Add<SplineMover>();
    mover->pathContainer = Ref<PathManager>(path);
    mover->interpolation = SplineCurve::CatmullRom;
    mover->orientToPath = true;
    mover->speed = 1;
    mover->AddArrivalListener([this](int i) {
        arrivals.push_back(i);
        EXPECT_LT(glm::length(Where() - mover->transform().position()), 1e-6);
    });
    mover->StartMove();
    std::vector<Vec3> track;
    for (int f = 0; f < 400 && mover->IsMoving(); ++f) {
        engine.Step(0.1);
        track.push_back(Where());
        // Ends the recording at waypoint 1, so that the track holds the first leg alone.
        if (arrivals.size() == 2 && track.size() > 1) break;
    }
    ASSERT_EQ(arrivals, (std::vector<int>{0, 1}));
    EXPECT_NEAR(Where().x, 10, 0.11);  // at waypoint 1, give or take one frame's travel
    EXPECT_NEAR(Where().z, 0, 0.11);
    // The first leg bends away from the straight line toward the corner's outside.
    bool bent = std::any_of(track.begin(), track.end(), [](Vec3 p) { return p.z < -0.1f; });
    EXPECT_TRUE(bent);
    // At speed 1 a step of 0.1 s may cover at most 0.1 units. A mover that advanced the curve's
    // parameter evenly, instead of the distance along it, could exceed this where the curve is
    // stretched.
    for (size_t i = 1; i < track.size(); ++i) EXPECT_LE(glm::length(track[i] - track[i - 1]), 0.1f + 1e-4f);
    // Facing along the path: near the end of the leg it turns toward +Z.
    EXPECT_GT(mover->transform().forward().x, 0.1f);
}

TEST_F(PathFixture, DisabledPausedOrZeroSpeedMoverStandsStill) {
    MakePath(3);
    mover->StartMove();
    engine.Run(5, 0.1);
    // Taken half a second in, between waypoints 0 and 1, so any movement would show.
    const Vec3 held = Where();
    mover->SetEnabled(false);
    engine.Run(5, 0.1);
    EXPECT_EQ(Where(), held);
    mover->SetEnabled(true);
    // Enabled and paused with no frame between, so the mover gets no chance to slip forward. The
    // pause lasts exactly the five steps below, and movement resumes in the next two.
    mover->Pause(0.5f);
    engine.Run(5, 0.1);
    EXPECT_EQ(Where(), held);
    engine.Run(2, 0.1);
    EXPECT_GT(Where().x, held.x);

    mover->speed = 0;
    const Vec3 stopped = Where();
    engine.Run(20, 0.1);
    EXPECT_EQ(Where(), stopped);
    // Zero speed holds the mover without ending its run, unlike reaching the end of an open path,
    // after which IsMoving() is false.
    EXPECT_TRUE(mover->IsMoving());
}

TEST_F(PathFixture, MoverThatStartsOnItsFirstFrameWaitsUntilItIsFirstEnabled) {
    MakePath(3);
    mover->SetEnabled(false);  // a parachute's descent, switched on after its delay
    mover->onStart = true;
    mover->moveToPath = true;
    mover->transform().SetPosition(Vec3(0, 30, 0));
    // A whole second passes while disabled. The automatic start must be put off until the mover is
    // enabled, neither lost nor carried out early.
    engine.Run(10, 0.1);
    EXPECT_FALSE(mover->IsMoving());
    mover->SetEnabled(true);
    engine.Run(10, 0.1);
    EXPECT_TRUE(mover->IsMoving());
    // Waypoint 0 is 30 units below, three seconds away at speed 10, so after one second the mover
    // is still descending.
    EXPECT_LT(Where().y, 30);
}

TEST_F(PathFixture, EventHandlerThatStopsTheMoverLeavesItAtThatWaypoint) {
    MakePath(4);
    // Calls Stop from inside the mover's own event, in the middle of its update. The rest of that
    // frame's travel must be dropped, or the position would be past 10.
    mover->EventAt(1).AddListener([this] { mover->Stop(); });
    mover->StartMove();
    engine.Run(60, 0.1);
    EXPECT_EQ(arrivals, (std::vector<int>{0, 1}));
    EXPECT_NEAR(Where().x, 10, 1e-4);
}

TEST_F(PathFixture, PathWithADestroyedWaypointIsRefused) {
    MakePath(3);
    engine.Destroy(path->waypoints[1].get());
    // Lets the destruction take effect before the path is checked.
    engine.Step(0.02);
    // Clears earlier messages, so that the one found below comes from StartMove.
    LogSink::Instance().Clear();
    mover->StartMove();
    // One destroyed waypoint refuses the whole path; the mover does not skip it and carry on with
    // the others.
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_TRUE(LogSink::Instance().Contains(
        "Spline mover on \"Heli\": path \"Path\" has no waypoints or a destroyed one"));
}

TEST(SplineMoverContent, AuthoredMoverStartsOnItsFirstFrameAndRunsTheAuthoredWaypointActions) {
    kittest::TempContent content("waypoints");
    // The waypoints are listed in reverse to show that names set the order, not the file. The
    // events list has one entry per waypoint index: empty for 0, and a single call of Ping for 1.
    content.Write("scenes/Level.json", R"({"objects": [
        {"id": "path", "name": "Path", "components": [{"type": "PathManager"}], "children": [
            {"name": "Waypoint 1", "position": [5, 0, 0]}, {"name": "Waypoint 0", "position": [0, 0, 0]}]},
        {"id": "truck", "name": "Truck", "components": [
            {"type": "LifeCounter"},
            {"type": "SplineMover", "pathContainer": "path", "onStart": true, "speed": 10, "loopType": "none",
             "interpolation": "linear",
             "events": [[], [{"target": "truck", "component": "LifeCounter", "method": "Ping"}]]}]}]})");
    Engine engine(EngineConfig{.contentRoot = content.root()});
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    // One second, twice what the 5 units take at speed 10. With no loop the truck stays on
    // waypoint 1, and its action must have run exactly once.
    engine.Run(10, 0.1);
    GameObject* truck = engine.FindByName("Truck");
    EXPECT_EQ(truck->Find<kittest::LifeCounter>()->pings, 1);
    EXPECT_NEAR(truck->transform().position().x, 5, 1e-4);
}
