// What the scene renderer's picture holds at each quality: a sky that
// darkens overhead, ground lit by the sun with a texture on it, and the
// block's shadow on the ground where the sun puts it. A shader that does not
// build, a texture that is not made or a shadow pass that draws nothing
// fails here.
#include <gtest/gtest.h>

#include <cmath>

#include "FrontendTestSupport.h"
#include "frontend/SceneRenderer.h"
#include "frontend/SceneRendererShadow.h"
#include "frontend/SceneRendererTextures.h"
#include "platform/render/GraphicsQuality.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/core/GameObject.h"

namespace sortie::frontend_test {
namespace {

float Brightness(Rgb c) { return 0.3f * static_cast<float>(c.r) + 0.59f * static_cast<float>(c.g) + 0.11f * static_cast<float>(c.b); }

class PictureTest : public WindowTest {
protected:
    void SetUp() override {
        if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
        ASSERT_TRUE(engine.LoadSceneNow("PictureTest"));
        Open(1280, 720);
    }
    // The picture at a point of the world.
    Rgb At(Vec3 world) const {
        const Vec3 s = Camera::main()->WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(s.x), Screen::height() - 1 - static_cast<int>(s.y));
    }
    // Mean and spread of the brightness over a square of the ground around `world`.
    void Patch(Vec3 world, float& mean, float& spread) const {
        const Vec3 s = Camera::main()->WorldToScreenPoint(world);
        const int cx = static_cast<int>(s.x), cy = Screen::height() - 1 - static_cast<int>(s.y);
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = cy - 12; y <= cy + 12; ++y)
            for (int x = cx - 12; x <= cx + 12; ++x) {
                const double b = Brightness(PixelAt(x, y));
                sum += b, squares += b * b, ++n;
            }
        mean = static_cast<float>(sum / n);
        spread = static_cast<float>(std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))));
    }
};

// The sun travels toward +x and down: the block (x -1 ... 1, height 2)
// shades the ground from x 1 to about 2 beside it.
const Vec3 kShadowed{1.6f, 0, 5.6f};
const Vec3 kLit{-2.5f, 0, 5.6f};

TEST_F(PictureTest, HighQualityShowsSkyTexturedSunlitGroundAndTheBlocksShadow) {
    Frames(2);
    ASSERT_EQ(window->scene().quality(), frontend::RenderQuality::High);
    const Rgb top = PixelAt(640, 4), low = PixelAt(640, 120);
    EXPECT_GT(top.b, top.r + 40) << "the sky overhead is blue: " << top;
    EXPECT_GT(Brightness(low), Brightness(top) + 8) << "the sky lightens toward the horizon: " << top << " over " << low;

    float litMean = 0, litSpread = 0, shadowMean = 0, shadowSpread = 0;
    Patch(kLit, litMean, litSpread);
    Patch(kShadowed, shadowMean, shadowSpread);
    EXPECT_GT(litMean, 70) << "sunlit ground " << At(kLit);
    EXPECT_LT(shadowMean, litMean * 0.75f) << "shadowed " << At(kShadowed) << " against lit " << At(kLit);
    EXPECT_GT(shadowMean, 15) << "shadows keep the light of the sky " << At(kShadowed);
    EXPECT_GT(litSpread, 2.5f) << "the ground's texture shows";
    EXPECT_GT(window->scene().lastCounts().shadowCasters, 0);
}

TEST_F(PictureTest, LowQualityDrawsTheSameSceneWithoutShadows) {
    ASSERT_TRUE(window->scene().SetQuality(frontend::RenderQuality::Low));
    Frames(2);
    float litMean = 0, litSpread = 0, shadowMean = 0, shadowSpread = 0;
    Patch(kLit, litMean, litSpread);
    Patch(kShadowed, shadowMean, shadowSpread);
    EXPECT_GT(litMean, 70);
    EXPECT_NEAR(shadowMean, litMean, litMean * 0.15f) << "no shadow map at low quality";
    EXPECT_GT(litSpread, 2.5f) << "textures stay at low quality";
    const Rgb top = PixelAt(640, 4);
    EXPECT_GT(top.b, top.r + 40) << top;
}

TEST_F(PictureTest, AQualityChosenInTheSettingsIsDrawnFromTheNextFrame) {
    Frames(1);
    ASSERT_EQ(GraphicsQualitySetting::Current(), GraphicsQuality::High) << "the window starts at its option";
    GraphicsQualitySetting::Set(GraphicsQuality::Low);
    Frames(1);
    EXPECT_EQ(window->scene().quality(), frontend::RenderQuality::Low);
    EXPECT_EQ(window->scene().lastCounts().shadowCasters, 0);
    GraphicsQualitySetting::Set(GraphicsQuality::Medium);
    Frames(1);
    EXPECT_EQ(window->scene().quality(), frontend::RenderQuality::Medium);
}

