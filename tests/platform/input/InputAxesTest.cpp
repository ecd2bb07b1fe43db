// The engine's named axes and buttons from keys, mouse and game pad.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace sortie;

TEST(InputAxes, NamedAxesReadTheirDefaultInputs) {
    struct Case {
        const char* axis;
        std::function<void(InputSource&)> feed;
        float expected;
    };
    // The expected values show the scales: 30 units of mouse travel give 3 and one scroll notch
    // gives 0.1, a factor of 0.1 in both. Two opposite keys cancel to 0, and pad values pass
    // unchanged until they leave the range -1 to 1.
    const Case cases[] = {
        {"Horizontal", [](InputSource& s) { s.PressKey("d"); }, 1},
        {"Horizontal", [](InputSource& s) { s.PressKey("left"); }, -1},
        {"Horizontal", [](InputSource& s) { s.PressKey("a"); s.PressKey("d"); }, 0},
        {"Vertical", [](InputSource& s) { s.SetPadAxis("left y", -0.4f); }, -0.4f},
        {"Mouse X", [](InputSource& s) { s.MoveMouse({30, 0}); }, 3},
        {"Mouse Y", [](InputSource& s) { s.MoveMouse({0, -20}); }, -2},
        {"Mouse Scroll Wheel", [](InputSource& s) { s.AddScroll({0, 1}); }, 0.1f},
        {"Joystick Look X", [](InputSource& s) { s.SetPadAxis("right x", 0.75f); }, 0.75f},
        {"Joystick Look Y", [](InputSource& s) { s.SetPadAxis("right y", 2.0f); }, 1},  // pad axes clamp
        {"Xbox L Trigger", [](InputSource& s) { s.SetPadAxis("left trigger", 0.5f); }, 0.5f},
    };
    for (const Case& c : cases) {
        // A new engine for each case, because the keys pressed in one are not released before the
        // next.
        Engine engine;
        engine.Step(0.02);
        // Input fed between two steps is seen from the following step, so the read comes after
        // that one.
        c.feed(Input::Source());
        engine.Step(0.02);
        // Reads the raw value, since GetAxis would still be ramping up for the key cases.
        EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), c.expected) << c.axis;
    }
}

TEST(InputAxes, KeyAxisRampsAtItsSensitivityAndFallsBackAtItsGravity) {
    Engine engine;
    Input::Source().PressKey("d");
    engine.Step(0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0) << "the first read starts from rest";
    engine.Step(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5);  // 3 per second
    // Five more steps would add 1.5 to the 0.3 reached so far, so the axis must stop at 1.
    engine.Run(5, 0.1);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
    // Both changes arrive between the same two frames, so the axis swings straight from one side
    // to the other. Ramping down from 1 would give 0.7; dropping to 0 first gives 0 - 0.3 = -0.3.
    Input::Source().ReleaseKey("d");
    Input::Source().PressKey("a");
    engine.Step(0.1);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5) << "reversing starts from the centre";
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1);
}

// "b" and "pad y" both hold "Fire Mode". The button goes down with the first of them and up with
// the last, so letting go of "b" while the pad key is held gives no edge.
TEST(InputAxes, NamedButtonsHaveEdgesAndAnyOfTheirKeysHoldsThem) {
    Engine engine;
    InputSource& src = Input::Source();
    src.PressKey("b");
    engine.Step(0.02);
    EXPECT_TRUE(Input::GetButtonDown("Fire Mode"));
    src.PressKey("pad y");
    engine.Step(0.02);
    EXPECT_FALSE(Input::GetButtonDown("Fire Mode")) << "a second key on a held button is no new press";
    src.ReleaseKey("b");
    engine.Step(0.02);
    EXPECT_TRUE(Input::GetButton("Fire Mode"));
    EXPECT_FALSE(Input::GetButtonUp("Fire Mode"));
    src.ReleaseKey("pad y");
    engine.Step(0.02);
    EXPECT_TRUE(Input::GetButtonUp("Fire Mode"));
    // Pressed and released before the step, yet the button still reads as held in that frame.
    src.TapKey("z");
    engine.Step(0.02);
    EXPECT_TRUE(Input::GetButton("Prone"));
}

TEST(InputAxes, UnknownNamesReadZeroWithOneErrorEach) {
    Engine engine;
    LogSink::Instance().Clear();
    EXPECT_EQ(Input::GetAxis("Strafe"), 0);
    // Read a second time so that the count of 1 below shows one error for the name, not one for
    // each read.
    EXPECT_EQ(Input::GetAxis("Strafe"), 0);
    EXPECT_FALSE(Input::GetButtonDown("Shoot"));
    EXPECT_EQ(LogSink::Instance().Count("Input axis \"Strafe\" is not set up"), 1);
    EXPECT_EQ(LogSink::Instance().Count("Input button \"Shoot\" is not set up"), 1);
    // A refused binding must leave nothing behind, so the button is still unknown afterwards.
    EXPECT_FALSE(Input::System().bindings().SetButton({"Shoot", {"mouse 9"}}));
    EXPECT_FALSE(Input::HasButton("Shoot"));
}
