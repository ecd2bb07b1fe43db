// On-screen sticks and pads, and the named virtual buttons.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"

using namespace sortie;

namespace {

// Sets up a stick of radius 100 centred at (200, 200) and a pad that begins at x = 640, leaving a
// free strip between them. Each test gets its own engine and controls.
class TouchControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls = &engine.Service<TouchControls>();
        controls->AddStick("Move", {200, 200}, 100);
        controls->AddPad("Look", {640, 0}, {1280, 720});
    }
    // Feeds one touch event and runs one frame, so the caller can read the result straight away.
    // Each call therefore costs a frame, which matters where a value lasts for one frame.
    void Finger(int id, TouchPhase phase, Vec2 p) {
        InputSource& src = Input::Source();
        if (phase == TouchPhase::Began) src.TouchBegan(id, p);
        if (phase == TouchPhase::Moved) src.TouchMoved(id, p);
        if (phase == TouchPhase::Ended) src.TouchEnded(id, p);
        engine.Step(0.02);
    }
    Vec2 Move() { return {TouchInput::GetAxis("Horizontal"), TouchInput::GetAxis("Vertical")}; }
    Engine engine;
    // Points into the engine's service; the fixture does not own it.
    TouchControls* controls = nullptr;
};

}  // namespace

TEST_F(TouchControlsTest, StickGivesItsDeflectionAndReturnsToZeroOnRelease) {
    // 50 right of the centre with a radius of 100 gives 0.5.
    Finger(1, TouchPhase::Began, {250, 200});
    EXPECT_EQ(Move(), Vec2(0.5f, 0));
    Finger(1, TouchPhase::Moved, {200, 400});
    EXPECT_EQ(Move(), Vec2(0, 1)) << "beyond the rim the stick stays at full deflection";
    // An offset of (-60, -80) is exactly 100 long, right on the rim, so each part is divided by
    // 100 and nothing is cut off.
    Finger(1, TouchPhase::Moved, {140, 120});
    EXPECT_NEAR(Move().x, -0.6f, 1e-5);
    EXPECT_NEAR(Move().y, -0.8f, 1e-5);
    Finger(1, TouchPhase::Ended, {140, 120});
    EXPECT_EQ(Move(), Vec2(0));
    // A finger resting at the centre would read 0 as well, so the touch itself is checked too.
    EXPECT_FALSE(TouchInput::IsAxisTouched("Horizontal"));
}

TEST_F(TouchControlsTest, PadGivesThisFramesDragOnly) {
    Finger(2, TouchPhase::Began, {900, 300});
    EXPECT_EQ(TouchInput::GetAxis("Mouse X"), 0);
    // A drag of (50, -20) gives 5 and -2, a factor of 0.1. Landing alone gave 0, as there was no
    // earlier point to measure from.
    Finger(2, TouchPhase::Moved, {950, 280});
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 5);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse Y"), -2);
    engine.Step(0.02);
    EXPECT_EQ(TouchInput::GetAxis("Mouse X"), 0) << "a resting finger does not turn the view";
}

TEST_F(TouchControlsTest, FingersTakeOnlyTheControlTheyLandOnWhileItIsShownAndEnabled) {
    Finger(1, TouchPhase::Began, {500, 200});  // between the stick and the pad
    Finger(1, TouchPhase::Moved, {220, 200});  // slides onto the stick
    EXPECT_EQ(Move(), Vec2(0));
    controls->SetVisible("Move", false);
    // What a finger holds is settled where and when it lands. This one lands on a hidden stick and
    // gets nothing, even once the stick is shown again; finger 3, landing afterwards at the same
    // point, takes it.
    Finger(2, TouchPhase::Began, {250, 200});
    EXPECT_EQ(Move(), Vec2(0));
    controls->SetVisible("Move", true);
    Finger(3, TouchPhase::Began, {250, 200});
    EXPECT_EQ(Move(), Vec2(0.5f, 0));
    controls->SetEnabled("Move", false);
    engine.Step(0.02);
    EXPECT_EQ(Move(), Vec2(0)) << "disabling lets go of the finger";
}

TEST_F(TouchControlsTest, WithoutAFingerTheStickAxesFallBackToTheKeys) {
    Input::Source().PressKey("d");
    // One second is ample for the key's ramp to reach full deflection.
    engine.Run(20, 0.05);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 1);
    // "d" is still held, but a finger 20 left of the centre takes over and gives -0.2.
    Finger(1, TouchPhase::Began, {180, 200});
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), -0.2f);
}

TEST(CrossInput, VirtualButtonEdgesFollowTheFrameRulesAndTapsAreNotLost) {
    Engine engine;
    engine.Step(0.02);
    // Set between frames, so it shows after the next step, as a real key would.
    CrossInput::SetButtonDown("Fire");
    EXPECT_FALSE(CrossInput::GetButton("Fire"));
    engine.Step(0.02);
    EXPECT_TRUE(CrossInput::GetButtonDown("Fire"));
    EXPECT_TRUE(CrossInput::GetButton("Fire"));
    engine.Step(0.02);
    EXPECT_FALSE(CrossInput::GetButtonDown("Fire"));
    EXPECT_TRUE(CrossInput::GetButton("Fire"));
    CrossInput::SetButtonUp("Fire");
    engine.Step(0.02);
    EXPECT_TRUE(CrossInput::GetButtonUp("Fire"));
    EXPECT_FALSE(CrossInput::GetButton("Fire"));

    CrossInput::SetButtonDown("Reload");
    // Both calls come before one step. The press gets a frame of its own and the release follows
    // in the next.
    CrossInput::SetButtonUp("Reload");
    engine.Step(0.02);
    EXPECT_TRUE(CrossInput::GetButtonDown("Reload"));
    EXPECT_TRUE(CrossInput::GetButton("Reload"));
    engine.Step(0.02);
    EXPECT_TRUE(CrossInput::GetButtonUp("Reload"));
}

TEST(CrossInput, KeysBoundToTheSameNameHoldTheButtonAndAxesTakeTheStrongerValue) {
    Engine engine;
    Input::Source().PressKey("space");
    engine.Step(0.02);
    EXPECT_TRUE(CrossInput::GetButtonDown("Jump"));
    EXPECT_FALSE(CrossInput::GetButton("Crouch"));
    CrossInput::SetAxis("Xbox L Trigger", 0.3f);
    // No step in between: an axis value that was set can be read at once, unlike a button.
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Xbox L Trigger"), 0.3f);
    // The 0.3 set above still stands; the pad's 0.9 wins because it is larger.
    Input::Source().SetPadAxis("left trigger", 0.9f);
    engine.Step(0.02);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Xbox L Trigger"), 0.9f);
    EXPECT_EQ(CrossInput::GetAxis("No Such Axis"), 0);
}
