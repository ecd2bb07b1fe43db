// Rectangles from anchors, pivots and sizes; canvas scaling; placed screens;
// size-change notices.
#include <filesystem>
#include <fstream>

#include "platform/core/ContentLibrary.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"
#include "UITestSupport.h"
#include "support/TempDir.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

class LayoutTest : public UITest {};

// The size field is a size delta: the full size where both anchors meet in a point, and an amount
// added to the anchored span where they are apart. Expected rectangles are x, y, width, height,
// with y counted up from the bottom.
struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    UIRect expected;  // on the 1280 x 720 canvas
};

}  // namespace

TEST_F(LayoutTest, ElementRectFollowsAnchorsPivotPositionAndSize) {
    // For "offset from centre" the anchor (640, 360) plus (100, -50) puts the pivot at (740, 310),
    // and half of 200 x 100 back from there is the corner (640, 260). For the margin, 1280 - 40
    // and 720 - 20 give 1240 x 700, centred, so the corner is (20, 10).
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
        {"offset from centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {200, 100}, {640, 260, 200, 100}},
        {"bottom-left corner, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 50}, {10, 20, 50, 50}},
        {"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 670, 100, 40}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1240, 700}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {0, 5, 1280, 80}},
        {"right column", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {300, 0}, {980, 0, 300, 720}},
    };
    for (const RectCase& c : cases) {
        RectTransform* rt = Element(c.what, {0, 0}, {0, 0});
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.size);
        EXPECT_EQ(rt->CanvasRect(), c.expected) << c.what;
        EXPECT_EQ(rt->rect().size(), c.expected.size()) << c.what;
        // The local rectangle has its origin at the pivot, so its lower corner is minus the size
        // times the pivot. A pivot of (0, 0) gives a corner at the origin, and (1, 1) one at minus
        // the full size.
        EXPECT_EQ(rt->rect().min(), -c.expected.size() * c.pivot) << c.what;
    }
}

TEST_F(LayoutTest, ChildLaysOutInItsParentAndScalesAboutThePivots) {
    // Centred on 1280 x 720, the panel's corner is at (440, 260), which is where the child's sums
    // start.
    RectTransform* panel = Element("Panel", {0, 0}, {400, 200});
    RectTransform* child = Element("Child", {0, 0}, {0, 0}, &panel->gameObject());
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({0.5f, 1});
    // The anchors span the panel's left half, 200 x 200. Less 20 each way that is 180 x 180 about
    // (540, 360), so the corner is (450, 270).
    child->SetSizeDelta({-20, -20});
    EXPECT_EQ(child->CanvasRect(), (UIRect{450, 270, 180, 180}));
    // Popping the panel in at twice its size doubles it about its centre.
    panel->transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(panel->CanvasRect(), (UIRect{240, 160, 800, 400}));
    // The child's centre was 100 left of the panel's and is now 200 left, at (440, 360). Its drawn
    // size doubles to 360, which puts the corner at (260, 180).
    EXPECT_EQ(child->CanvasRect(), (UIRect{260, 180, 360, 360}));
    EXPECT_EQ(child->rect().size(), Vec2(180, 180)) << "the element's own size is unscaled";
}

TEST_F(LayoutTest, CanvasScalesWithTheScreenByItsMatchSetting) {
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    // A match of 0 follows the width and 1 the height: at 1280 x 1440 those ratios are 1 and 2.
    // Halfway is taken between the logarithms, so ratios of 2 and 1 give 2 to the power 0.5 and
    // not 1.5.
    const Case cases[] = {
        {1280, 720, 0.5f, 1}, {2560, 1440, 0.5f, 2}, {1280, 1440, 0, 1}, {1280, 1440, 1, 2},
        {2560, 720, 0.5f, 1.41421356f},  // twice as wide, as high: halfway in powers of two
    };
    RectTransform* rt = Element("Corner", {0, 0}, {100, 50});
    // Anchors and pivot in one corner keep the element from stretching, so its width on screen
    // shows the scale and nothing else.
    rt->SetAnchors(Vec2(0), Vec2(0));
    rt->SetPivot(Vec2(0));
    for (const Case& c : cases) {
        Screen::SetSize(c.width, c.height);
        canvas->SetMatchWidthOrHeight(c.match);
        // Read right after the change with no step in between, so the factor has to follow the
        // screen and the match setting by itself.
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-5) << c.width << "x" << c.height << " match " << c.match;
        EXPECT_NEAR(rt->ScreenRect().width, 100 * c.scale, 1e-3);
        // The canvas's size is in its own units: at scale 2 it is 1280 wide and covers 2560
        // pixels.
        EXPECT_NEAR(canvas->size().x * c.scale, static_cast<float>(c.width), 1e-2) << "the canvas covers the screen";
    }
}

