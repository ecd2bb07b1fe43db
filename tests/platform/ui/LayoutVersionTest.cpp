// The UI keeps its layout and draw list between frames and makes them again
// only after a change: a steady frame lays nothing out, and after each kind
// of change the kept draw list is the one a layout from scratch gives, made
// with no more work than the change needs (a colour: a new draw list on the
// old layout; a text: nothing, the front end reads it as it draws).
#include <functional>

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "UITestSupport.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

// Canvas > Panel (group, image) > Label, Fire (button), Bar (filled image);
// Canvas > Hidden (switched off) > Deep > DeepIcon; Canvas > Other; and a
// second canvas drawn on top.
class UiScreen : public UITest {
protected:
    // Builds the tree once per test and keeps pointers to the parts that tests change. The first
    // canvas comes from the base fixture.
    UiScreen() {
        panel = Element("Panel", {0, 0}, {800, 500});
        group = panel->gameObject().Add<CanvasGroup>();
        panelImage = panel->gameObject().Add<Image>();
        label = Element("Label", {0, 200}, {300, 40}, &panel->gameObject())->gameObject().Add<Text>();
        label->text = "AMMO 30";
        fire = MakeButton("Fire", {300, -150}, {120, 120}, &panel->gameObject());
        bar = Element("Bar", {0, -200}, {400, 20}, &panel->gameObject())->gameObject().Add<Image>();
        bar->imageType = ImageType::Filled;
        hidden = &Element("Hidden", {-300, 0}, {200, 200})->gameObject();
        deep = Element("Deep", {0, 0}, {100, 100}, hidden);
        deepIcon = Element("DeepIcon", {10, 10}, {50, 50}, &deep->gameObject())->gameObject().Add<Image>();
        // Switched off only once the branch below it is complete, so the tests start with a hidden
        // subtree that has real content.
        hidden->SetActive(false);
        other = Element("Other", {500, 300}, {100, 50});
        other->gameObject().Add<Image>();
        GameObject* top = engine.New("Top");
        secondCanvas = top->Add<Canvas>();
        // One above the default puts TopIcon after the graphics of the first canvas, and gives the
        // table an order to turn round.
        secondCanvas->SetSortingOrder(1);
        top->Add<RectTransform>();
        Element("TopIcon", {0, 0}, {64, 64}, top)->gameObject().Add<Image>();
        // Lets the first layout and the first size notices pass, so that the counts taken in the
        // tests start from a screen at rest.
        engine.Step(0.02);
        engine.Step(0.02);
    }

    UIEvents& ui() { return engine.Service<UIEvents>(); }

    // The kept draw list is exactly the one a fresh layout gives.
    void ExpectSameAsFromScratch() {
        std::vector<UIDrawItem> fresh;
        // Builds a reference list beside the kept one. It does not add to the counts, as the
        // "nothing" row, which expects 0 and 0, depends on.
        ui().DrawListFromScratchInto(fresh);
        // Asking for the kept list is what brings it up to date, so any layout or build that a
        // change calls for happens in this call.
        const std::vector<UIDrawItem>& kept = ui().CurrentDrawList();
        // Sizes are asserted first, because the loop uses one index for both lists.
        ASSERT_EQ(kept.size(), fresh.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(kept[i].graphic, fresh[i].graphic);
            EXPECT_EQ(kept[i].rect, fresh[i].rect);
            EXPECT_EQ(kept[i].kind, fresh[i].kind);
            // Compared exactly and without a tolerance: the kept list has to come from the same
            // sums as the fresh one, not merely be close to it.
            EXPECT_EQ(kept[i].color, fresh[i].color);
            EXPECT_EQ(kept[i].canvasScale, fresh[i].canvasScale);
            EXPECT_EQ(kept[i].screenRect.x, fresh[i].screenRect.x);
            EXPECT_EQ(kept[i].screenRect.y, fresh[i].screenRect.y);
            EXPECT_EQ(kept[i].screenRect.width, fresh[i].screenRect.width);
            EXPECT_EQ(kept[i].screenRect.height, fresh[i].screenRect.height);
        }
        // Hits come from the kept layout too.
        std::vector<UIEvents::LaidOutElement> layout;
        std::vector<Canvas*> roots;
        // A fresh layout for comparison, which like the fresh draw list leaves the counts alone.
        ui().LayoutInto(layout, roots);
        const auto& keptLayout = ui().CurrentLayout();
        ASSERT_EQ(keptLayout.size(), layout.size());
        for (size_t i = 0; i < layout.size(); ++i) {
            EXPECT_EQ(keptLayout[i].rect, layout[i].rect);
            EXPECT_EQ(keptLayout[i].groupsAllowInteraction, layout[i].groupsAllowInteraction);
            EXPECT_EQ(keptLayout[i].groupsAllowRaycasts, layout[i].groupsAllowRaycasts);
            // Differences in the groups' state would show up as wrong fades or as clicks let
            // through, even where the rectangles agree.
            EXPECT_EQ(keptLayout[i].groupsAlpha, layout[i].groupsAlpha);
            EXPECT_EQ(keptLayout[i].pixelSize, layout[i].pixelSize);
        }
    }

