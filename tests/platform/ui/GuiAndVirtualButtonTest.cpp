// The immediate-mode GUI's per-frame list, and on-screen game buttons.
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/VirtualButton.h"
#include "UITestSupport.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

// Issues a texture, a label and a button in that order, and the tests pick them out of the draw
// list as 0, 1 and 2. The button spans 1100 to 1260 across and 20 to 80 in the other direction.
class Marker : public Component {
public:
    std::string label = "ENEMY";
    int clicks = 0;
    void OnGui() override {
        Gui::DrawTexture({10, 10, 32, 32}, Color::Red());
        Gui::Label({50, 10, 100, 32}, label);
        // Button answers true in the frame of a completed click, so clicks counts clicks and not
        // the frames it was held.
        if (Gui::Button({1100, 20, 160, 60}, "SKIP")) ++clicks;
    }
};

class GuiTest : public UITest {};

// Reads the virtual "Fire" button every frame as the player's input would.
class FireReader : public Component {
public:
    std::vector<std::pair<bool, bool>> frames;  // held, down
    void OnFrame() override { frames.push_back({CrossInput::GetButton("Fire"), CrossInput::GetButtonDown("Fire")}); }
};

class VirtualButtonTest : public UITest {};

}  // namespace

TEST_F(GuiTest, DrawListHoldsOnlyThisFramesCalls) {
    auto* marker = engine.New("Marker")->Add<Marker>();
    engine.Step(0.02);
    ASSERT_EQ(Gui::DrawList().size(), 3u);
    EXPECT_EQ(Gui::DrawList()[0].kind, GuiCommand::Kind::Texture);
    EXPECT_EQ(Gui::DrawList()[0].color, Color::Red());
    EXPECT_EQ(Gui::DrawList()[1].text, "ENEMY");
    engine.Step(0.02);
    EXPECT_EQ(Gui::DrawList().size(), 3u) << "not piled up across frames";
    // The component is no longer called, and the list must still be emptied; otherwise the last
    // marker would stay on screen.
    marker->SetEnabled(false);
    engine.Step(0.02);
    EXPECT_TRUE(Gui::DrawList().empty());
}

TEST_F(GuiTest, GuiButtonIsTrueInTheFrameOfAClickThatStartedOnIt) {
    auto* marker = engine.New("Marker")->Add<Marker>();
    UITestDriver ui(engine);
    ui.PressAt({1150, 50});
    // The press shows while the finger is still down, before any click is counted.
    EXPECT_TRUE(Gui::DrawList()[2].pressed);
    ui.ReleaseAt({1150, 50});
    EXPECT_EQ(marker->clicks, 1);
    // This press starts beside the button, so letting go over it is no click. The tap after it
    // brings the count to 2.
    ui.PressAt({600, 50});
    ui.ReleaseAt({1150, 50});
    ui.TapAt({1200, 40});
    EXPECT_EQ(marker->clicks, 2);
}

TEST_F(VirtualButtonTest, FingerOnTheFireButtonHoldsFireUntilItLifts) {
    // The centre lies at 640 + 500 and 360 - 200, which is the (1140, 160) touched below.
    RectTransform* rt = Element("FireButton", {500, -200}, {120, 120});
    rt->gameObject().Add<Image>();
    rt->gameObject().Add<VirtualButton>()->buttonName = "Fire";
    auto* reader = engine.New("Player")->Add<FireReader>();
    engine.Step(0.02);
    UITestDriver ui(engine);
    ui.TouchDown(7, {1140, 160});  // pressed in this frame's UI pass
    engine.Run(2, 0.02);
    ui.TouchUp(7, {1140, 160});
    engine.Run(2, 0.02);
    // The press lands in frame 2's UI pass and the player sees it from frame 3;
    // the lift in frame 5 shows from frame 6.
    const std::vector<std::pair<bool, bool>> expected{{false, false}, {false, false}, {true, true}, {true, false},
                                                      {true, false},  {false, false}, {false, false}};
    // One entry per frame: 1 step, 1 for the touch, 2 run, 1 for the lift and 2 run make 7. Down
    // is true in the first held frame alone.
    EXPECT_EQ(reader->frames, expected);
}

TEST_F(VirtualButtonTest, LookPadLeavesTheFingerOnAButtonToTheButton) {
    RectTransform* rt = Element("JumpButton", {500, -200}, {120, 120});
    rt->gameObject().Add<Image>();
    auto* jump = rt->gameObject().Add<VirtualButton>();
    jump->buttonName = "Jump";
    engine.Service<TouchControls>().AddPad("Look", {640, 0}, {1280, 720});
    engine.Step(0.02);
    UITestDriver ui(engine);
    ui.TouchDown(1, {1140, 160});
    // A drag of 40 that began on the button and is still over it. The look axis has to stay at 0,
    // or firing a button would turn the view.
    ui.TouchMove(1, {1100, 160});
    EXPECT_EQ(TouchInput::GetAxis("Mouse X"), 0);
    EXPECT_TRUE(CrossInput::GetButton("Jump"));
    ui.TouchDown(2, {800, 500});
    // The second finger began away from the button, so the pad takes it: 20 units of travel read
    // as 2 on the axis.
    ui.TouchMove(2, {820, 500});
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Mouse X"), 2);
    // The button going away under the finger lets go of "Jump".
    rt->gameObject().SetActive(false);
    // Finger 1 is never lifted, so the release has to come from the button itself being switched
    // off.
    engine.Run(2, 0.02);
    EXPECT_FALSE(CrossInput::GetButton("Jump"));
}
