// Clean-up guards, racing waits and which component a routine belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "support/TestComponents.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

// Member order matters. The log comes before the engine so that it is destroyed after it, and the
// object and component are initialised from an engine that must already exist.
struct Session {
    CallLog log;
    Engine engine;
    GameObject* object = engine.New("Owner");
    Quiet* component = object->Add<Quiet>();
    // Advances the game in frames of 0.02 s. The small slack keeps rounding in the running sum
    // from adding a frame: 0.1 s is five steps.
    void Seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += 0.02) engine.Step(0.02);
    }
};

// The guard lives in the coroutine's frame, so it fires both when the body finishes and when the
// frame is destroyed during the wait. The counter is held by reference and must outlive the
// routine.
Routine GuardedWait(int& exits, float seconds) {
    OnExit count{[&exits] { ++exits; }};
    co_await WaitSeconds(seconds);
}

// Asks for its own stop while it is running, so nothing after the next co_await may execute. If it
// did, exits would end at 101 instead of 1.
Routine GuardedSelfStop(int& exits, Component& owner) {
    OnExit count{[&exits] { ++exits; }};
    co_await NextFrame();
    owner.StopAllRoutines();
    co_await NextFrame();
    exits += 100;  // never reached
}

}  // namespace

TEST(RoutineGuard, RunsOnceHoweverTheRoutineEnds) {
    struct Ending {
        const char* name;
        std::function<void(Session&)> end;
    };
    // Stopping by name or stopping all acts at once and needs no step. Destruction waits for the
    // end of the frame, so those entries step the engine before the guard is checked.
    const std::vector<Ending> endings = {
        {"runs to its end", [](Session& s) { s.Seconds(0.3); }},
        {"stopped by name", [](Session& s) { s.component->StopRoutine("Guarded"); }},
        {"every routine stopped", [](Session& s) { s.component->StopAllRoutines(); }},
        {"owner destroyed", [](Session& s) { s.engine.Destroy(s.component); s.engine.Step(0.02); }},
        {"object destroyed", [](Session& s) { s.engine.Destroy(s.object); s.engine.Step(0.02); }},
        {"object deactivated", [](Session& s) { s.object->SetActive(false); s.engine.Step(0.02); }},
    };
    for (const Ending& ending : endings) {
        Session s;
        int exits = 0;
        s.component->StartRoutine("Guarded", GuardedWait(exits, 0.2f));
        s.engine.Step(0.02);
        EXPECT_EQ(exits, 0) << ending.name << ": the guard ran before the routine ended";
        ending.end(s);
        EXPECT_EQ(exits, 1) << ending.name;
        // Runs well past the 0.2 s wait, so a stopped routine that was still scheduled would
        // resume and show up here.
        s.Seconds(0.5);
        EXPECT_EQ(exits, 1) << ending.name << ": the guard ran twice";
    }
}

TEST(RoutineGuard, RunsWhenTheRoutineStopsItselfAndNotWhenDismissed) {
    Session s;
    int exits = 0, dismissed = 0;
    s.component->StartRoutine(GuardedSelfStop(exits, *s.component));
    s.Seconds(0.1);
    EXPECT_EQ(exits, 1);
    auto kept = [](int& n) -> Routine {
        OnExit count{[&n] { ++n; }};
        co_await NextFrame();
        // Disarms the guard just before the body ends, so a normal finish leaves the counter at 0.
        count.Dismiss();
    };
    s.component->StartRoutine(kept(dismissed));
    s.Seconds(0.1);
    EXPECT_EQ(dismissed, 0);
}

namespace {
// Records the index of the winning wait, counted from 0 in argument order, and the game time at
// which the routine resumed.
Routine Race(std::vector<size_t>& winners, std::vector<double>& at, bool& flag, float seconds) {
    winners.push_back(co_await FirstOf(WaitSeconds(seconds), WaitUntil([&] { return flag; })));
    at.push_back(Engine::Current().clock().time);
}

// Serves as a contestant in races. Its counter rises whether it finishes or is stopped, so a
// stopped loser can be seen.
Routine Walk(int& exits, float seconds) {
    OnExit count{[&exits] { ++exits; }};
    co_await WaitSeconds(seconds);
}
}  // namespace

TEST(RoutineRace, GivesTheFirstWaitThatIsOver) {
    struct Case {
        const char* name;
        float seconds;
        double flagAt;  // game time the condition becomes true; < 0: never
        size_t winner;
        double endsBy;
    };
    const Case cases[] = {
        {"time runs out first", 0.2f, -1, 0, 0.22},
        {"condition first", 1.0f, 0.1, 1, 0.14},
        {"both in the same pass: the first listed", 0.1f, 0.1, 0, 0.12},
    };
    for (const Case& c : cases) {
        Session s;
        std::vector<size_t> winners;
        std::vector<double> at;
        bool flag = false;
        s.component->StartRoutine(Race(winners, at, flag, c.seconds));
        // The limit of 100 frames, 2 s of game time, makes an undecided race fail the check below
        // instead of looping forever.
        for (int i = 0; i < 100 && winners.empty(); ++i) {
            // The flag goes up before the step, so the waits of that frame already see it. The
            // tolerance covers rounding in the clock.
            if (c.flagAt >= 0 && s.engine.clock().time + 1e-6 >= c.flagAt) flag = true;
            s.engine.Step(0.02);
        }
        // Has to be an ASSERT, since the lines below read element 0 of both vectors.
        ASSERT_EQ(winners.size(), 1u) << c.name;
        EXPECT_EQ(winners[0], c.winner) << c.name;
        EXPECT_LE(at[0], c.endsBy) << c.name;
        EXPECT_EQ(s.component->RoutineCount(), 0) << c.name;
    }
}