    // Running totals since the engine started, so a test takes them before and after and compares
    // the difference.
    struct Counts {
        uint64_t layouts, drawLists;
    };
    Counts Now() { return {ui().layoutCount(), ui().drawListBuildCount()}; }

    RectTransform* panel = nullptr;
    CanvasGroup* group = nullptr;
    Image* panelImage = nullptr;
    Text* label = nullptr;
    Button* fire = nullptr;
    Image* bar = nullptr;
    GameObject* hidden = nullptr;
    RectTransform* deep = nullptr;
    Image* deepIcon = nullptr;
    RectTransform* other = nullptr;
    Canvas* secondCanvas = nullptr;
};

// One row of the table: an edit to the fixture's screen and the exact work it may cause. Too much
// work fails a row just as too little does.
struct Change {
    const char* what;
    std::function<void(UiScreen&)> make;
    int layouts;    // layouts it takes
    int drawLists;  // draw lists built
};

class LayoutVersionTest : public UiScreen, public ::testing::WithParamInterface<Change> {};

// Reaches the fixture's members from a case (they are protected).
struct Of : UiScreen {
    static RectTransform* Panel(UiScreen& s) { return static_cast<Of&>(s).panel; }
    static CanvasGroup* Group(UiScreen& s) { return static_cast<Of&>(s).group; }
    static Image* PanelImage(UiScreen& s) { return static_cast<Of&>(s).panelImage; }
    static Text* Label(UiScreen& s) { return static_cast<Of&>(s).label; }
    static Button* Fire(UiScreen& s) { return static_cast<Of&>(s).fire; }
    static Image* Bar(UiScreen& s) { return static_cast<Of&>(s).bar; }
    static RectTransform* Other(UiScreen& s) { return static_cast<Of&>(s).other; }
    static Canvas* Second(UiScreen& s) { return static_cast<Of&>(s).secondCanvas; }
    static Engine& E(UiScreen& s) { return static_cast<Of&>(s).engine; }
    static UIEvents& Ui(UiScreen& s) { return static_cast<Of&>(s).ui(); }
};

