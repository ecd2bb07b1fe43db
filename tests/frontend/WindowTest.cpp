// The desktop window on a display (Xvfb under `make test`): what the scene
// and the HUD look like on screen, UI buttons clicked where they are shown,
// resizing, and screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "FrontendTestSupport.h"
#include "frontend/Window.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/offscreen/OffScreenIndicators.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Gui.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace sortie::frontend_test {
namespace {

// The test scene's colours as the window must show them: the sky clears
// to its colour, the ground faces the overhead sun (ambient 0.3 + sun 0.7).
constexpr Rgb kSky{51, 102, 204};
constexpr Rgb kGround{51, 204, 51};
constexpr Rgb kBar{255, 0, 0};

TEST_F(WindowTest, TheSkyTheGroundAndTheHudEachShowWhereTheyShould) {
    Frames(2);
    EXPECT_TRUE(Near(PixelAt(1000, 100), kSky)) << PixelAt(1000, 100);
    EXPECT_TRUE(Near(PixelAt(640, 650), kGround)) << PixelAt(640, 650);
    // The health bar is half full: red on its left half, the sky on its right.
    EXPECT_TRUE(Near(PixelAt(20 + 75, 35), kBar)) << PixelAt(95, 35);
    EXPECT_TRUE(Near(PixelAt(20 + 225, 35), kSky)) << PixelAt(245, 35);
    // The crate stands in front of the camera, lit only from above: darker than its colour, and not the ground.
    const Rgb crate = PixelAt(640, 440);
    EXPECT_FALSE(Near(crate, kGround, 30)) << crate;
    EXPECT_FALSE(Near(crate, kSky, 30)) << crate;
    // The label is drawn in light text on the sky.
    int light = 0;
    for (int x = 560; x < 720; ++x)
        for (int y = 25; y < 55; ++y) light += PixelAt(x, y).r > 200 && PixelAt(x, y).b > 200 ? 1 : 0;
    EXPECT_GT(light, 50);
}

TEST_F(WindowTest, ANearFarClipBlacksOutTheWorldBeyondIt) {
    Camera* camera = engine.FindByName("Main Camera")->Find<Camera>();
    camera->farClipPlane = 2;
    camera->clearMode = CameraClear::SolidColor;
    camera->clearColor = Color::Black();
    Frames(1);
    EXPECT_TRUE(Near(PixelAt(640, 715), kGround)) << "the ground at the camera's feet is nearer than 2";
    EXPECT_TRUE(Near(PixelAt(640, 440), {0, 0, 0})) << PixelAt(640, 440);  // the crate is 5 away
    EXPECT_TRUE(Near(PixelAt(640, 380), {0, 0, 0})) << PixelAt(640, 380);  // so is the far ground
    EXPECT_TRUE(Near(PixelAt(95, 35), kBar));  // the HUD is not the world
}

TEST_F(WindowTest, TintsFillAmountsAndGroupAlphaReachTheScreen) {
    GameObject* bar = engine.FindByName("HealthBar");
    bar->Find<Image>()->SetFillAmount(1);
    bar->Add<CanvasGroup>()->SetAlpha(0.5f);
    Button* button = engine.FindByName("ActionButton")->Find<Button>();
    button->SetInteractable(false);  // dimmed: its image takes the disabled colour
    Frames(1);
    EXPECT_TRUE(Near(PixelAt(245, 35), {153, 51, 102}, 4)) << PixelAt(245, 35);  // half red over the sky
    const Color dim = button->disabledColor();
    const Rgb expected{static_cast<int>(0.9f * dim.r * dim.a * 255 + kGround.r * (1 - dim.a)),
                       static_cast<int>(0.9f * dim.g * dim.a * 255 + kGround.g * (1 - dim.a)),
                       static_cast<int>(0.9f * dim.b * dim.a * 255 + kGround.b * (1 - dim.a))};
    EXPECT_TRUE(Near(PixelAt(1060, 700 - 40), expected, 4)) << PixelAt(1060, 660) << " expected " << expected;
}

// Paints one magenta square from the immediate-mode GUI pass each frame.
class GuiSquare : public Component {
public:
    void OnGui() override { Gui::DrawTexture({100, 300, 40, 40}, Color(1, 0, 1, 1)); }
};

TEST_F(WindowTest, TheGuiPassIndicatorArrowsMinimapIconsAndLinesShowOnScreen) {
    engine.New("Painter")->Add<GuiSquare>();
    GameObject* camera = engine.FindByName("Main Camera");

    // A hostage behind the player: an arrow at the screen's edge.
    GameObject* hud = engine.New("Markers");
    auto* markers = hud->Add<OffScreenIndicators>();
    IndicatorKind hostage;
    hostage.arrowColor = Color(1, 1, 0, 1);
    markers->kinds = {hostage};
    markers->Add(engine.New("Hostage"), 0);
    engine.FindByName("Hostage")->transform().SetPosition({3, 1, -20});

    // A target 30 ahead on a map of range 60: an icon half way up from the map's centre.
    auto* map = engine.New("Map")->Add<Minimap>();
    map->centre = camera;
    GameObject* target = engine.New("Target");
    target->transform().SetPosition({0, 1, 28});
    target->Add<MinimapItem>()->iconColor = Color(0, 1, 1, 1);

    // A white ray shot across the view beside the crate.
    auto* ray = engine.New("Ray")->Add<LineRenderer>();
    ray->SetPositions({{0.8f, 1, 3}, {3, 1, 3}});
    ray->width = 0.2f;

    Frames(2);
    EXPECT_TRUE(Near(PixelAt(120, 720 - 320), {255, 0, 255})) << PixelAt(120, 400);
    ASSERT_EQ(markers->Marks().size(), 1u);
    const IndicatorMark& arrow = markers->Marks()[0];
    EXPECT_FALSE(arrow.onScreen);
    EXPECT_TRUE(Near(PixelAt(static_cast<int>(arrow.screenPosition.x), 720 - static_cast<int>(arrow.screenPosition.y)),
                     {255, 255, 0}, 10));
    ASSERT_EQ(map->Marks().size(), 1u);
    // The map sits in the top-right corner when it has no rectangle of its own: 180 across, 20 in.
    const int mapX = 1280 - 110, mapY = 110;
    EXPECT_TRUE(Near(PixelAt(mapX, mapY - 45), {0, 255, 255}, 10)) << PixelAt(mapX, mapY - 45);
    EXPECT_TRUE(Near(PixelAt(827, 360), {255, 255, 255}, 10)) << PixelAt(827, 360);
}

TEST(WindowPictures, SpritePicturesShowTheRightWayUpAndRadialFillsSweepFromTheirOrigin) {
    if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
    // A 2 x 2 picture, top row red and green, bottom row blue and white.
    TempDir content;
    std::filesystem::create_directories(content / "scenes");
    std::filesystem::create_directories(content / "pictures");
    std::filesystem::copy_file(std::string(SORTIE_CONTENT_DIR) + "/scenes/FrontendTest.json", content / "scenes/FrontendTest.json");
    const uint8_t quads[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(stbi_write_png((content / "pictures/quads.png").c_str(), 2, 2, 4, quads, 8));
    EngineConfig config;
    config.contentRoot = content.Path();
    Engine engine(config);
    ASSERT_TRUE(engine.LoadSceneNow("FrontendTest"));
    auto sprite = std::make_shared<Sprite>();
    sprite->image = "pictures/quads.png";

    // A 200 x 200 picture in the middle of the screen and a quarter-filled
    // disc of colour above it, clockwise from the bottom.
    auto place = [&](const char* name, Vec2 at) {
        GameObject* o = engine.New(name, engine.FindByName("HUD"));
        auto* rt = o->Add<RectTransform>();
        rt->SetAnchoredPosition(at);
        rt->SetSizeDelta({200, 200});
        return o->Add<Image>();
    };
    place("Picture", {0, -100})->sprite = sprite;
    Image* pie = place("Pie", {0, 150});
    pie->SetColor(Color(1, 0, 1, 1));
    pie->imageType = ImageType::Filled;
    pie->fillMethod = FillMethod::Radial360;
    pie->fillOrigin = 0;
    pie->SetFillAmount(0.25f);

    frontend::Frontend::Options o;
    o.vsync = false;
    o.audio = false;
    o.useDefaultControls = true;
    std::string error;
    auto window = frontend::Frontend::Open(engine, o, error);
    ASSERT_TRUE(window) << error;
    KeepLoadedLibrariesLoaded();
    window->KeepPictures(true);
    ASSERT_TRUE(window->RunFrame(0.02));
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 1280 + x) * 4;
        return Rgb{window->LastPicture()[i], window->LastPicture()[i + 1], window->LastPicture()[i + 2]};
    };
    // The picture spans x 540 ... 740 and, from the top, y 360 ... 560.
    EXPECT_TRUE(Near(at(590, 410), {255, 0, 0}, 8)) << at(590, 410);
    EXPECT_TRUE(Near(at(690, 410), {0, 255, 0}, 8)) << at(690, 410);
    EXPECT_TRUE(Near(at(590, 510), {0, 0, 255}, 8)) << at(590, 510);
    EXPECT_TRUE(Near(at(690, 510), {255, 255, 255}, 8)) << at(690, 510);
    // The pie's centre is 150 above the screen's: from the bottom round to the left is filled.
    const int cx = 640, cy = 360 - 150;
    EXPECT_TRUE(Near(at(cx - 50, cy + 50), {255, 0, 255})) << at(cx - 50, cy + 50);
    for (auto [dx, dy] : {std::pair{50, 50}, {50, -50}, {-50, -50}})
        EXPECT_FALSE(Near(at(cx + dx, cy + dy), {255, 0, 255})) << dx << ", " << dy;
}

