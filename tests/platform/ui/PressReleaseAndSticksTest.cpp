// Press and release actions on controls, and touch sticks and pads placed
// as UI elements.
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TouchOnly.h"
#include "platform/ui/UIEvents.h"
#include "UITestSupport.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

// What the actions delivered, in order.
class HoldNote : public Component {
    SORTIE_TYPE(HoldNote)
public:
    std::vector<bool> calls;
    void Hold(bool down) { calls.push_back(down); }
};

class PressReleaseTest : public UITest {
protected:
    // A control whose press sends Hold(true) and whose release sends Hold(false).
    Selectable* HoldButton(HoldNote& note, Vec2 position) {
        RectTransform* rt = Element("Grenade", position, {100, 100});
        rt->gameObject().Add<Image>();
        auto* s = rt->gameObject().Add<Selectable>();
        s->onPress.actions.push_back({&note.gameObject(), "HoldNote", "Hold", MessageArg(true)});
        s->onRelease.actions.push_back({&note.gameObject(), "HoldNote", "Hold", MessageArg(false)});
        return s;
    }
    UIEvents& ui() { return engine.Service<UIEvents>(); }
};

}  // namespace

SORTIE_REGISTER(HoldNote) { t.method("Hold", &HoldNote::Hold); }

TEST_F(PressReleaseTest, EveryPressGetsOneReleaseWhereverThePointerLetsGo) {
    auto* note = engine.New("Note")->Add<HoldNote>();
    Selectable* button = HoldButton(*note, {0, 0});
    engine.Step(0.02);
    const Vec2 on = Centre(), off = Centre() + Vec2(400, 0);

    ui().PointerDown(1, on);
    EXPECT_EQ(note->calls, (std::vector<bool>{true}));
    ui().PointerMove(1, off);  // the thumb slides off the button...
    ui().PointerUp(1, off);    // ...and lifts there: still a release
    EXPECT_EQ(note->calls, (std::vector<bool>{true, false}));

    ui().PointerDown(2, on);
    button->SetEnabled(false);  // switched off under the finger
    EXPECT_EQ(note->calls, (std::vector<bool>{true, false, true, false}));
    button->SetEnabled(true);
    ui().PointerUp(2, on);  // the old finger lifts: its release was already given
    EXPECT_EQ(note->calls.size(), 4u);

    ui().PointerDown(3, on);
    ui().PointerCancel(3);
    EXPECT_EQ(note->calls, (std::vector<bool>{true, false, true, false, true, false}));

    ui().PointerDown(4, off);  // a press beside the button sends nothing
    ui().PointerUp(4, off);
    EXPECT_EQ(note->calls.size(), 6u);
}

TEST_F(PressReleaseTest, AStickElementFollowsItsRectangleAndTellsWhenItIsTaken) {
    RectTransform* rt = Element("MoveStick", {-400, -160}, {200, 200});
    auto* group = rt->gameObject().Add<CanvasGroup>();
    auto* stick = rt->gameObject().Add<OnScreenStick>();
    int used = 0;
    stick->onUsed.AddListener([&] { ++used; });
    engine.Step(0.02);
    TouchControls& touch = engine.Service<TouchControls>();
    TouchControl* c = touch.Find("MoveStick");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->centre, Vec2(240, 200));
    EXPECT_FLOAT_EQ(c->radius, 100);

    // A finger on its right edge: full deflection to the right, told once.
    InputSource& src = engine.Service<InputSystem>().source();
    src.TouchBegan(7, {340, 200});
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(used, 1);
    src.TouchEnded(7, {340, 200});
    engine.Step(0.02);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(touch.Steer("MoveStick", {0, 0.5f}));  // a driver's thumb counts as a use too
    engine.Step(0.02);
    EXPECT_EQ(used, 2);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0.5f);

    // The canvas doubles: so does the stick. A hidden panel takes no thumb.
    Screen::SetSize(2560, 1440);
    engine.Step(0.02);
    EXPECT_FLOAT_EQ(c->radius, 200);
    group->SetAlpha(0);
    engine.Step(0.02);
    EXPECT_FALSE(c->visible);
    EXPECT_FLOAT_EQ(TouchInput::GetAxis("Vertical"), 0.0f) << "hiding lets go";
    EXPECT_FALSE(touch.Steer("MoveStick", {0, 1}));

    // Switched off, the control goes; a second stick of one name is refused.
    ASSERT_NE(stick->Control(), nullptr);
    stick->SetEnabled(false);
    EXPECT_EQ(stick->Control(), nullptr);
    EXPECT_EQ(touch.Find("MoveStick"), nullptr);
    stick->SetEnabled(true);
    GameObject& twinObject = Element("Twin", {0, 0}, {50, 50})->gameObject();
    twinObject.SetActive(false);
    auto* twin = twinObject.Add<OnScreenStick>();
    twin->controlName = "MoveStick";
    twinObject.SetActive(true);
    EXPECT_EQ(twin->Control(), nullptr);
    EXPECT_NE(stick->Control(), nullptr) << "the first keeps its control";
    twin->SetEnabled(false);
    EXPECT_NE(stick->Control(), nullptr) << "the refused one takes nothing away when it goes";
}

TEST_F(PressReleaseTest, ThePhoneLayoutShowsOnceTouchIsUsedOrAskedFor) {
    RectTransform* rt = Element("PhoneControls", {0, 0}, {1280, 720});
    auto* group = rt->gameObject().Add<CanvasGroup>();
    rt->gameObject().Add<TouchOnly>();
    engine.Step(0.02);
    EXPECT_EQ(group->alpha(), 0);
    EXPECT_FALSE(group->interactable());
    engine.Service<InputSystem>().source().TouchBegan(1, {10, 10});
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(group->alpha(), 1);
    EXPECT_TRUE(group->interactable());
}