namespace {

// Counts the notices; the tests care how often they come as much as that they come.
class SizeWatcher : public Component {
public:
    int changes = 0;
    void OnRectSizeChanged() override { ++changes; }
};

}  // namespace

TEST_F(LayoutTest, ComponentsHearOfTheirRectangleChangingSizeOnceWhenTheScreenTurns) {
    RectTransform* banner = Element("Banner", {0, 0}, {0, 0});
    // A stretched rectangle takes its size from the canvas, so turning the screen changes it
    // without any edit to the element.
    banner->StretchToParent();
    auto* bannerWatch = banner->gameObject().Add<SizeWatcher>();
    // A manager outside every canvas: its stretched rectangle is the screen.
    GameObject* manager = engine.New("AdsManager");
    manager->Add<RectTransform>()->StretchToParent();
    auto* managerWatch = manager->Add<SizeWatcher>();
    // In this mode the scale does not follow the screen, so the 50 x 50 element below keeps its
    // size in pixels when the screen turns.
    canvas->SetScaleMode(CanvasScaleMode::ConstantPixelSize);
    auto* fixedWatch = Element("Fixed", {0, 0}, {50, 50})->gameObject().Add<SizeWatcher>();

    // Lets the first sizes be recorded. Learning a size for the first time must not count as a
    // change, hence the 0 below.
    engine.Run(3, 0.02);
    EXPECT_EQ(bannerWatch->changes, 0);
    Screen::SetSize(720, 1280);
    engine.Step(0.02);
    // A second frame at the same size, to show that the notice is not sent again.
    engine.Step(0.02);
    EXPECT_EQ(bannerWatch->changes, 1);
    EXPECT_EQ(managerWatch->changes, 1);
    EXPECT_EQ(fixedWatch->changes, 0) << "a fixed-size element in constant pixels did not change";
    // Takes 100 off the stretched height while the screen stays as it is, so this notice comes
    // from the edit alone.
    banner->SetSizeDelta({0, -100});
    engine.Step(0.02);
    EXPECT_EQ(bannerWatch->changes, 2) << "layout edits count too";
}

TEST_F(LayoutTest, CanvasGroupsMultiplyAlphaUnlessOneIgnoresItsParents) {
    RectTransform* screen = Element("Screen", {0, 0}, {400, 400});
    screen->gameObject().Add<CanvasGroup>()->SetAlpha(0.5f);
    RectTransform* row = Element("Row", {0, 0}, {100, 100}, &screen->gameObject());
    auto* rowGroup = row->gameObject().Add<CanvasGroup>();
    rowGroup->SetAlpha(0.5f);
    auto* image = row->gameObject().Add<Image>();
    image->SetColor(Color(1, 0, 0, 0.8f));
    // The image's own 0.8 times the two groups' 0.5 and 0.5.
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.2f);
    // Groups fade alpha and leave the colour channels as they are.
    EXPECT_FLOAT_EQ(image->DrawColor().r, 1);
    rowGroup->SetIgnoreParentGroups(true);
    // Screen's group drops out, which leaves 0.8 * 0.5.
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.4f);
    // Put back before the group is disabled, so the next result depends on the enabled flag alone.
    // It is 0.4 once more, but this time the 0.5 is Screen's and not Row's.
    rowGroup->SetIgnoreParentGroups(false);
    rowGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.4f) << "a disabled group does nothing";
}

