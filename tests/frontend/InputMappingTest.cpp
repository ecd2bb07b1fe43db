// Desktop devices onto the game's input: keys and buttons onto the named
// buttons and the move stick, the mouse onto the look only while captured,
// clicks and touches onto the UI and the touch sticks, and game pads.
#include <gtest/gtest.h>

#include "FrontendTestSupport.h"
#include "frontend/InputMapping.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/KeyNames.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace sortie::frontend_test {
namespace {

using frontend::InputMapping;

// Only the scancode says which key it is. In SDL that is the key's place on the keyboard, not the
// letter the player's layout puts there.
SDL_Event Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    return e;
}
SDL_Event MouseButton(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// The position is in window points from the top-left; dx and dy are the movement since the last
// event, given separately because a captured mouse has movement but no useful position.
SDL_Event MouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}
// SDL gives a finger's place as fractions of the window from the top-left, so the tests divide
// pixels by 1280 and 720. The touch device is the same each time and the id tells fingers apart.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// Takes -1 to 1 for a stick or 0 to 1 for a trigger. The cast drops the fraction (0.6 becomes
// 19660), so tests compare the axis with a small tolerance.
SDL_Event PadAxis(Uint8 axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = static_cast<Sint16>(value * 32767);
    return e;
}
SDL_Event PadButton(Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

// The test scene's HUD on a 1280 x 720 screen, its button's centre at
// (1140, 80) from the bottom-left, fed through the mapping frame by frame.
class InputMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.LoadSceneNow("FrontendTest"));
        input = std::make_unique<InputMapping>();
        // The engine has to be given the bindings too, so a test that replaces the mapping must
        // make this call again.
        input->ApplyBindings(engine);
    }
    // The rule is set through a free function and outlives the fixture, while the tests' rules
    // refer to their own local variables. Clearing it keeps the next test from calling one of
    // those.
    void TearDown() override { frontend::SetMouseCaptureRule(nullptr); }

    void Feed(const SDL_Event& e) { input->Handle(e, engine, space); }
    // One turn of the game loop: capture is settled from the events fed so far, then the engine
    // steps 0.02 s with that input. Tests feed first and look at the result after this call.
    void Frame() {
        input->UpdateCapture(engine, cursor);
        engine.Step(0.02);
    }
    std::string Status() { return engine.FindByName("Status")->Find<Text>()->text; }
    int Clicks() { return engine.FindByName("ActionButton")->Find<Button>()->clickCount(); }

    Engine engine{ContentConfig()};
    std::unique_ptr<InputMapping> input;
    frontend::PointerSpace space;  // 1280 x 720 points and pixels
    Vec2 cursor{0, 0};
};

TEST(KeyNames, EveryKeyTheMappingNamesIsOneTheEngineKnows) {
    int named = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const std::string name = frontend::KeyNameOf(static_cast<SDL_Scancode>(code));
        // An empty name marks a scancode the mapping does not use. The minimum count at the end
        // keeps the test from passing when hardly any key has a name.
        if (name.empty()) continue;
        ++named;
        EXPECT_TRUE(keys::IsKnown(name)) << name;
    }
    EXPECT_GE(named, 90);
}

TEST_F(InputMappingTest, DesktopKeysAndButtonsHoldTheGamesNamedButtons) {
    struct Case {
        SDL_Event down, up;
        const char* button;
    };
    const Case cases[] = {
        {Key(SDL_SCANCODE_R, true), Key(SDL_SCANCODE_R, false), "Reload"},
        {Key(SDL_SCANCODE_SPACE, true), Key(SDL_SCANCODE_SPACE, false), "Jump"},
        {Key(SDL_SCANCODE_C, true), Key(SDL_SCANCODE_C, false), "Crouch"},
        {Key(SDL_SCANCODE_E, true), Key(SDL_SCANCODE_E, false), "Use"},
        {Key(SDL_SCANCODE_Q, true), Key(SDL_SCANCODE_Q, false), "Select Next Weapon"},
        {Key(SDL_SCANCODE_G, true), Key(SDL_SCANCODE_G, false), "Grenade"},
        {Key(SDL_SCANCODE_L, true), Key(SDL_SCANCODE_L, false), "Rocket"},
        {Key(SDL_SCANCODE_ESCAPE, true), Key(SDL_SCANCODE_ESCAPE, false), "Pause"},
        {MouseButton(SDL_BUTTON_LEFT, true, 600, 300), MouseButton(SDL_BUTTON_LEFT, false, 600, 300), "Fire"},
        {MouseButton(SDL_BUTTON_RIGHT, true, 600, 300), MouseButton(SDL_BUTTON_RIGHT, false, 600, 300), "Zoom"},
        {PadButton(SDL_CONTROLLER_BUTTON_A, true), PadButton(SDL_CONTROLLER_BUTTON_A, false), "Jump"},
    };
    // The mapping lives through all the rows, so each must release what it pressed. The Escape row
    // also switches the mouse capture on, which means the two mouse rows after it run captured.
    for (const Case& c : cases) {
        Feed(c.down);
        Frame();
        EXPECT_TRUE(CrossInput::GetButton(c.button)) << c.button;
        // The press shows as down in the frame that first sees it, so this has to be read before
        // another frame runs.
        EXPECT_TRUE(CrossInput::GetButtonDown(c.button)) << c.button;
        Feed(c.up);
        Frame();
        EXPECT_FALSE(CrossInput::GetButton(c.button)) << c.button;
    }
}

