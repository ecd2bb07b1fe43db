// The UI renderer draws only what changes pixels: on a software rasteriser
// every covered pixel costs whether it shows or not. What is too faint or
// off the screen, what lies under an opaque screen fill and the middle of
// a frame are left out, and the game's pictures share one texture so the
// UI takes one draw call.
#include <gtest/gtest.h>

#include "FrontendTestSupport.h"
#include "frontend/UiRenderer.h"
#include "platform/core/ContentLibrary.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace sortie;
using namespace sortie::frontend_test;

namespace {

class UiPixelsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        hud = engine.FindByName("HUD");
        ASSERT_NE(hud, nullptr);
        Frames(2);
        base = window->ui().lastWork().screens;
    }
    // An image on the HUD canvas, `size` in the canvas's 1280 x 720, at its centre plus `at`.
    Image* AddImage(Vec2 size, Color color, const char* sprite = nullptr, Vec2 at = {0, 0}) {
        GameObject* o = engine.New("Piece", hud);
        auto* rect = o->Add<RectTransform>();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(at);
        auto* image = o->Add<Image>();
        image->SetColor(color);
        if (sprite) {
            std::string error;
            image->sprite = std::dynamic_pointer_cast<Sprite>(engine.content().LoadAsset(sprite, error));
            EXPECT_TRUE(image->sprite) << error;
        }
        return image;
    }
    double Added() const { return window->ui().lastWork().screens - base; }

    GameObject* hud = nullptr;
    double base = 0;
};

}  // namespace

TEST_F(UiPixelsTest, WhatChangesNoPixelIsNotDrawn) {
    AddImage({1280, 720}, Color(1, 0, 0, 0.001f));               // fainter than half a level
    AddImage({400, 300}, Color(1, 0, 0, 1), nullptr, {3000, 0});  // off the right edge
    Frames(1);
    EXPECT_NEAR(Added(), 0, 0.01);
    // Drawn the way it was before, both cost their pixels.
    window->ui().SetCulling(false);
    Frames(1);
    EXPECT_NEAR(Added(), 1, 0.02);
    window->ui().SetCulling(true);
    Image* half = AddImage({640, 720}, Color(0, 0, 1, 0.5f), nullptr, {-320, 0});
    Frames(1);
    EXPECT_NEAR(Added(), 0.5, 0.02) << "a see-through half screen costs half a screen";
    half->SetColor(Color(0, 0, 1, 0));
    Frames(1);
    EXPECT_NEAR(Added(), 0, 0.01);
}

TEST_F(UiPixelsTest, NothingUnderAnOpaqueScreenFillIsDrawn) {
    AddImage({640, 720}, Color(1, 0, 0, 0.6f), nullptr, {-320, 0});
    AddImage({1280, 720}, Color(0.1f, 0.2f, 0.1f, 1));
    Frames(1);
    // The screen fill and whatever the HUD puts over it, but not the red half under it.
    EXPECT_LT(window->ui().lastWork().screens, 1.2);
    EXPECT_TRUE(Near(PixelAt(100, 360), {26, 51, 26}, 3)) << PixelAt(100, 360);
    window->ui().SetCulling(false);
    Frames(1);
    EXPECT_GT(window->ui().lastWork().screens, 1.45);
    EXPECT_TRUE(Near(PixelAt(100, 360), {26, 51, 26}, 3)) << "the same picture: " << PixelAt(100, 360);
}

TEST_F(UiPixelsTest, ASlicedFrameWithoutItsMiddleDrawsOnlyItsBorder) {
    Image* frame = AddImage({800, 600}, Color(1, 1, 0, 1), "ui/hud/Panel");
    frame->imageType = ImageType::Sliced;
    Frames(1);
    const double filled = Added();
    EXPECT_NEAR(filled, 800.0 * 600 / (1280 * 720), 0.02);
    EXPECT_TRUE(Near(PixelAt(640, 360), {255, 255, 0}, 3)) << PixelAt(640, 360);
    const Rgb edge = PixelAt(640 - 400 + 10, 360);
    frame->fillCenter = false;
    Frames(1);
    EXPECT_LT(Added(), filled / 4) << "only the border strips";
    EXPECT_FALSE(Near(PixelAt(640, 360), {255, 255, 0}, 60)) << "the middle shows what is behind";
    EXPECT_TRUE(Near(PixelAt(640 - 400 + 10, 360), edge, 3)) << "the border is drawn as before";
}

TEST_F(UiPixelsTest, TheGamesPicturesDrawFromOneTextureLookingTheSame) {
    const char* sprites[] = {"ui/hud/Round", "ui/menu/Coin", "ui/hud/Panel", "ui/menu/Medal"};
    for (int i = 0; i < 4; ++i) {
        AddImage({160, 160}, Color(1, 1, 1, 1), sprites[i], {-450.0f + 300 * i, 0});
        GameObject* o = engine.New("Caption", hud);
        o->Add<RectTransform>()->SetSizeDelta({200, 40});
        o->Find<RectTransform>()->SetAnchoredPosition({-450.0f + 300 * i, -140});
        auto* label = o->Add<Text>();
        label->text = "LABEL";
        label->fontSize = 24;
    }
    Frames(1);
    EXPECT_LE(window->ui().lastWork().drawCalls, 2);
    const std::vector<uint8_t> packed = window->LastPicture();
    window->ui().UseAtlas(false);
    Frames(1);
    EXPECT_GE(window->ui().lastWork().drawCalls, 8) << "a call at every change of texture";
    const std::vector<uint8_t>& own = window->LastPicture();
    ASSERT_EQ(packed.size(), own.size());
    int differ = 0;
    for (size_t i = 0; i < packed.size(); ++i) differ += std::abs(packed[i] - own[i]) > 2;
    EXPECT_LT(differ, 20) << "the same picture from the atlas as from the pictures' own textures";
}