// A press and release of the mouse at a point of the window, as SDL reports them.
void Click(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}
void Release(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, ClickingAButtonWhereItIsShownRunsItsAction) {
    Frames(1);
    Text* status = engine.FindByName("Status")->Find<Text>();
    // The button's centre: 140 from the right and 80 from the bottom of the window.
    Click(1140, 720 - 80);
    Frames(1);
    Release(1140, 720 - 80);
    Frames(2);
    EXPECT_EQ(status->text, "Clicked");
    // And the new label is what the screen shows (its pixels changed).
    const std::vector<uint8_t> before = window->LastPicture();
    status->text = "Ready";
    Frames(1);
    EXPECT_NE(window->LastPicture(), before);
}

TEST_F(WindowTest, AResizedWindowDrawsAndTakesClicksAtItsNewSize) {
    SDL_SetWindowSize(window->window().sdl(), 800, 600);
    Frames(2);
    ASSERT_EQ(Screen::width(), window->window().pixelWidth());
    ASSERT_EQ(Screen::height(), window->window().pixelHeight());
    if (Screen::width() != 800) GTEST_SKIP() << "the display kept the window at " << Screen::width() << " wide";
    EXPECT_EQ(window->LastPicture().size(), 800u * 600u * 4u);
    EXPECT_TRUE(Near(PixelAt(700, 100), kSky)) << PixelAt(700, 100);
    // The HUD scales with the window; its button is where the UI now places it.
    RectTransform* button = engine.FindByName("ActionButton")->Find<RectTransform>();
    const Vec2 centre = button->ScreenRect().center();
    const int x = static_cast<int>(centre.x), y = 600 - static_cast<int>(centre.y);
    Click(x, y);
    Frames(1);
    Release(x, y);
    Frames(2);
    EXPECT_EQ(engine.FindByName("Status")->Find<Text>()->text, "Clicked");
}