TEST_F(InputMappingTest, WasdAndTheLeftStickDriveTheMoveAxesAndTheKeysCanBeRebound) {
    Feed(Key(SDL_SCANCODE_W, true));
    Feed(Key(SDL_SCANCODE_A, true));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
    // The raw axis jumps straight to its end, and left is the negative one. The eased axis below
    // needs several frames to pass half way.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
    // No finger on the stick: the keys, easing in as the engine's key axes do.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_LT(TouchInput::GetAxis("Horizontal"), -0.5f);
    Feed(Key(SDL_SCANCODE_W, false));
    Feed(Key(SDL_SCANCODE_A, false));
    // SDL's stick axes grow downwards, so -1 is up, and the mapping has to flip it to make
    // Vertical 1.
    Feed(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -1));  // pushed away from the player
    Frame();
    EXPECT_NEAR(Input::GetAxisRaw("Vertical"), 1, 1e-4);

    frontend::ControlSettings mine = frontend::DefaultControls();
    for (frontend::ActionKeys& a : mine.bindings) {
        if (a.action == "Move Forward") a.keys = {"i"};
        if (a.action == "Fire") a.keys = {"f"};
    }
    // The mapping takes its settings when it is made, so rebinding here means a new one.
    input = std::make_unique<InputMapping>(mine);
    input->ApplyBindings(engine);
    // The stick was left pushed up. Unless it is centred, it could hold Vertical at 1 and hide
    // that W no longer moves the player.
    Feed(PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0));
    Feed(Key(SDL_SCANCODE_W, true));
    Feed(Key(SDL_SCANCODE_F, true));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
    EXPECT_TRUE(CrossInput::GetButton("Fire"));
    Feed(Key(SDL_SCANCODE_I, true));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
}

TEST_F(InputMappingTest, TheMouseLooksOnlyWhileCaptured) {
    Feed(MouseMotion(600, 300, 0, 0));
    Frame();
    Feed(MouseMotion(700, 300, 100, 0));
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0);  // pointing at the UI turns nothing
    // The engine measures from the bottom-left, so 300 down from the top is 720 - 300 = 420.
    EXPECT_EQ(Input::mousePosition(), Vec2(700, 420));

    // Holding the left button over the scene grabs the view while held.
    Feed(MouseButton(SDL_BUTTON_LEFT, true, 700, 300));
    Frame();
    EXPECT_TRUE(input->captured());
    // The position jumps to the corner here, yet only the relative 10 and 5 may turn the view.
    Feed(MouseMotion(0, 0, 10, 5));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse X"), 1.0f);   // a tenth a pixel
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -0.5f);  // moving down looks down
    Feed(MouseButton(SDL_BUTTON_LEFT, false, 700, 300));
    Frame();
    EXPECT_FALSE(input->captured());

    // Escape toggles it; the game's rule, once set, decides alone.
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    EXPECT_TRUE(input->captured());
    Feed(Key(SDL_SCANCODE_ESCAPE, false));
    // The release and this second press reach the mapping before the same frame, and the press
    // must still toggle the capture.
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    EXPECT_FALSE(input->captured());
    bool playing = true;
    frontend::SetMouseCaptureRule([&] { return playing; });
    Feed(Key(SDL_SCANCODE_ESCAPE, false));
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    EXPECT_TRUE(input->captured());
    // No event is fed this time. The rule reads the flag by reference and is asked again when the
    // frame updates the capture, so changing the flag is enough to free the mouse.
    playing = false;
    Frame();
    EXPECT_FALSE(input->captured());
}