// The costs fall into steps. Writing an equal value, or something read at draw time such as a text
// or a fill, costs nothing. What alters only a graphic's look costs a draw list. What alters
// rectangles, groups, order or membership costs a layout, and a draw list with it.
const Change kChanges[] = {
    {"nothing", [](UiScreen&) {}, 0, 0},
    {"the same position written again", [](UiScreen& s) { Of::Other(s)->SetAnchoredPosition({500, 300}); }, 0, 0},
    {"a rect moved", [](UiScreen& s) { Of::Other(s)->SetAnchoredPosition({480, 300}); }, 1, 1},
    {"a rect resized", [](UiScreen& s) { Of::Panel(s)->SetSizeDelta({700, 500}); }, 1, 1},
    {"anchors stretched", [](UiScreen& s) { Of::Other(s)->StretchToParent(); }, 1, 1},
    {"a local scale (a tween's pop)", [](UiScreen& s) { Of::Other(s)->transform().SetLocalScale(Vec3(1.2f)); }, 1, 1},
    {"the same local scale", [](UiScreen& s) { Of::Other(s)->transform().SetLocalScale(Vec3(1)); }, 0, 0},
    {"a moved (not scaled) element", [](UiScreen& s) { Of::Other(s)->transform().SetLocalPosition(Vec3(5)); }, 0, 0},
    {"a text", [](UiScreen& s) { Of::Label(s)->text = "AMMO 29"; }, 0, 0},
    {"a fill", [](UiScreen& s) { Of::Bar(s)->SetFillAmount(0.4f); }, 0, 0},
    {"a graphic's colour", [](UiScreen& s) { Of::PanelImage(s)->SetColor(Color(1, 0, 0, 0.5f)); }, 0, 1},
    {"the same colour", [](UiScreen& s) { Of::PanelImage(s)->SetColor(Of::PanelImage(s)->color()); }, 0, 0},
    {"a group's alpha", [](UiScreen& s) { Of::Group(s)->SetAlpha(0.5f); }, 1, 1},
    {"a group locked", [](UiScreen& s) { Of::Group(s)->SetInteractable(false); }, 1, 1},
    {"a group passing hits", [](UiScreen& s) { Of::Group(s)->SetBlocksRaycasts(false); }, 1, 1},
    {"a group switched off", [](UiScreen& s) { Of::Group(s)->SetEnabled(false); }, 1, 1},
    {"an object hidden", [](UiScreen& s) { Of::Panel(s)->gameObject().SetActive(false); }, 1, 1},
    {"a switched-off element hidden (no OnDisabled of its own)",
     [](UiScreen& s) {
         Of::Other(s)->SetEnabled(false);  // still laid out
         // Settles the first change before the second is made. Without this read both would be
         // folded into one rebuild, and the row could not expect 2 and 2.
         Of::Ui(s).CurrentDrawList();
         // Hiding the object still has to be noticed although its rectangle component was already
         // disabled; missing it would leave the element in the kept layout.
         Of::Other(s)->gameObject().SetActive(false);
     },
     2, 2},
    {"a graphic switched off", [](UiScreen& s) { Of::Bar(s)->SetEnabled(false); }, 0, 1},
    {"a control dimmed", [](UiScreen& s) { Of::Fire(s)->SetInteractable(false); }, 0, 1},
    {"a control's colour", [](UiScreen& s) { Of::Fire(s)->SetNormalColor(Color(0, 1, 0, 1)); }, 0, 1},
    {"a control pressed", [](UiScreen& s) { Of::Ui(s).PointerDown(3, {640 + 300, 360 - 150}); }, 0, 1},
    {"a second finger on a pressed control",
     [](UiScreen& s) {
         // The middle of Fire: the panel is centred at (640, 360) and the button sits 300 right of
         // that and 150 down.
         Of::Ui(s).PointerDown(3, {640 + 300, 360 - 150});
         // Takes the one draw list that the first press costs. The second finger lands on a
         // control already shown as pressed, so it must add nothing to that.
         Of::Ui(s).CurrentDrawList();
         Of::Ui(s).PointerDown(4, {640 + 290, 360 - 150});
     },
     0, 1},
    {"reparented",
     [](UiScreen& s) { Of::Other(s)->transform().SetParent(&Of::Panel(s)->transform(), false); }, 1, 1},
    {"sibling order", [](UiScreen& s) { Of::Panel(s)->transform().SetSiblingIndex(5); }, 1, 1},
    {"the window resized", [](UiScreen&) { Screen::SetSize(1920, 1080); }, 1, 1},
    {"the window turned", [](UiScreen&) { Screen::SetSize(720, 1280); }, 1, 1},
    {"a canvas's order", [](UiScreen& s) { Of::Second(s)->SetSortingOrder(-1); }, 1, 1},
    {"a canvas's scaling", [](UiScreen& s) { Of::Second(s)->SetMatchWidthOrHeight(1); }, 1, 1},
    {"a graphic destroyed", [](UiScreen& s) { Of::E(s).Destroy(Of::PanelImage(s)); }, 1, 1},
    {"an element added",
     [](UiScreen& s) {
         // Three edits in a row, but the work waits until the list is next read, so together they
         // cost one layout and one draw list.
         GameObject* o = Of::E(s).New("Added", &Of::Panel(s)->gameObject());
         o->Add<RectTransform>()->SetSizeDelta({30, 30});
         o->Add<Image>();
     },
     1, 1},
};

}  // namespace

TEST_P(LayoutVersionTest, EachChangeMakesOnlyWhatItNeedsAndTheSameListAsFromScratch) {
    const Change& change = GetParam();
    // Brings the kept list up to date first, so that work left over from the fixture is not
    // charged to the change.
    ui().CurrentDrawList();
    const Counts before = Now();
    change.make(*this);
    // Has to come before the second count: it asks for the kept list, and that is when the work is
    // done.
    ExpectSameAsFromScratch();
    const Counts after = Now();
    EXPECT_EQ(after.layouts - before.layouts, static_cast<uint64_t>(change.layouts)) << "layouts";
    EXPECT_EQ(after.drawLists - before.drawLists, static_cast<uint64_t>(change.drawLists)) << "draw lists";
    // The frames after it (a destruction carried out, sizes told) end in the
    // same list, and then hold still.
    engine.Step(0.02);
    // Two frames, so that effects which arrive one frame late are in before the settled count is
    // taken.
    engine.Step(0.02);
    ExpectSameAsFromScratch();
    const Counts settled = Now();
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.02);
        ui().CurrentDrawList();
        // Hit tests read the kept layout too, so pointing at the screen must not cause a new one.
        ui().ControlAt({640, 360});
    }
    EXPECT_EQ(Now().layouts, settled.layouts);
    EXPECT_EQ(Now().drawLists, settled.drawLists);
}

