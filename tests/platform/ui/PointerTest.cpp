// Which control a press reaches, what makes a click, and what clicks run.
#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UITestDriver.h"
#include "UITestSupport.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

// Puts two overlapping buttons at the screen centre and drives clicks, touches and drags at them,
// at a slider and at a toggle. Listeners append to vectors, so a test can compare the control the
// driver returned with the callbacks that ran. For authored actions, a reflected component method
// writes to the same vector as a code listener, which shows their order.
class ClickNote : public Component {
    SORTIE_TYPE(ClickNote)
public:
    // Points at the test's own vector and must be set before the action runs, since Note
    // dereferences it.
    std::vector<std::string>* notes = nullptr;
    void Note() { notes->push_back("authored"); }
};

class PointerTest : public UITest {
protected:
    PointerTest() {
        // Around the centre (640, 360), Under spans x 490 to 790 and Over 590 to 690, so x = 760
        // hits Under alone.
        under = MakeButton("Under", {0, 0}, {300, 200});
        over = MakeButton("Over", {0, 0}, {100, 100});  // a later sibling: drawn on top
        under->onClick.AddListener([this] { clicks.push_back("Under"); });
        over->onClick.AddListener([this] { clicks.push_back("Over"); });
        engine.Step(0.02);
    }
    Selectable* Click(Vec2 at = Centre()) { return ui.ClickAt(at); }

    Button* under = nullptr;
    Button* over = nullptr;
    std::vector<std::string> clicks;
    UITestDriver ui{engine};
};

}  // namespace

// The authored action names its target by these strings, so a rename here must be matched there.
SORTIE_REGISTER(ClickNote) { t.method("Note", &ClickNote::Note); }

TEST_F(PointerTest, ClickGoesToTheTopMostInteractableButtonUnderThePoint) {
    EXPECT_EQ(Click(), over);
    over->SetInteractable(false);  // dimmed: passed over
    EXPECT_EQ(Click(), under);
    over->SetInteractable(true);
    auto* group = over->gameObject().Add<CanvasGroup>();
    group->SetInteractable(false);
    EXPECT_EQ(Click(), under);
    group->SetInteractable(true);
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(Click(), under);
    // With its raycasts off the group would divert the click by itself; once it is gone, only the
    // inactive object can explain the next result.
    engine.Destroy(group);
    engine.Step(0.02);
    over->gameObject().SetActive(false);
    EXPECT_EQ(Click(), under);
    EXPECT_EQ(Click({640 + 120, 360}), under) << "outside the small button, inside the large one";
    EXPECT_EQ(Click({10, 10}), nullptr);
    // One click reached Over and five reached Under; the one at (10, 10) left no entry.
    EXPECT_EQ(clicks, (std::vector<std::string>{"Over", "Under", "Under", "Under", "Under", "Under"}));
}

TEST_F(PointerTest, PanelDrawnAboveButtonsStopsThePress) {
    RectTransform* panel = Element("Panel", {0, 0}, {1280, 720});
    panel->gameObject().Add<Image>();
    EXPECT_EQ(Click(), nullptr);
    auto* label = Element("Label", {0, 0}, {1280, 720})->gameObject().Add<Text>();
    // The label is a later sibling and also covers the screen, so the next click has to get
    // through both.
    panel->gameObject().Find<Image>()->raycastTarget = false;
    label->text = "PAUSED";
    EXPECT_EQ(Click(), over) << "labels and non-target images let presses through";
    EXPECT_TRUE(clicks.size() == 1);
}

TEST_F(PointerTest, PressOnOneButtonAndReleaseOnAnotherIsNoClick) {
    ui.PressAt(Centre());
    EXPECT_TRUE(over->pressed());
    EXPECT_EQ(over->state(), SelectionState::Pressed);
    ui.ReleaseAt({640 + 120, 360});
    EXPECT_FALSE(over->pressed());
    // The reverse case, by touch: down on Under, up on Over.
    ui.TouchDown(3, {640 + 120, 360});
    ui.TouchUp(3, Centre());
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(engine.Service<UIEvents>().clickCount(), 0u);
    EXPECT_EQ(ui.TapAt(Centre(), 4), over);
}

TEST_F(PointerTest, AuthoredActionsRunBeforeListenersAddedByCode) {
    std::vector<std::string> order;
    auto* note = engine.New("Sound")->Add<ClickNote>();
    note->notes = &order;
    over->onClick.RemoveAllListeners();
    over->onClick.actions.push_back({&note->gameObject(), "ClickNote", "Note", {}});
    over->onClick.AddListener([&] { order.push_back("listener"); });
    ASSERT_TRUE(ui.ClickButton("Over"));
    EXPECT_EQ(order, (std::vector<std::string>{"authored", "listener"}));
    over->gameObject().SetActive(false);
    EXPECT_FALSE(ui.ClickButton("Over"));
}

TEST_F(PointerTest, SliderClampsRoundsAndNotifiesOnlyOnChange) {
    RectTransform* rt = Element("Sensitivity", {0, -200}, {400, 40});
    auto* slider = rt->gameObject().Add<Slider>();
    slider->minValue = 0.5f;
    slider->maxValue = 2.5f;
    RectTransform* fill = Element("Fill", {0, 0}, {0, 0}, &rt->gameObject());
    fill->StretchToParent();
    slider->fillRect = fill;
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
    slider->SetValue(9);
    slider->SetValue(2.5f);
    slider->SetValue(-1);
    // 9 clamps to 2.5, a second 2.5 changes nothing, and -1 clamps to 0.5.
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 0.5f}));
    slider->SetValue(1.5f);
    // (1.5 - 0.5) / (2.5 - 0.5) = 0.5.
    EXPECT_EQ(fill->anchorMax().x, 0.5f) << "the fill follows the value";
    slider->wholeNumbers = true;
    slider->SetValue(1.7f);
    EXPECT_EQ(slider->value(), 2);
    slider->wholeNumbers = false;
    engine.Step(0.02);
    // Dragging: a press at three quarters of the bar, then a drag to its end.
    ui.TouchDown(1, {640 + 100, 160});
    // The bar is 400 wide around x = 640, so it starts at 440: (740 - 440) / 400 = 0.75, and 0.5 +
    // 0.75 * 2 = 2.
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    // x = 940 is past the bar's end at 840; the drag still holds the slider, and the value stops
    // at the maximum.
    ui.TouchMove(1, {640 + 300, 160});
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    ui.TouchUp(1, {640 + 300, 160});
}

TEST_F(PointerTest, ToggleFlipsOnClickAndShowsItsCheckMarkWhileOn) {
    RectTransform* rt = Element("AutoFire", {400, 0}, {60, 60});
    rt->gameObject().Add<Image>();
    auto* toggle = rt->gameObject().Add<Toggle>();
    auto* check = Element("Check", {0, 0}, {40, 40}, &rt->gameObject())->gameObject().Add<Image>();
    toggle->graphic = check;
    std::vector<bool> heard;
    toggle->onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
    engine.Step(0.02);
    ui.ClickAt({1040, 360});
    ui.ClickAt({1040 + 20, 360 + 20});  // on the check mark: part of the toggle
    // The toggle starts on, so the first click reports false.
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->enabled());
}