TEST_F(PictureTest, OneMeshDrawnManyTimesIsOneInstancedRun) {
    // A crate yard of one shape in one material: one draw for all of them.
    for (int i = 0; i < 40; ++i) {
        GameObject* crate = engine.New("Crate " + std::to_string(i));
        crate->transform().SetPosition({static_cast<float>(i % 8) * 2.5f - 9, 0.5f, 10 + static_cast<float>(i / 8) * 2.5f});
        crate->Add<Renderer>()->material = SurfaceMaterial::Wood;
    }
    Frames(1);
    const auto& counts = window->scene().lastCounts();
    EXPECT_EQ(counts.shapes, 42);  // the ground, the block and the crates (none is out of view)
    // The sun's pass draws the boxes (block and crates share the box) and
    // leaves out the ground, which has nothing under it to shade; the
    // camera's draws the ground's plane and the boxes; then the sky.
    EXPECT_EQ(counts.shadowCasters, 41);
    EXPECT_EQ(counts.drawCalls, 4);
}

TEST(SunView, AWalkingTurningCameraMovesTheShadowMapOnlyInWholeTexels) {
    const Vec3 toSun = math::Normalized(Vec3(-0.5f, 1, -0.2f));
    const Vec3 marks[] = {{3, 0, 7}, {-11.3f, 2.5f, 20.1f}, {0.4f, 0, -3}};
    auto texel = [](const frontend::SunView& v, Vec3 p) {
        const Vec4 c = v.viewProjection * Vec4(p, 1);
        return Vec2(c.x, c.y) * 0.5f * 2048.0f;
    };
    const frontend::SunView first = frontend::FitSunView({0, 1.7f, 0}, {0, 0, 1}, toSun, 90, 2048);
    EXPECT_NEAR(first.texelWorld, 90.0f / 2048, 1e-6f);
    for (int step = 1; step < 40; ++step) {
        const float t = static_cast<float>(step);
        const Vec3 eye{0.37f * t, 1.7f, 0.23f * t};
        const Vec3 forward{std::sin(0.05f * t), -0.2f, std::cos(0.05f * t)};
        const frontend::SunView v = frontend::FitSunView(eye, forward, toSun, 90, 2048);
        for (Vec3 p : marks) {
            const Vec2 moved = texel(v, p) - texel(first, p);
            EXPECT_NEAR(moved.x, std::round(moved.x), 0.02f) << "step " << step;
            EXPECT_NEAR(moved.y, std::round(moved.y), 0.02f) << "step " << step;
        }
        // What the camera looks at is in the map.
        const Vec4 ahead = v.viewProjection * Vec4(eye + Vec3(forward.x, 0, forward.z) * 20.0f, 1);
        EXPECT_LT(std::max(std::abs(ahead.x), std::abs(ahead.y)), 0.9f);
    }
}

TEST(SurfaceTextures, EachMaterialHasItsOwnPatternThatRepeatsWithoutASeam) {
    constexpr int size = 64;
    std::vector<std::vector<uint8_t>> made;
    for (int m = 1; m < kSurfaceMaterials; ++m) {
        const auto material = static_cast<SurfaceMaterial>(m);
        const std::vector<uint8_t> t = frontend::MakeSurfaceTexture(material, size);
        ASSERT_EQ(t.size(), static_cast<size_t>(size * size * 4));
        EXPECT_EQ(t, frontend::MakeSurfaceTexture(material, size)) << EnumName(material) << " is the same every time";
        // Opposite edges differ about as much as neighbouring columns do:
        // no seam where one repeat meets the next.
        auto column = [&](int x, int y) { return static_cast<int>(t[(static_cast<size_t>(y) * size + x) * 4 + 1]); };
        double edge = 0, inside = 0;
        for (int y = 0; y < size; ++y) {
            edge += std::abs(column(size - 1, y) - column(0, y));
            inside += std::abs(column(size / 2, y) - column(size / 2 - 1, y));
        }
        EXPECT_LT(edge, inside * 2.5 + 4 * size) << EnumName(material);
        for (const auto& other : made) EXPECT_NE(t, other) << EnumName(material);
        made.push_back(t);
    }
    const std::vector<uint8_t> plain = frontend::MakeSurfaceTexture(SurfaceMaterial::Plain, 4);
    EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](uint8_t b) { return b == 255; }));
}

}  // namespace
}  // namespace sortie::frontend_test
