// The HUD's needs of the window: a minimap under a hidden canvas group is
// not drawn (the HUD hides it behind its screens), and labels draw in the
// font asset they name.
#include <gtest/gtest.h>

#include "FrontendTestSupport.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/core/ContentLibrary.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace sortie;
using namespace sortie::frontend_test;

TEST_F(WindowTest, AMinimapFadesWithItsCanvasGroup) {
    GameObject* camera = engine.FindByName("Main Camera");
    GameObject* mapObject = engine.New("Map");
    auto* group = mapObject->Add<CanvasGroup>();
    auto* map = mapObject->Add<Minimap>();
    map->centre = camera;
    GameObject* target = engine.New("Target");
    target->transform().SetPosition({0, 1, 28});
    target->Add<MinimapItem>()->iconColor = Color(0, 1, 1, 1);
    // Without a rectangle the map sits in the top-right corner; the icon is half way up.
    const int iconX = 1280 - 110, iconY = 110 - 45;

    Frames(2);
    ASSERT_EQ(map->Marks().size(), 1u);
    EXPECT_TRUE(Near(PixelAt(iconX, iconY), {0, 255, 255}, 10)) << PixelAt(iconX, iconY);
    group->SetAlpha(0);
    Frames(1);
    const Rgb hidden = PixelAt(iconX, iconY);
    EXPECT_FALSE(hidden.g > 200 && hidden.b > 200 && hidden.r < 60) << hidden;
    group->SetAlpha(0.5f);
    Frames(1);
    const Rgb faded = PixelAt(iconX, iconY);
    EXPECT_TRUE(faded.g > 100 && faded.g < 230) << faded;
}

TEST_F(WindowTest, ALabelDrawsInTheFontAssetItNames) {
    GameObject* hud = engine.FindByName("HUD");
    ASSERT_NE(hud, nullptr);
    GameObject* labelObject = engine.New("Label", hud);
    auto* rect = labelObject->Add<RectTransform>();
    rect->SetSizeDelta({600, 120});
    auto* label = labelObject->Add<Text>();
    label->text = "MMMM";
    label->fontSize = 80;
    label->alignment = TextAnchor::MiddleCenter;
    label->SetColor(Color(1, 1, 1, 1));
    auto inked = [&] {
        int n = 0;
        for (int y = 300; y < 420; ++y)
            for (int x = 400; x < 880; ++x) {
                const Rgb p = PixelAt(x, y);
                n += p.r > 200 && p.g > 200 && p.b > 200;
            }
        return n;
    };
    Frames(2);
    const int regular = inked();
    std::string error;
    label->font = std::dynamic_pointer_cast<Font>(engine.content().LoadAsset("fonts/DejaVuSans-Bold", error));
    ASSERT_TRUE(label->font) << error;
    Frames(1);
    const int bold = inked();
    EXPECT_GT(regular, 1000) << "the label shows";
    EXPECT_GT(bold, regular * 6 / 5) << "the bold face has heavier strokes";
}
