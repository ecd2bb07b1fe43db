/*
 * Starts routines and delayed calls on a component of a real engine, steps it by fixed frame
 * lengths and checks how far each one got. The routines write into Steps lists or counters that
 * the test owns, so the lists show what ran and in which order. Owner gives each test its own
 * engine, object and component. Tests that set the time scale to 0 set it back to 1 before they go
 * on, and the frame counts are chosen to run past the waits with a little to spare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "support/TestComponents.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

struct Steps {
    std::vector<std::string> seen;
};

// Leaves one entry on each side of a single wait, so a list of size 1 means still waiting or
// stopped, and size 2 means the wait ended.
Routine GameTimeWait(Steps& s, float seconds) {
    s.seen.push_back("start");
    co_await WaitSeconds(seconds);
    s.seen.push_back("woke");
}

// The loop has no exit, so the routine ends only when something outside ends it. It writes through
// a reference, so the counter has to live as long as the engine is still being stepped.
Routine RealTimeLoop(int& ticks) {
    for (;;) {
        co_await WaitRealtime(0.1f);
        ++ticks;
    }
}

Routine Child(Steps& s) {
    s.seen.push_back("child start");
    co_await NextFrame();
    s.seen.push_back("child end");
}

Routine Parent(Steps& s) {
    s.seen.push_back("parent start");
    // Awaiting a Routine runs it as part of this one: the line below may run only after the child
    // has passed its last statement.
    co_await Child(s);
    s.seen.push_back("parent end");
}

// Members are built in the order written, and object and component are made from the ones above
// them, so engine has to stay above object and object above component.
struct Owner {
    CallLog log;
    Engine engine;
    GameObject* object = engine.New("Owner");
    Quiet* component = object->Add<Quiet>();
};

}  // namespace

TEST(Routine, RunsAtOnceUpToItsFirstWait) {
    Owner o;
    Steps s;
    o.component->StartRoutine(GameTimeWait(s, 1.0f));
    // No Step has run yet, so StartRoutine itself must have carried the body to its first
    // co_await.
    EXPECT_EQ(s.seen, std::vector<std::string>{"start"});
}

TEST(Routine, GameTimeWaitStopsWhilePausedAndRealTimeWaitRunsOn) {
    Owner o;
    Steps s;
    int ticks = 0;
    o.component->StartRoutine(GameTimeWait(s, 0.5f));
    o.component->StartRoutine(RealTimeLoop(ticks));
    Time::SetTimeScale(0);
    for (int i = 0; i < 50; ++i) o.engine.Step(0.02);  // 1 s of real time while paused
    EXPECT_EQ(s.seen.size(), 1u) << "a game-time wait must not end while the game speed is 0";
    // 50 frames of 0.02 s hold at most ten waits of 0.1 s. Nine is accepted too, since the last
    // wait may run just past the final frame.
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 10);
    Time::SetTimeScale(1);
    // 26 frames give 0.52 s of game time, one frame more than the 0.5 s wait needs. It can only be
    // met now if the paused second counted for nothing.
    for (int i = 0; i < 26; ++i) o.engine.Step(0.02);
    EXPECT_EQ(s.seen.back(), "woke");
}

TEST(Routine, EveryWaitLastsIntoALaterFrame) {
    Owner o;
    Steps s;
    // A wait of zero seconds still suspends: "woke" is missing after StartRoutine and appears
    // after one step.
    o.component->StartRoutine(GameTimeWait(s, 0.0f));
    EXPECT_EQ(s.seen.size(), 1u);
    o.engine.Step(0.02);
    EXPECT_EQ(s.seen.size(), 2u);
}

TEST(Routine, ChildRunsToItsEndBeforeTheParentGoesOn) {
    Owner o;
    Steps s;
    o.component->StartRoutine(Parent(s));
    EXPECT_EQ(s.seen, (std::vector<std::string>{"parent start", "child start"}));
    o.engine.Step(0.02);
    // One step carries both routines: the child resumes and ends, and the parent goes on in the
    // same frame, not one later.
    EXPECT_EQ(s.seen, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
    EXPECT_EQ(o.component->RoutineCount(), 0);
}

TEST(Routine, StopByNameEndsEveryRoutineOfThatNameOnlyOnThatComponent) {
    Owner o;
    // Sits on the same object as the first component, so a stop that worked by object instead of
    // by component would show in d.
    Quiet* other = o.object->Add<Quiet>();
    Steps a, b, c, d;
    o.component->StartRoutine("Blink", GameTimeWait(a, 1));
    o.component->StartRoutine("Blink", GameTimeWait(b, 1));
    o.component->StartRoutine("Other", GameTimeWait(c, 1));
    other->StartRoutine("Blink", GameTimeWait(d, 1));
    o.component->StopRoutine("Blink");
    EXPECT_FALSE(o.component->IsRoutineRunning("Blink"));
    EXPECT_TRUE(o.component->IsRoutineRunning("Other"));
    EXPECT_TRUE(other->IsRoutineRunning("Blink"));
    // 60 frames are 1.2 s, longer than the 1 s waits: c and d reach two entries, while the stopped
    // a and b stay at one.
    o.engine.Run(60, 0.02);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
    EXPECT_EQ(c.seen.size(), 2u);
    EXPECT_EQ(d.seen.size(), 2u);
}

TEST(Routine, StopAllEndsOnlyThatComponentsRoutinesAndFreesThemAtOnce) {
    Owner o;
    Steps s;
    RoutineHandle h = o.component->StartRoutine(GameTimeWait(s, 1));
    EXPECT_TRUE(h.IsRunning());
    o.component->StopAllRoutines();
    // Nothing is stepped after the stop, so both the handle and the engine's total must already
    // have changed when StopAllRoutines returns. The handle can still be asked after its routine
    // is gone.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(o.engine.routines().ActiveCount(), 0u);
}

namespace {
// A routine that stops its own component's routines and would then touch
// `this` again if it were resumed.
class SelfStopper : public Component {
public:
    int resumedAfterStop = 0;
    Routine Run() {
        co_await NextFrame();
        // Called from inside the routine it stops, so the body still runs on to the next co_await.
        // That suspension has to be its last.
        StopAllRoutines();
        co_await NextFrame();
        ++resumedAfterStop;
    }
};

class Destroyer : public Component {
public:
    // The Ref is copied into the coroutine and stays usable across the wait, while after refers to
    // the test's own variable.
    Routine DestroyOwnerThenWait(Ref<GameObject> target, int& after) {
        co_await WaitSeconds(0.1f);
        Engine::Current().Destroy(target.get());
        co_await WaitSeconds(0.1f);
        ++after;
    }
};
}  // namespace

TEST(Routine, RoutineThatStopsItselfNeverResumes) {
    Owner o;
    auto* c = o.object->Add<SelfStopper>();
    c->StartRoutine(c->Run());
    // The first frame resumes the routine and lets it stop itself; the other four would show a
    // wrong resume in the counter.
    o.engine.Run(5, 0.02);
    EXPECT_EQ(c->resumedAfterStop, 0);
    EXPECT_EQ(c->RoutineCount(), 0);
}

TEST(Routine, DestroyingTheOwnerMidWaitEndsTheRoutine) {
    Owner o;
    auto* c = o.object->Add<Destroyer>();
    int after = 0;
    c->StartRoutine(c->DestroyOwnerThenWait(o.object, after));
    // 30 frames are 0.6 s, well past both 0.1 s waits. The component is gone by then, so the
    // checks read the test's counter and the engine's total and leave c alone.
    o.engine.Run(30, 0.02);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(o.engine.routines().ActiveCount(), 0u);
}

TEST(Routine, DeactivatingTheObjectEndsRoutinesButDisablingTheComponentDoesNot) {
    Owner o;
    Steps s, t;
    o.component->StartRoutine(GameTimeWait(s, 0.1f));
    o.component->SetEnabled(false);
    o.engine.Run(10, 0.02);
    EXPECT_EQ(s.seen.back(), "woke");
    // Switched on again so that the second half differs in one thing: the object, not the
    // component, is turned off.
    o.component->SetEnabled(true);
    o.component->StartRoutine(GameTimeWait(t, 0.1f));
    o.object->SetActive(false);
    o.engine.Run(10, 0.02);
    EXPECT_EQ(t.seen.size(), 1u);
    EXPECT_EQ(o.component->RoutineCount(), 0);
}

namespace {
Routine WaitForOther(RoutineHandle other, Steps& s) {
    co_await WaitForRoutine{other};
    s.seen.push_back("other done");
}
Routine EndOfFrameMark(Steps& s) {
    co_await EndOfFrame();
    s.seen.push_back("end of frame");
}
Routine UntilFlag(bool& flag, Steps& s) {
    // The condition captures flag by reference, so a change made between two steps is seen at a
    // later check.
    co_await WaitUntil([&] { return flag; });
    s.seen.push_back("flag");
}
}  // namespace

TEST(Routine, WaitsForRoutinesConditionsAndTheEndOfTheFrame) {
    Owner o;
    Steps a, b, c, d;
    bool flag = false;
    RoutineHandle first = o.component->StartRoutine(GameTimeWait(a, 0.1f));
    o.component->StartRoutine(WaitForOther(first, b));
    o.component->StartRoutine(EndOfFrameMark(c));
    o.component->StartRoutine(UntilFlag(flag, d));
    o.engine.Step(0.02);
    EXPECT_EQ(c.seen.size(), 1u) << "end-of-frame waits resume in the frame they began";
    EXPECT_TRUE(d.seen.empty());
    flag = true;
    // 0.2 s is enough for the first routine to finish its 0.1 s wait and for the one waiting on
    // its handle to follow.
    o.engine.Run(10, 0.02);
    EXPECT_EQ(d.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
}

TEST(DelayedCall, RunsOnceAfterItsDelayInGameTimeAndCanBeCancelled) {
    Owner o;
    int calls = 0, cancelled = 0;
    o.component->Invoke("Disable", 0.1f, [&] { ++calls; });
    o.component->Invoke("Never", 0.1f, [&] { ++cancelled; });
    EXPECT_TRUE(o.component->IsInvoking("Disable"));
    o.component->CancelInvoke("Never");
    EXPECT_FALSE(o.component->IsInvoking("Never"));
    Time::SetTimeScale(0);
    // 0.4 s of real time at speed 0, four times the delay, must not bring the call. The 0.2 s at
    // normal speed below must bring it once, without repeats.
    o.engine.Run(20, 0.02);
    EXPECT_EQ(calls, 0);
    Time::SetTimeScale(1);
    o.engine.Run(10, 0.02);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(o.component->IsInvoking("Disable"));
}

TEST(DelayedCall, DiesWithItsOwner) {
    Owner o;
    int calls = 0;
    o.component->Invoke("Later", 0.1f, [&] { ++calls; });
    // Destroys the component alone; its object stays, yet the pending call has to go with the
    // component.
    o.engine.Destroy(o.component);
    o.engine.Run(20, 0.02);
    EXPECT_EQ(calls, 0);
}
