// A soldier walking its path by each loop type, the path's bad data, and a
// far soldier's coarser posing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SoldierTestScene.h"
#include "enemies/Enemy_Animation.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"

using namespace sortie;
using namespace sortie::soldier_test;
using Loop = Enemy_Controller::LoopType;

namespace {

// The waypoints a soldier's actions ran at, in order (by container index).
struct Visits {
    // The listeners hold a pointer to this object, so it must stay alive and in place for as long
    // as the soldier's events can run.
    std::vector<int> order;
    // Gives the controller one event per waypoint, as the index of the event is what gets
    // recorded. The index is captured by value, so each listener keeps its own.
    void Watch(Enemy_Controller& c, int count) {
        c.events.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) c.events[static_cast<size_t>(i)].AddListener([this, i] { order.push_back(i); });
    }
};

// Waypoints three units apart along x at z = 5: Line(3) gives x = 0, 3 and 6.
std::vector<Vec3> Line(int n) {
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) points.push_back({3.0f * static_cast<float>(i), 0, 5});
    return points;
}

}  // namespace

TEST(SoldierPath, EachLoopTypeVisitsItsWaypointsInItsOrder) {
    struct Case {
        const char* name;
        Loop loop;
        int count;
        bool reverse;
        int start;
        std::vector<int> expected;  // the first actions run
    };
    // An end waypoint runs its action once per turn, so ping-pong over three gives 0, 1, 2, 1, 0
    // and not 0, 1, 2, 2, 1. The reversed case starts at index 4, the last of its five waypoints.
    const Case cases[] = {
        {"none stops at the end", Loop::none, 3, false, 0, {0, 1, 2}},
        {"loop starts over from the first", Loop::loop, 3, false, 0, {0, 1, 2, 0, 1, 2, 0}},
        {"ping-pong turns at each end", Loop::pingPong, 3, false, 0, {0, 1, 2, 1, 0, 1, 2}},
        {"reverse walks the path backwards", Loop::none, 5, true, 4, {4, 3, 2, 1, 0}},
        {"AI patrol turns at each end", Loop::AI, 3, false, 0, {0, 1, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierScene s;
        s.StandInPlayer({0, 0, -30});
        PathManager* path = s.Path("Patrol", Line(c.count));
        Visits visits;
        // These settings are made while the soldier is still inactive, so the path, loop type and
        // listeners are in place when the controller starts.
        s.Soldier({0, 0, 5}, [&](Enemy_Controller& ctl, Enemy_Health&) {
            ctl.walkingPints = path;
            ctl.loopType = c.loop;
            ctl.onStart = true;
            ctl.moveToPath = true;
            ctl.reverse = c.reverse;
            ctl.startPoint = c.start;
            ctl.EnemyPingPong = true;
            ctl.PausedTime = {0.2f, 0.4f};
            ctl.WalkSpeed = 3;
            visits.Watch(ctl, c.count);
        });
        // The result is not checked here: if the time runs out, the shorter list fails the
        // comparison below and shows how far the soldier got.
        s.RunUntil([&] { return visits.order.size() >= c.expected.size(); }, 120);
        // Cuts off visits beyond the expected ones. Taking the smaller size matters, because
        // growing the list would pad it with zeros that read as visits to waypoint 0.
        visits.order.resize(std::min(visits.order.size(), c.expected.size()));
        EXPECT_EQ(visits.order, c.expected);
        if (c.loop == Loop::none) {
            // The list now has exactly the expected length, so an action run in these five seconds
            // would make it longer.
            s.Run(5);
            EXPECT_EQ(visits.order.size(), c.expected.size()) << "a path without a loop ends";
        }
    }
}

TEST(SoldierPath, RandomPassesVisitEveryWaypointOnceStartingWhereTheSoldierIs) {
    SoldierScene s;
    s.StandInPlayer({0, 0, -30});
    PathManager* path = s.Path("Patrol", {{0, 0, 5}, {6, 0, 5}, {6, 0, 11}, {0, 0, 11}});
    Visits visits;
    s.Soldier({0, 0, 5}, [&](Enemy_Controller& ctl, Enemy_Health&) {
        ctl.walkingPints = path;
        ctl.loopType = Loop::random;
        ctl.onStart = true;
        ctl.moveToPath = true;
        ctl.WalkSpeed = 4;
        visits.Watch(ctl, 4);
    });
    // Seven visits cover the two passes checked below, entries 0 to 3 and 3 to 6; waiting for nine
    // takes the soldier into a third pass. It is an ASSERT because the iterators below would run
    // past the end of a shorter list.
    ASSERT_TRUE(s.RunUntil([&] { return visits.order.size() >= 9; }, 200));
    // A pass runs the action where it starts and those of the next two; the
    // action of its last waypoint is the next pass's first, as it starts there.
    for (int pass = 0; pass < 2; ++pass) {
        // Four entries from every third one: the passes overlap by one visit, so entry 3 both
        // closes the first pass and opens the second.
        std::vector<int> seen(visits.order.begin() + pass * 3, visits.order.begin() + pass * 3 + 4);
        // The order within a pass is random, so only the set of waypoints is compared; a repeated
        // or skipped one still shows after sorting.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3})) << "pass " << pass;
    }
}

TEST(SoldierPath, APausedSoldierWaitsAndAPauseRenewedPushesTheResumeBack) {
    SoldierScene s;
    s.StandInPlayer({0, 0, -30});
    GameObject* soldier = s.Soldier({0, 0, 0});
    auto* ctl = soldier->Find<Enemy_Controller>();
    s.Run(0.1);
    ctl->Pause(2);
    s.Run(1);
    ctl->Pause(2);
    // The first pause alone would have ended at 2 s, so a soldier still waiting at 2.9 s proves
    // that the second call replaced the earlier deadline.
    s.Run(1.9);
    EXPECT_TRUE(ctl->waiting) << "2.9 s after the first pause";
    s.Run(0.2);
    EXPECT_FALSE(ctl->waiting) << "3.1 s: the second pause ran out";
    ctl->Pause(0);
    // Far longer than the pauses above, to tell an open-ended pause from one that ends at once or
    // after some default.
    s.Run(30);
    EXPECT_TRUE(ctl->waiting) << "a pause of 0 lasts until Resume";
    ctl->Resume();
    EXPECT_FALSE(ctl->waiting);
}

TEST(SoldierPath, APathWithoutWaypointsOrNoPathAtAllIsOneWarningAndTheSoldierStands) {
    for (bool emptyContainer : {false, true}) {
        SCOPED_TRACE(emptyContainer ? "empty container" : "no container");
        // A new scene for each case also clears the log, so the warning counts start from zero.
        SoldierScene s;
        s.StandInPlayer({0, 0, -30});
        PathManager* empty = emptyContainer ? s.Path("Empty", {}) : nullptr;
        GameObject* soldier = s.Soldier({2, 0, 2}, [&](Enemy_Controller& ctl, Enemy_Health&) {
            ctl.walkingPints = empty;
            ctl.onStart = true;
            ctl.loopType = Loop::AI;
        });
        // Renamed before the first step, as the warning expected below carries this name.
        soldier->name = "Soldier 7";
        s.Run(3);
        EXPECT_EQ(LogSink::Instance().Count("Soldier 7 has no path! Please set Path Container."), 1);
        EXPECT_LT(glm::distance(soldier->transform().position(), Vec3(2, 0, 2)), 0.05f);
        // Alerted without attack points: the same warning, and it stays, silent.
        soldier->Find<Enemy_Controller>()->GetAlert();
        s.Run(3);
        // The log is not cleared in between, so 2 means the one warning from the start plus one
        // from the alert.
        EXPECT_EQ(LogSink::Instance().Count("Soldier 7 has no path! Please set Path Container."), 2);
        EXPECT_FALSE(soldier->Find<Enemy_Controller>()->isFiring);
    }
}

// Far from the player an unaware soldier's bones are posed every fourth
// frame; what it does is the same frame for frame as at full detail, and a
// soldier near the player, or alerted, is posed every frame.
TEST(SoldierPath, AFarSoldierPosedLessOftenWalksAndAnimatesAsAtFullDetail) {
    // One sample per frame of the far soldier. Both runs take the same steps, so entry n of one
    // trace belongs to the same moment as entry n of the other.
    struct Trace {
        std::vector<std::string> states;
        std::vector<float> times;
        std::vector<Vec3> positions;
        std::vector<int> events;
    };
    // Runs the same scene with the given interval for the far soldier, fills the trace, and then
    // checks that an alert brings back posing on every frame.
    auto patrol = [](int farPoseInterval, Trace& trace) {
        // A floor of 140 reaches 70 units from the centre, which takes in the far waypoint at z =
        // 56; the default of 80 would end at 40.
        SoldierScene s(140);
        s.StandInPlayer({0, 0, -5});
        PathManager* nearPath = s.Path("Near", {{-4, 0, 2}, {4, 0, 2}});
        PathManager* farPath = s.Path("Far", {{-6, 0, 50}, {6, 0, 56}, {0, 0, 44}});
        // The inner lambda outlives this call, so it copies the path pointer and does not refer to
        // the parameter.
        auto walk = [](PathManager* path) {
            return [path](Enemy_Controller& ctl, Enemy_Health&) {
                ctl.walkingPints = path;
                ctl.loopType = Loop::AI;
                ctl.onStart = true;
                ctl.moveToPath = true;
                ctl.EnemyPingPong = true;
                ctl.PausedTime = {0.2f, 0.5f};
            };
        };
        GameObject* nearSoldier = s.Soldier({0, 0, 2}, walk(nearPath));
        GameObject* farSoldier = s.Soldier({0, 0, 50}, walk(farPath));
        farSoldier->Find<Enemy_Animation>()->farPoseInterval = farPoseInterval;
        Animator* nearAnimator = nearSoldier->Find<Animator>();
        Animator* farAnimator = farSoldier->Find<Animator>();
        // Half a second for both soldiers to start and settle into their intervals before any
        // poses are counted.
        s.Run(0.5, 1.0 / 60);
        EXPECT_EQ(nearAnimator->poseInterval(), 1);
        EXPECT_EQ(farAnimator->poseInterval(), farPoseInterval);
        const uint64_t farPoses = farAnimator->posesWritten();
        for (int frame = 0; frame < 600; ++frame) {
            const uint64_t nearPoses = nearAnimator->posesWritten();
            s.engine.Step(1.0 / 60);
            EXPECT_EQ(nearAnimator->posesWritten(), nearPoses + 1) << "frame " << frame;
            trace.states.push_back(farAnimator->currentStateName());
            trace.times.push_back(farAnimator->normalizedTime());
            trace.positions.push_back(farSoldier->transform().position());
            trace.events.push_back(farAnimator->eventsFired());
        }
        const uint64_t posed = farAnimator->posesWritten() - farPoses;
        // With an interval of 4, 600 frames allow at most 600 / 4 + 1 = 151 poses; the extra one
        // leaves room for where the count begins within the interval. At full detail there is no
        // saving to check.
        if (farPoseInterval > 1) EXPECT_LE(posed, 600u / static_cast<uint64_t>(farPoseInterval) + 1);
        // Alerted, it is watched closely again from the next frame on.
        farSoldier->Find<Enemy_Controller>()->GetAlert();
        // This step lets the alert take effect; the pose count is taken after it, so only the
        // following frame is measured.
        s.engine.Step(1.0 / 60);
        const uint64_t alerted = farAnimator->posesWritten();
        s.engine.Step(1.0 / 60);
        EXPECT_EQ(farAnimator->poseInterval(), 1);
        EXPECT_EQ(farAnimator->posesWritten(), alerted + 1);
    };
    Trace coarse, detailed;
    patrol(4, coarse);
    patrol(1, detailed);
    // The traces are compared exactly, floats included, because coarser posing must not change the
    // simulation even slightly.
    EXPECT_EQ(coarse.states, detailed.states);
    EXPECT_EQ(coarse.times, detailed.times);
    EXPECT_EQ(coarse.positions, detailed.positions);
    EXPECT_EQ(coarse.events, detailed.events);
    // Two soldiers that never moved would also have equal traces, so the walk itself must appear
    // in the states.
    EXPECT_NE(std::count(coarse.states.begin(), coarse.states.end(), "Move"), 0);
}