INSTANTIATE_TEST_SUITE_P(Changes, LayoutVersionTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must differ from each other. Spaces and brackets
                             // are dropped, so "a rect moved" becomes "arectmoved"; two rows that
                             // differ only in punctuation would clash.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

using SteadyUiTest = UiScreen;

TEST_F(SteadyUiTest, ASteadyFrameLaysNothingOutAndBuildsNoDrawList) {
    std::vector<UIDrawItem> items;
    // The first fill takes care of any pending work, so the counts below start from a screen at
    // rest.
    ui().DrawListInto(items);
    const Counts before = Now();
    for (int i = 0; i < 30; ++i) {
        engine.Step(0.02);
        // Asks for the size check directly as well as through the step, to show that the check
        // itself lays nothing out.
        ui().CheckRectSizes();
        ui().ControlAt({640 + 300, 360 - 150});
        ui().DrawListInto(items);
        // An animation that writes the value it already has.
        label->text = "AMMO 30";
        // The setters have to compare before they mark anything as changed; otherwise an animation
        // resting at its end value would force a rebuild in each frame.
        bar->SetFillAmount(1);
        panelImage->SetColor(panelImage->color());
        group->SetAlpha(1);
    }
    EXPECT_EQ(Now().layouts, before.layouts);
    EXPECT_EQ(Now().drawLists, before.drawLists);
    EXPECT_FALSE(items.empty());
}

TEST_F(SteadyUiTest, AChangeDeepInAHiddenBranchCostsNothingUntilShownAndThenShows) {
    ui().CurrentDrawList();
    const Counts before = Now();
    deep->SetAnchoredPosition({40, -20});
    deep->transform().SetLocalScale(Vec3(2));
    deepIcon->SetColor(Color(0, 0, 1, 1));
    // Switching an object off and on inside a hidden branch changes nothing that can be seen, so
    // this pair has to be free as well.
    deepIcon->gameObject().SetActive(false);
    deepIcon->gameObject().SetActive(true);
    ui().CurrentDrawList();
    EXPECT_EQ(Now().layouts, before.layouts) << "nothing hidden is laid out";
    EXPECT_EQ(Now().drawLists, before.drawLists);

    // Showing the branch is the first thing that counts, and the single layout it costs has to
    // pick up the edits made above while it was hidden.
    hidden->SetActive(true);
    ExpectSameAsFromScratch();
    EXPECT_EQ(Now().layouts, before.layouts + 1);
    const UIDrawItem* icon = nullptr;
    for (const UIDrawItem& item : ui().CurrentDrawList())
        if (item.graphic == deepIcon) icon = &item;
    // Checked before use, since the loop leaves it null when the icon did not make it into the
    // list.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color, Color(0, 0, 1, 1));
    // Hidden at -300 from the centre; Deep 40 right and 20 down at scale 2, its icon 10 right and up in Deep's scale.
    EXPECT_FLOAT_EQ(icon->screenRect.center().x, 640 - 300 + 40 + 2 * 10);
    // The icon is 50 wide and Deep's scale of 2 doubles it.
    EXPECT_FLOAT_EQ(icon->screenRect.width, 100);
}

TEST_F(SteadyUiTest, AWindowResizeTellsTheElementsOnceAndLaysOutOnce) {
    struct SizeWatcher : Component {
        int told = 0;
        void OnRectSizeChanged() override { ++told; }
    };
    auto* watcher = panel->gameObject().Add<SizeWatcher>();
    // Lets the new watcher's first size be recorded before the window changes, so the one notice
    // expected below is for the resize.
    engine.Step(0.02);
    const Counts before = Now();
    // Both sides grow by 1.5, so the panel goes from 800 x 500 to 1200 x 750 pixels while its size
    // in canvas units stays the same. The notice therefore follows the pixel size.
    Screen::SetSize(1920, 1080);
    engine.Step(0.02);
    engine.Step(0.02);
    // Two frames have passed and one notice has come, so the new size was remembered after the
    // first.
    EXPECT_EQ(watcher->told, 1);
    ui().CurrentDrawList();
    // The size check and the draw list have to share one layout. If each made its own, this would
    // be 2.
    EXPECT_EQ(Now().layouts, before.layouts + 1);
    ExpectSameAsFromScratch();
}
