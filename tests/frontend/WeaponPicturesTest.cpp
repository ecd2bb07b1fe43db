// The weapon store's pictures, rendered from the weapon models: every
// catalogue weapon finds the model its player weapon holds, and a rendered
// picture holds the weapon (opaque, lit, in colour, framed whole) on a
// see-through background. A studio that draws nothing, a background that
// stays in the picture or a catalogue weapon without a model fails here.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>

#include "FrontendTestSupport.h"
#include "frontend/WeaponPictures.h"

namespace sortie::frontend_test {
namespace {

// Checks the two stages of making store pictures: reading the content's JSON to pair each
// catalogue weapon with a model and a sprite, then rendering those models to PNG files with sprite
// descriptions beside them. The reading tests need no display and also cover a weapon that has no
// model. The rendering test writes to a temporary folder and judges one decoded PNG by counting
// its pixels.
TEST(WeaponPictures, EveryCatalogueWeaponFindsTheModelItsPlayerWeaponHolds) {
    std::vector<frontend::WeaponPictureSource> sources;
    std::string error;
    ASSERT_TRUE(frontend::ReadWeaponPictureSources(SORTIE_CONTENT_DIR, sources, error)) << error;
    ASSERT_EQ(sources.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Pistol M1911", "Kit/Weapons/Models/Pistol"}, {"Rifle MP5", "Kit/Weapons/Models/Rifle"},
        {"Shotgun M870", "Kit/Weapons/Models/Shotgun"}, {"Sniper M24", "Kit/Weapons/Models/Sniper"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sources[i].weapon, expected[i].first);
        EXPECT_EQ(sources[i].modelTemplate, expected[i].second);
    }
    EXPECT_EQ(sources[1].sprite, "ui/store/RifleMP5");
}

// The player does have a child called Laser Gun, but its Mesh names no template, so the failure
// comes from the missing model and not from a missing weapon.
TEST(WeaponPictures, ACatalogueWeaponWithoutAModelIsNamed) {
    TempDir content;
    content.Write("resources/Managers/WeaponsStoreController.json",
                  R"({"objects": [{"name": "W", "components": [{"type": "WeaponsStoreController",
                      "AllWeapons": [{"WeaponName": "Laser Gun"}]}]}]})");
    content.Write("resources/Kit/Player.json", R"({"objects": [{"name": "Player", "children": [
                      {"name": "Laser Gun", "children": [{"name": "Mesh"}]}]}]})");
    std::vector<frontend::WeaponPictureSource> sources;
    std::string error;
    EXPECT_FALSE(frontend::ReadWeaponPictureSources(content.Path(), sources, error));
    EXPECT_EQ(error, "content/resources/Kit/Player.json: the weapon \"Laser Gun\" holds no model under "
                     "Kit/Weapons/Models/");
}

struct Rgba {
    int r, g, b, a;
};

TEST(WeaponPictures, APictureHoldsTheLitWeaponOnASeeThroughBackground) {
    if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
    TempDir out;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(frontend::MakeWeaponPictures(SORTIE_CONTENT_DIR, out.Path(), written, error)) << error;
    KeepLoadedLibrariesLoaded();
    // Four weapons with two files each make 8.
    EXPECT_EQ(written.size(), 8u) << "a picture and a sprite per catalogue weapon";
    EXPECT_EQ(ReadBytes(out / "assets/ui/store/ShotgunM870.json"),
              "{ \"type\": \"Sprite\", \"image\": \"textures/ui/store/ShotgunM870.png\" }\n");

    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels fixes the stride at 4 bytes a pixel, whatever the file stores.
    stbi_uc* pixels = stbi_load((out / "textures/ui/store/RifleMP5.png").c_str(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 512);
    ASSERT_EQ(h, 216);
    const auto at = [&](int x, int y) {
        // Rows run from the top without padding: x 1, y 1 starts at byte (512 + 1) * 4 = 2052.
        const stbi_uc* p = pixels + (static_cast<size_t>(y) * w + x) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    int opaque = 0, clear = 0, coloured = 0;
    // Starts inside out, so a picture without opaque pixels keeps left at 512 and fails the
    // framing checks.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba p = at(x, y);
            if (p.a == 0) ++clear;
            // Soft edge pixels, alpha 1 to 249, count neither as clear nor as weapon.
            if (p.a < 250) continue;
            ++opaque;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            if (std::max({p.r, p.g, p.b}) > 60) ++coloured;
        }
    stbi_image_free(pixels);
    // Of 110592 pixels, more than 36864 must be clear and more than 13824 opaque.
    EXPECT_GT(clear, w * h / 3) << "the background is see-through";
    EXPECT_GT(opaque, w * h / 8) << "the weapon fills a good part of the picture";
    EXPECT_GT(coloured, opaque / 2) << "lit, not a black shape";
    // Framed to the weapon: it reaches near both ends and is not cut off.
    EXPECT_LT(left, 40);
    EXPECT_GT(right, w - 40);
    // Row 0 and row 215 must hold no opaque pixel; one there would mean the weapon touches the
    // border.
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, h - 1);
}

}  // namespace
}  // namespace sortie::frontend_test
