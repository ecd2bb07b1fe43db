/*
 * Checks the easing curves by themselves, then the tweens that use them to drive an object's
 * scale, position or a plain value over time. The fixture's engine is stepped by hand in 0.1 s
 * frames, so progress at each check can be worked out: five steps are half of a one-second tween.
 * A tween is started through TweenSystem, watched through its TweenHandle, and ends by finishing,
 * by being cancelled or replaced, or with its object. Time scale decides whether game-time tweens
 * advance; those marked realTime ignore it.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"

using namespace sortie;

TEST(Easing, EveryCurveStartsExactlyAtZeroAndEndsExactlyAtOne) {
    // Walks the enum's own name table, so a curve added there is tested without touching this
    // loop.
    for (auto& [ease, name] : EnumNames<Ease>::Values()) {
        SCOPED_TRACE(name);
        // Compared exactly and not within a tolerance, because a finished tween relies on the
        // value 1 to land precisely on its target. Progress outside 0 to 1 is clamped to the
        // nearer end.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
    }
}

TEST(Easing, CurvesHaveTheirShape) {
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
    // Worked by hand: 0.5 squared is 0.25, and the Out form mirrors it as 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_LT(Evaluate(Ease::InOutSine, 0.25f), 0.25f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);  // pulls back before it goes
    float peak = 0;
    // Samples the curve at 0.01 to 0.99 and keeps the highest value, since the place of the peak
    // does not matter here. The ends are left out; they are exactly 0 and 1.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);  // overshoots the target, then settles on it
    EXPECT_LT(peak, 1.15f);
}

namespace {
struct TweenFixture : ::testing::Test {
    // Must stay declared above star, whose initializer calls engine.New: members are initialized
    // in the order of their declaration.
    Engine engine;
    GameObject* star = engine.New("Star");
};
}  // namespace

TEST_F(TweenFixture, RealTimeTweenRunsWhileTheGameIsPausedAndAGameTimeOneWaits) {
    GameObject* other = engine.New("Row");
    // With the scale at zero, game time stands still while the steps below still advance real
    // time.
    Time::SetTimeScale(0);
    bool realDone = false;
    star->transform().SetLocalScale(Vec3(2));
    TweenHandle real = TweenSystem::Get().ScaleTo(*star, Vec3(1), 0.5f,
                                              {.ease = Ease::OutBack, .realTime = true, .onComplete = [&] { realDone = true; }});
    TweenHandle game = TweenSystem::Get().ScaleTo(*other, Vec3(3), 0.5f);
    // Four steps make 0.4 of the 0.5 s. The tween is unfinished, yet the scale has run from 2 to
    // below 1, because OutBack exceeds 1 late in its course.
    engine.Run(4, 0.1);
    EXPECT_FALSE(realDone);
    EXPECT_TRUE(real.IsRunning());
    EXPECT_LT(star->transform().localScale().x, 1.0f);  // past the target on the bounce
    engine.Step(0.1);
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(real.IsRunning());
    EXPECT_EQ(star->transform().localScale(), Vec3(1));
    // The game-time tween has made no progress at all but still counts as running, so a pause
    // neither ends nor drops it.
    EXPECT_EQ(other->transform().localScale(), Vec3(1));
    EXPECT_TRUE(game.IsRunning());

    Time::SetTimeScale(1);
    // The full 0.5 s of game time is still needed after the pause.
    engine.Run(5, 0.1);
    EXPECT_EQ(other->transform().localScale(), Vec3(3));
    EXPECT_FALSE(TweenSystem::Get().IsTweening(*other));
}

TEST_F(TweenFixture, ElementSlidesAlongItsEasingCurveAndEndsOnItsTarget) {
    auto* panel = engine.New("Panel")->Add<RectTransform>();
    panel->SetAnchoredPosition(Vec2(0, -200));
    TweenSystem::Get().MoveAnchored(*panel, Vec2(0, 0), 1.0f, {.ease = Ease::OutBack});
    engine.Run(5, 0.1);
    // Half way in time is not half way in distance: the expected height is the start plus 200
    // times the eased value at 0.5.
    EXPECT_NEAR(panel->anchoredPosition().y, -200 + 200 * Evaluate(Ease::OutBack, 0.5f), 1e-2);
    engine.Run(3, 0.1);
    EXPECT_GT(panel->anchoredPosition().y, 0);  // past the target before settling
    // The tenth step completes the second. The final position is compared exactly, so no overshoot
    // or rounding may remain.
    engine.Run(2, 0.1);
    EXPECT_EQ(panel->anchoredPosition(), Vec2(0, 0));
    EXPECT_FALSE(TweenSystem::Get().IsTweening(panel->gameObject()));
}

TEST_F(TweenFixture, LinearTweenMovesFromItsStartByEachLaterFrame) {
    star->transform().SetPosition(Vec3(0, 0, 0));
    TweenSystem::Get().MoveTo(*star, Vec3(10, 0, 0), 1.0f);
    // Three steps of 0.1 s at 10 units a second give 3, so the first step after the start already
    // counts. No ease is passed, which means linear.
    engine.Run(3, 0.1);
    EXPECT_NEAR(star->transform().position().x, 3, 1e-4);
}

TEST_F(TweenFixture, CancelByObjectStopsItsTweensWithoutTheirCallback) {
    bool called = false;
    TweenSystem::Get().ScaleTo(*star, Vec3(4), 1.0f, {.onComplete = [&] { called = true; }});
    TweenSystem::Get().MoveLocalTo(*star, Vec3(0, 5, 0), 1.0f);
    engine.Run(2, 0.1);
    EXPECT_TRUE(TweenSystem::Get().IsTweening(*star));
    // Returns how many tweens it ended: the scale and the position one.
    EXPECT_EQ(TweenSystem::Get().Cancel(*star), 2);
    const Vec3 held = star->transform().localScale();
    // Two seconds is longer than either tween would have lasted. The scale must stay where the
    // cancel caught it, neither jumping to its end value nor going back.
    engine.Run(20, 0.1);
    EXPECT_FALSE(called);
    EXPECT_EQ(star->transform().localScale(), held);
    EXPECT_FALSE(TweenSystem::Get().IsTweening(*star));
}

TEST_F(TweenFixture, NewTweenOfTheSamePropertyReplacesTheRunningOne) {
    TweenHandle first = TweenSystem::Get().ScaleTo(*star, Vec3(4), 1.0f);
    TweenHandle position = TweenSystem::Get().MoveTo(*star, Vec3(1, 0, 0), 1.0f);
    // Only a tween of the same property is replaced. The position tween on the same object goes
    // on, and the first scale tween must not write again, or the scale would not settle at 0.
    TweenHandle second = TweenSystem::Get().ScaleTo(*star, Vec3(0), 0.2f);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(position.IsRunning());
    engine.Run(3, 0.1);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(star->transform().localScale(), Vec3(0));
}

TEST_F(TweenFixture, TweenOfADestroyedObjectEndsSilently) {
    bool called = false;
    // The setter does nothing; star is passed only as the owner, whose destruction has to end the
    // tween.
    TweenHandle h = TweenSystem::Get().Value(*star, 0, 1, 1.0f, [](float) {}, {.onComplete = [&] { called = true; }});
    engine.Destroy(star);
    engine.Step(0.1);
    EXPECT_FALSE(h.IsRunning());
    engine.Run(20, 0.1);
    EXPECT_FALSE(called);
    // The tween must also leave the system's list, not just go quiet.
    EXPECT_EQ(TweenSystem::Get().RunningCount(), 0);
}

namespace {
// Grows an element like the menus do and notes when the routine saw it end.
class Grower : public Component {
public:
    GameObject* target = nullptr;
    // Stays negative until the routine has seen the tween finish, so a routine that never resumes
    // fails the check.
    float endedAt = -1;
    void Begin() { StartRoutine("Grow", Grow()); }

private:
    Routine Grow() {
        // Both the delay and the tween use real time, because the test runs with the time scale at
        // 0 and a wait in game time would not end.
        co_await WaitRealtime(0.2f);
        TweenHandle h = TweenSystem::Get().ScaleTo(*target, Vec3(1), 0.3f, {.ease = Ease::OutBack, .realTime = true});
        // Suspends the routine until the handle's tween is over, so the time noted next is the
        // moment the routine learned of it.
        co_await WaitForTween(h);
        endedAt = Time::realTime();
    }
};
}  // namespace

TEST_F(TweenFixture, RoutineWaitsForATweenInRealTime) {
    auto* grower = engine.New("Menu")->Add<Grower>();
    grower->target = star;
    star->transform().SetLocalScale(Vec3(0));
    Time::SetTimeScale(0);
    grower->Begin();
    engine.Run(10, 0.1);
    // The tolerance is slightly more than one 0.1 s step, since a routine can resume only on a
    // frame.
    EXPECT_NEAR(grower->endedAt, 0.5f, 0.11f);  // 0.2 s of delay, then 0.3 s of tween
    EXPECT_EQ(star->transform().localScale(), Vec3(1));
}