TEST(RoutineRace, RoutinesInARaceRunBesideItAndTheLosersAreStopped) {
    Session s;
    int fastExits = 0, slowExits = 0;
    // No contestant has index 99, so a race that never ends cannot pass for a decided one.
    size_t winner = 99;
    // The lambda needs a name: its coroutine reads the captures through the closure object, which
    // must live as long as the routine does.
    auto race = [&]() -> Routine {
        winner = co_await FirstOf(Walk(slowExits, 1.0f), WaitSeconds(5), Walk(fastExits, 0.2f));
    };
    s.component->StartRoutine(race());
    // The three are the racing routine and its two Walks; the plain WaitSeconds is not a routine
    // and adds nothing.
    EXPECT_EQ(s.component->RoutineCount(), 3) << "each routine of the race runs as the owner's own";
    s.Seconds(0.3);
    EXPECT_EQ(winner, 2u);
    EXPECT_EQ(fastExits, 1);
    EXPECT_EQ(slowExits, 1) << "the slower routine is stopped once the race is decided";
    EXPECT_EQ(s.component->RoutineCount(), 0);
}

TEST(RoutineRace, StoppingTheRacingRoutineStopsItsRoutines) {
    Session s;
    int exits = 0;
    auto race = [&]() -> Routine { co_await FirstOf(Walk(exits, 1.0f), WaitSeconds(5)); };
    s.component->StartRoutine("Race", race());
    s.engine.Step(0.02);
    // No step follows, so the inner Walk must be stopped, and its guard run, within this call.
    s.component->StopRoutine("Race");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(s.engine.routines().ActiveCount(), 0u);
}

TEST(RoutineRace, GameTimeHoldsWhilePausedAndRealTimeRunsOn) {
    Session s;
    size_t winner = 99;
    auto race = [&]() -> Routine { winner = co_await FirstOf(WaitSeconds(0.1f), WaitRealtime(0.3f)); };
    s.component->StartRoutine(race());
    // At scale 0 the 0.1 s of game time never passes, so the longer realtime wait wins although it
    // would lose at normal speed.
    Time::SetTimeScale(0);
    s.Seconds(0.4);
    EXPECT_EQ(winner, 1u);
    Time::SetTimeScale(1);
}

TEST(RoutineRace, TimeoutSaysWhetherTheWaitEndedInTime) {
    Session s;
    bool arrived = false;
    std::vector<bool> results;
    auto wait = [&](float limit) -> Routine {
        results.push_back(co_await Timeout(WaitUntil([&] { return arrived; }), limit));
    };
    // The condition stays false past the 0.1 s limit, giving false. The second wait has 1 s and
    // the condition turns true after one frame, giving true.
    s.component->StartRoutine(wait(0.1f));
    s.Seconds(0.2);
    s.component->StartRoutine(wait(1.0f));
    s.engine.Step(0.02);
    arrived = true;
    s.Seconds(0.1);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

namespace {
class Blinker : public Component {
public:
    int blinks = 0;
    // Never finishes by itself, so it ends only when stopped, and blinks shows how many frames it
    // lived through.
    Routine Blink() {
        for (;;) {
            co_await NextFrame();
            ++blinks;
        }
    }
};
}  // namespace

TEST(RoutineOwner, AMemberRoutineBelongsToItsComponentWhoeverStartsIt) {
    Session s;
    auto* blinker = s.engine.New("Blinker")->Add<Blinker>();
    // Started through another component, yet listed under the blinker, because Blink is the
    // blinker's own member function.
    s.component->StartRoutine("Blink", blinker->Blink());
    EXPECT_EQ(blinker->RoutineCount(), 1);
    EXPECT_EQ(s.component->RoutineCount(), 0);
    EXPECT_TRUE(blinker->IsRoutineRunning("Blink"));
    s.engine.Destroy(s.component);
    s.Seconds(0.1);
    EXPECT_GT(blinker->blinks, 0) << "the starter's end does not end the member's routine";
    s.engine.Destroy(blinker);
    s.engine.Step(0.02);
    EXPECT_EQ(s.engine.routines().ActiveCount(), 0u) << "the member's end ends it";
}

TEST(RoutineOwner, AnOwnedRoutineStaysOnTheStartersList) {
    Session s;
    auto* blinker = s.engine.New("Blinker")->Add<Blinker>();
    // Unlike StartRoutine, this keeps a member routine with the component that starts it, so the
    // blinker's StopAllRoutines below does not touch it.
    s.component->StartOwnedRoutine("Blink", blinker->Blink());
    EXPECT_EQ(s.component->RoutineCount(), 1);
    blinker->StopAllRoutines();
    s.engine.Step(0.02);
    EXPECT_TRUE(s.component->IsRoutineRunning("Blink"));
    s.component->StopRoutine("Blink");
    EXPECT_EQ(s.engine.routines().ActiveCount(), 0u);
}
