// The draw list the front end draws from: each graphic once, in draw order,
// with the colour Graphic::DrawColor gives (tint and every canvas group's
// alpha, carried down by the layout), its kind and its canvas's scale.
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvents.h"
#include "UITestSupport.h"

using namespace sortie;
using namespace sortie::ui_test;

namespace {

// Adds two helpers to the shared UI fixture: one to put groups on objects, one to find a graphic's
// entry in a list.
class DrawListTest : public UITest {
protected:
    // Adds a new group on each call, so an object can carry several. The group is returned so that
    // a caller can go on to switch it off.
    CanvasGroup* Group(GameObject& o, float alpha, bool ignoreParents = false) {
        auto* g = o.Add<CanvasGroup>();
        g->SetAlpha(alpha);
        g->SetIgnoreParentGroups(ignoreParents);
        return g;
    }
    // The result points into the caller's vector and is good until that vector is refilled. Null
    // means that the graphic is not drawn.
    const UIDrawItem* ItemOf(const std::vector<UIDrawItem>& items, const Graphic* g) {
        for (const UIDrawItem& i : items)
            if (i.graphic == g) return &i;
        return nullptr;
    }
};

}  // namespace

TEST_F(DrawListTest, ColoursKindsAndScaleMatchWhatEachGraphicSaysOfItself) {
    // Panel (0.5) > Inner (0.5, and a switched-off 0.1) > Label; Panel > Alone (ignores parents, 0.8) > Icon;
    // a tinted button; and a second canvas under a plain object faded to 0.25.
    RectTransform* panel = Element("Panel", {0, 0}, {600, 400});
    Group(panel->gameObject(), 0.5f);
    Image* panelImage = panel->gameObject().Add<Image>();
    RectTransform* inner = Element("Inner", {0, 0}, {300, 200}, &panel->gameObject());
    Group(inner->gameObject(), 0.5f);
    // If this disabled group counted, Label would come out at 0.5 * 0.5 * 0.1 = 0.025 instead of
    // 0.25.
    Group(inner->gameObject(), 0.1f)->SetEnabled(false);
    Text* label = Element("Label", {0, 0}, {100, 40}, &inner->gameObject())->gameObject().Add<Text>();
    label->text = "AMMO";
    RectTransform* alone = Element("Alone", {0, 100}, {100, 100}, &panel->gameObject());
    // Ignoring its parents leaves Icon at 0.8; with Panel's 0.5 it would be 0.4.
    Group(alone->gameObject(), 0.8f, true);
    Image* icon = Element("Icon", {0, 0}, {50, 50}, &alone->gameObject())->gameObject().Add<Image>();
    Button* button = MakeButton("Fire", {400, 0}, {100, 100});
    button->SetNormalColor(Color(1, 0.5f, 0.5f, 0.5f));
    Graphic* plain = Element("Plain", {-400, 0}, {10, 10})->gameObject().Add<Graphic>();

    GameObject* holder = engine.New("Holder");
    // Holder has neither a canvas nor a rectangle, yet its group has to reach the canvas beneath
    // it. A walk that began at the root canvas would miss this 0.25.
    Group(*holder, 0.25f);
    GameObject* second = engine.New("Second", holder);
    // An order above that of the fixture's canvas puts this one at the end of the list, which the
    // last check relies on.
    second->Add<Canvas>()->SetSortingOrder(5);
    second->Add<RectTransform>();
    Image* faded = Element("Faded", {0, 0}, {80, 80}, second)->gameObject().Add<Image>();
    engine.Step(0.02);

    std::vector<UIDrawItem> items;
    engine.Service<UIEvents>().DrawListInto(items);
    struct Case {
        const char* what;
        const Graphic* graphic;
        UIDrawItem::Kind kind;
        float alpha;
    };
    // Alphas are products along the chain. Label's row also multiplies by the text's own alpha, so
    // it holds whatever colour a new Text starts with.
    const Case cases[] = {
        {"a group on its own object", panelImage, UIDrawItem::Kind::Image, 0.5f},
        {"two groups above, one switched off", label, UIDrawItem::Kind::Text, 0.25f * label->color().a},
        {"a group that ignores its parents", icon, UIDrawItem::Kind::Image, 0.8f},
        {"a button's tint", button->TargetGraphic(), UIDrawItem::Kind::Image, 0.5f},
        {"a plain graphic", plain, UIDrawItem::Kind::Plain, 1.0f},
        {"a group above the root canvas", faded, UIDrawItem::Kind::Image, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UIDrawItem* item = ItemOf(items, c.graphic);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_NEAR(item->color.a, c.alpha, 1e-5f);
        // The list's colour is carried down during layout, while DrawColor is asked of the graphic
        // itself. The two routes have to agree, or a graphic would be drawn differently from what
        // it reports.
        const Color drawn = c.graphic->DrawColor();
        EXPECT_NEAR(item->color.r, drawn.r, 1e-5f);
        EXPECT_NEAR(item->color.g, drawn.g, 1e-5f);
        EXPECT_NEAR(item->color.a, drawn.a, 1e-5f);
        EXPECT_EQ(item->rect, c.graphic->rectTransform());
        // The scale has to be that of the canvas the graphic belongs to, as there are two canvases
        // in this list.
        EXPECT_FLOAT_EQ(item->canvasScale, c.graphic->rectTransform()->canvas()->scaleFactor());
    }
    EXPECT_EQ(items.back().graphic, faded) << "the canvas sorted last draws last";
}

TEST_F(DrawListTest, AListKeptBetweenFramesIsRefilledNotAppended) {
    Element("A", {0, 0}, {10, 10})->gameObject().Add<Image>();
    engine.Step(0.02);
    std::vector<UIDrawItem> items;
    UIEvents& ui = engine.Service<UIEvents>();
    ui.DrawListInto(items);
    const size_t first = items.size();
    // The vector still holds the first call's items. Appending would double the count with each
    // frame the front end draws.
    ui.DrawListInto(items);
    EXPECT_EQ(items.size(), first);
    // The form that returns a list has to hold as many items as the one that fills the caller's.
    EXPECT_EQ(ui.DrawList().size(), first);
}