TEST_F(InputMappingTest, ClicksAndTapsPressUIButtonsWhereTheyAreOnScreen) {
    // A high-density window: events come in points, half the pixels.
    space = {640, 360, 1280, 720};
    // 570 points are 1140 pixels across; 320 points are 640 pixels down, or 80 from the bottom.
    // That is the button's centre, which would be missed if points were taken for pixels.
    Feed(MouseMotion(570, 320, 0, 0));
    Feed(MouseButton(SDL_BUTTON_LEFT, true, 570, 320));
    Frame();
    EXPECT_FALSE(input->captured());  // a press on a control is the UI's
    Feed(MouseButton(SDL_BUTTON_LEFT, false, 570, 320));
    Frame();
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(Status(), "Clicked");

    // Fingers come as fractions, so the same button is found without the points-to-pixels scale
    // the mouse needs.
    Feed(Finger(SDL_FINGERDOWN, 7, 1140.0f / 1280, 1 - 80.0f / 720));
    Frame();
    Feed(Finger(SDL_FINGERUP, 7, 1140.0f / 1280, 1 - 80.0f / 720));
    Frame();
    EXPECT_EQ(Clicks(), 2);

    // With the mouse captured the hidden cursor presses nothing.
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    ASSERT_TRUE(input->captured());
    Feed(MouseButton(SDL_BUTTON_LEFT, true, 570, 320));
    Frame();
    Feed(MouseButton(SDL_BUTTON_LEFT, false, 570, 320));
    Frame();
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(InputMappingTest, FingersDriveTheOnScreenSticksAndFreeACapturedMouse) {
    engine.Service<TouchControls>().AddStick("Move", {200, 200}, 100);
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    ASSERT_TRUE(input->captured());
    Feed(Finger(SDL_FINGERDOWN, 3, 200.0f / 1280, 1 - 200.0f / 720));
    Frame();
    // The stick has its centre at 200 and a radius of 100, so a finger at 250 pushes it (250 -
    // 200) / 100 = 0.5 to the right.
    Feed(Finger(SDL_FINGERMOTION, 3, 250.0f / 1280, 1 - 200.0f / 720));
    Frame();
    EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 0.5f, 1e-3);
    EXPECT_FALSE(input->captured());
    Feed(Finger(SDL_FINGERUP, 3, 250.0f / 1280, 1 - 200.0f / 720));
    Frame();
    EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0);
}

TEST_F(InputMappingTest, TriggersPressFireAndZoomWithoutFlickeringNearTheMiddle) {
    struct Step {
        float right, left;
        bool fire, zoom;
    };
    // The steps build on each other. The right trigger presses at 0.6, holds at 0.4, lets go at
    // 0.2 and stays off at 0.45: a press needs more than 0.45, while one already held survives
    // down to 0.4. In a different order the same values would give other results.
    const Step steps[] = {{0.6f, 0, true, false}, {0.4f, 0.6f, true, true}, {0.2f, 0.4f, false, true}, {0.45f, 0, false, false}};
    for (const Step& s : steps) {
        Feed(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, s.right));
        Feed(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, s.left));
        Frame();
        EXPECT_EQ(CrossInput::GetButton("Fire"), s.fire) << s.right;
        EXPECT_EQ(CrossInput::GetButton("Zoom"), s.zoom) << s.left;
        EXPECT_NEAR(Input::GetAxisRaw("Xbox R Trigger"), s.right, 1e-3);
    }
}

TEST_F(InputMappingTest, LosingTheWindowsFocusLetsGoOfEverything) {
    Feed(Key(SDL_SCANCODE_W, true));
    Feed(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1));
    Feed(Key(SDL_SCANCODE_ESCAPE, true));
    Frame();
    // Without these two checks the zeros at the end could come from input that never arrived.
    ASSERT_EQ(Input::GetAxisRaw("Vertical"), 1);
    ASSERT_TRUE(CrossInput::GetButton("Fire"));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key, trigger or Escape release is fed, so this event alone has to clear all three.
    Feed(lost);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0);
    EXPECT_FALSE(CrossInput::GetButton("Fire"));
    EXPECT_FALSE(input->captured());
}

// The tutorial shows the phone's layout on a desktop too: while it shows,
// the mouse's left button is a finger on the sticks and never grabs the
// view; once it is hidden again the mouse looks as before.
TEST_F(InputMappingTest, WhileTheGameShowsThePhoneLayoutTheMouseIsAFinger) {
    TouchControls& touch = engine.Service<TouchControls>();
    touch.AddStick("Move", {200, 200}, 100);
    bool playing = true;
    // The rule asks for capture throughout, so it is the shown layout that keeps the mouse free
    // here.
    frontend::SetMouseCaptureRule([&] { return playing; });
    touch.ShowLayout(true);
    Frame();
    EXPECT_FALSE(input->captured());
    // 520 down from the top is 720 - 520 = 200 from the bottom, the stick's centre; the 50 pixel
    // drag that follows is half its radius.
    Feed(MouseButton(SDL_BUTTON_LEFT, true, 200, 520));
    Frame();
    Feed(MouseMotion(250, 520, 50, 0));
    Frame();
    EXPECT_NEAR(TouchInput::GetAxis("Horizontal"), 0.5f, 1e-3);
    EXPECT_FALSE(input->captured());

    // Hidden mid-drag: the press still ends as the finger it began as.
    touch.ShowLayout(false);
    Feed(MouseButton(SDL_BUTTON_LEFT, false, 250, 520));
    Frame();
    EXPECT_EQ(TouchInput::GetAxis("Horizontal"), 0);
    // With the layout hidden and the press over, the rule decides again, and it still says yes.
    EXPECT_TRUE(input->captured());
}

}  // namespace
}  // namespace sortie::frontend_test