TEST_F(WindowTest, F11SwitchesToFullScreenAndBack) {
    Open(640, 360);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    for (bool expectFull : {true, false}) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_F11;
        SDL_PushEvent(&key);
        key.type = SDL_KEYUP;
        SDL_PushEvent(&key);
        Frames(2);
        EXPECT_EQ(window->window().fullScreen(), expectFull);
        EXPECT_EQ(Screen::width(), expectFull ? desktop.w : 640);
        EXPECT_EQ(window->LastPicture().size(), static_cast<size_t>(Screen::width()) * Screen::height() * 4);
    }
}

TEST(WindowScreenshot, WritesThePictureOfTheLastFrameAsAPng) {
    if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
    TempDir dir;
    Engine engine{ContentConfig()};
    ASSERT_TRUE(engine.LoadSceneNow("FrontendTest"));
    frontend::Frontend::Options o;
    o.vsync = false;
    o.audio = false;
    o.useDefaultControls = true;
    o.width = 640;
    o.height = 360;
    o.frames = 3;
    o.screenshotPath = dir / "shot.png";
    std::string error;
    auto window = frontend::Frontend::Open(engine, o, error);
    ASSERT_TRUE(window) << error;
    KeepLoadedLibrariesLoaded();
    EXPECT_EQ(window->Run(), 0);
    EXPECT_EQ(engine.clock().frameCount, 3u);
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(o.screenshotPath.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(png) << "no PNG at " << o.screenshotPath;
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    const stbi_uc* top = png + (20 * w + 500) * 3;
    const stbi_uc* bottom = png + ((h - 20) * w + 320) * 3;
    EXPECT_TRUE(Near({top[0], top[1], top[2]}, kSky));
    EXPECT_TRUE(Near({bottom[0], bottom[1], bottom[2]}, kGround));
    stbi_image_free(png);

    // A screenshot that cannot be written fails the run.
    o.screenshotPath = dir / "no/such/folder/shot.png";
    o.frames = 1;
    window.reset();
    window = frontend::Frontend::Open(engine, o, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->Run(), 1);
}

}  // namespace
}  // namespace sortie::frontend_test