namespace {

// A content folder holding one screen template, removed afterwards.
struct ScreenContent {
    // Has to stay above root: members are initialised in the order they are declared, and root is
    // taken from this one.
    sortie::testing::TempDir dir{"sortie-ui"};
    std::filesystem::path root = dir.path();
    ScreenContent() {
        std::filesystem::create_directories(root / "resources/PrefabUI");
        // The popup carries both a plain position and an anchoredPosition, so that the test can
        // show which of them places it under a canvas.
        std::ofstream(root / "resources/PrefabUI/Popup.json") << R"({"objects": [
          {"id": "popup", "name": "Popup", "position": [5, 5, 0],
           "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                           "anchoredPosition": [100, -50], "sizeDelta": [400, 300]}],
           "children": [
             {"id": "ok", "name": "OkButton",
              "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                              "pivot": [0.5, 0], "anchoredPosition": [0, 20], "sizeDelta": [120, 40]},
                             {"type": "Image"},
                             {"type": "Button", "onClick": [{"target": "title", "component": "Text",
                                                             "method": "SetText", "arg": "authored"}]}]},
             {"id": "title", "name": "Title",
              "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                              "pivot": [0.5, 1], "sizeDelta": [0, 40]},
                             {"type": "Text", "text": "NOT ENOUGH CASH", "fontSize": 24}]},
             {"id": "bar", "name": "Bar",
              "components": [{"type": "RectTransform"}, {"type": "CanvasGroup", "alpha": 0.5},
                             {"type": "Image", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.25},
                             {"type": "Slider", "maxValue": 10, "value": 12, "wholeNumbers": true}]}]}]})";
    }
};

EngineConfig WithContent(const ScreenContent& c) {
    EngineConfig config;
    config.contentRoot = c.root.string();
    return config;
}

}  // namespace

class PlacedScreenTest : public UITest {
protected:
    // The base class gets its content folder here, before any ordinary member of this class would
    // exist. That is why content_ is static: as a plain member it would still be unbuilt when its
    // path is read.
    PlacedScreenTest() : UITest(WithContent(content_)) {}
    static inline ScreenContent content_;
};

TEST_F(PlacedScreenTest, ScreenSpawnedUnderACanvasKeepsItsLocalLayout) {
    std::string error;
    TemplateRef popupTemplate = engine.content().LoadTemplate("PrefabUI/Popup", error);
    ASSERT_TRUE(popupTemplate) << error;
    GameObject* popup = engine.Spawn(popupTemplate, canvasObject);
    ASSERT_NE(popup, nullptr);
    auto* rt = popup->Find<RectTransform>();
    EXPECT_EQ(rt->anchoredPosition(), Vec2(100, -50));
    EXPECT_EQ(rt->sizeDelta(), Vec2(400, 300));
    // The top-left anchor is (0, 720). Adding (100, -50) puts the pivot, the popup's own top-left,
    // at (100, 670), and 300 down from there is 370.
    EXPECT_EQ(rt->CanvasRect(), (UIRect{100, 370, 400, 300}));
    auto* ok = popup->transform().Find("OkButton")->gameObject().Find<RectTransform>();
    // Anchored at the popup's bottom centre, 100 + 200 = 300 across and 370 + 20 = 390 up. Half
    // the width of 120 back from there gives 240.
    EXPECT_EQ(ok->CanvasRect(), (UIRect{240, 390, 120, 40}));
    auto* title = popup->transform().Find("Title")->gameObject().Find<RectTransform>();
    // Stretched across the popup's 400 and hung from its top edge at 670, so a height of 40 starts
    // at 630.
    EXPECT_EQ(title->CanvasRect(), (UIRect{100, 630, 400, 40}));

    GameObject& bar = popup->transform().Find("Bar")->gameObject();
    EXPECT_EQ(bar.Find<Slider>()->value(), 10) << "an authored value is clamped to the range";
    EXPECT_EQ(bar.Find<Image>()->fillMethod, FillMethod::Radial360);
    // The 0.5 comes from the CanvasGroup authored on the same object.
    EXPECT_FLOAT_EQ(bar.Find<Image>()->DrawColor().a, 0.5f);

    engine.Step(0.02);
    ASSERT_TRUE(UITestDriver(engine).ClickButton("OkButton"));
    // The button's onClick names its target by the id "title", so this shows the binding reaching
    // the Title of the spawned popup and replacing its authored text.
    EXPECT_EQ(title->gameObject().Find<Text>()->text, "authored");
}
