// Frame edges of keys, mouse and touches as game code reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

using namespace sortie;

namespace {

// The three answers for one key in one frame, compared as a whole. The lists of expected values
// below use this order: held, down, up.
struct KeyFrame {
    bool held, down, up;
    bool operator==(const KeyFrame&) const = default;
};

KeyFrame ReadKey(const char* key) { return {Input::GetKey(key), Input::GetKeyDown(key), Input::GetKeyUp(key)}; }

// Reads a key during the frame, early (OnFrame) and late (OnGui), to show
// that every reader of one frame sees the same state.
class KeyReader : public Component {
public:
    std::string key = "space";
    // Each list gains one entry per frame, so index 0 is frame 1 and late[1] is the OnGui read of
    // frame 2.
    std::vector<KeyFrame> early, late;
    void OnFrame() override { early.push_back(ReadKey(key.c_str())); }
    void OnGui() override { late.push_back(ReadKey(key.c_str())); }
};

// Presses the key from inside a frame, the way an on-screen control would.
class KeyPresserAtFrame : public Component {
public:
    uint64_t frame = 2;
    void OnFrame() override {
        // Feeds the source in the middle of a frame, when other components may already have read
        // the key.
        if (Time::frameCount() == frame) Input::Source().PressKey("space");
    }
};

}  // namespace

TEST(InputEdges, PressHoldAndReleaseShowOneFrameEachAtTheirEdges) {
    Engine engine;
    InputSource& src = Input::Source();
    std::vector<KeyFrame> seen;
    src.PressKey("w");
    engine.Step(0.02);
    seen.push_back(ReadKey("w"));
    engine.Step(0.02);
    seen.push_back(ReadKey("w"));
    src.ReleaseKey("w");
    EXPECT_TRUE(Input::GetKey("w")) << "a release shows only from the next frame";
    engine.Step(0.02);
    seen.push_back(ReadKey("w"));
    engine.Step(0.02);
    seen.push_back(ReadKey("w"));
    // Read after each of four steps: just pressed, still held, just released, at rest. Down and up
    // are each true in one frame, and up comes with held already false.
    EXPECT_EQ(seen, (std::vector<KeyFrame>{{true, true, false}, {true, false, false}, {false, false, true}, {false, false, false}}));
}

TEST(InputEdges, TapWithinOneFrameIsHeldAndDownForAFrameThenUp) {
    Engine engine;
    auto* reader = engine.New("reader")->Add<KeyReader>();
    // Press and release both arrive before the first step. The release is put off to the second
    // frame, so code that asks only whether the key is held still sees the tap.
    Input::Source().TapKey("space");
    engine.Run(3, 0.02);
    const std::vector<KeyFrame> expected{{true, true, false}, {false, false, true}, {false, false, false}};
    EXPECT_EQ(reader->early, expected);
    EXPECT_EQ(reader->late, expected);
}

TEST(InputEdges, PressFedDuringAFrameShowsFromTheNextFrameToEveryReader) {
    Engine engine;
    auto* reader = engine.New("reader")->Add<KeyReader>();
    engine.New("presser")->Add<KeyPresserAtFrame>()->frame = 2;
    engine.Run(3, 0.02);
    // OnGui comes after OnFrame in a frame, so this read follows the press and must still show the
    // old state. In frame 3 the early and late reads agree on the new press.
    EXPECT_EQ(reader->late[1], (KeyFrame{false, false, false})) << "readers after the press in frame 2 still see frame 2";
    EXPECT_EQ(reader->early[2], (KeyFrame{true, true, false}));
    EXPECT_EQ(reader->late[2], (KeyFrame{true, true, false}));
}

TEST(InputEdges, UnknownKeyNameIsRefusedWithOneError) {
    Engine engine;
    LogSink::Instance().Clear();
    // The capital letter makes the name unknown. The refused press and the two reads below share
    // one logged error.
    EXPECT_FALSE(Input::Source().PressKey("Space"));
    engine.Step(0.02);
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_EQ(LogSink::Instance().Count("Unknown key name \"Space\" (keys are lower case, e.g. \"left shift\", \"mouse 0\")"), 1);
}

TEST(InputEdges, MouseDeltaAndScrollBelongToTheFrameTheyArrivedBefore) {
    Engine engine;
    InputSource& src = Input::Source();
    // Sets a known position and lets a frame pass, so the delta checked below holds the later
    // moves and not the jump to this point.
    src.SetMousePosition({100, 100});
    engine.Step(0.02);
    src.MoveMouse({5, -3});
    // Moves before one step add up: 5 + 5 across and -3 + 0 down make (10, -3), taking the pointer
    // from (100, 100) to (110, 97). With nothing new before the next step, delta and scroll go
    // back to zero.
    src.MoveMouse({5, 0});
    src.AddScroll({0, 2});
    engine.Step(0.02);
    EXPECT_EQ(Input::mousePosition(), Vec2(110, 97));
    EXPECT_EQ(src.mouseDelta(), Vec2(10, -3));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 2));
    engine.Step(0.02);
    EXPECT_EQ(src.mouseDelta(), Vec2(0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0));
}

TEST(InputEdges, TouchGoesThroughItsPhasesAndATapShowsDownBeforeLifting) {
    Engine engine;
    InputSource& src = Input::Source();
    auto phaseOf = [&](int id) -> std::string {
        const Touch* t = src.FindTouch(id);
        if (!t) return "gone";
        // Indexed by the phase's number, so the words have to stay in the order of the TouchPhase
        // values.
        const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
        return names[static_cast<int>(t->phase)];
    };
    std::vector<std::string> slide, tap;
    src.TouchBegan(1, {10, 10});
    src.TouchBegan(2, {50, 50});
    // Finger 2 begins and ends before the first step. Its lift shows one frame later, so "began"
    // is still seen.
    src.TouchEnded(2, {50, 50});
    for (int frame = 0; frame < 5; ++frame) {
        // Events are fed before the step of the same pass, so the move appears at index 2 and the
        // lift at index 3. At index 1 nothing is fed and the finger reads "stationary".
        if (frame == 2) src.TouchMoved(1, {30, 10});
        if (frame == 3) src.TouchEnded(1, {30, 10});
        engine.Step(0.02);
        slide.push_back(phaseOf(1));
        tap.push_back(phaseOf(2));
        if (frame == 2) {
            EXPECT_EQ(src.FindTouch(1)->deltaPosition, Vec2(20, 0));
        }
    }
    EXPECT_EQ(slide, (std::vector<std::string>{"began", "stationary", "moved", "ended", "gone"}));
    EXPECT_EQ(tap, (std::vector<std::string>{"began", "ended", "gone", "gone", "gone"}));
}
