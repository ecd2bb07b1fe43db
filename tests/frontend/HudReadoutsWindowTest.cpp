// The readouts as the window draws them, at the desktop size and at a small
// phone's: each element is found where the layout puts it (scaled with the
// window), within a few pixels, and the ones that react do so on screen:
// the health bar empties, the red edge lights on the side of a hit, the hit
// marker flashes and the crosshair changes on a target.
#include <gtest/gtest.h>

#include <functional>

#include "FrontendTestSupport.h"
#include "menus/MissionManager.h"
#include "mission/HudReadouts.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace sortie;
using namespace sortie::frontend_test;

namespace {

struct Size {
    int width, height;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }

// Places in the 1280 x 720 layout, from the top-left, as the template sets them.
struct Box {
    float x0, y0, x1, y1;
};
constexpr Box kHealthBar{64, 246, 160, 258};        // the fill inside the bar
constexpr Box kMagazine{1119, 118, 1181, 168};       // the rounds in the magazine
// Above and below one line of the reserve readout, inside its box: a word
// wrapped onto two lines puts letters here.
constexpr Box kAboveReserveLine{1185, 132, 1243, 138};
constexpr Box kBelowReserveLine{1185, 156, 1243, 162};
constexpr Box kObjectiveText{392, 20, 780, 76};      // the objective's words
constexpr Box kLeftEdge{0, 300, 40, 420};
constexpr Box kRightEdge{1240, 300, 1280, 420};
constexpr Box kCrosshairTopBar{636, 338, 644, 353};  // the top bar of the crosshair
constexpr Box kHitMarkerStroke{648, 368, 660, 380};  // its lower-right stroke

bool Whiteish(Rgb p) { return p.r > 210 && p.g > 210 && p.b > 210; }
bool Green(Rgb p) { return p.g > p.r + 60 && p.g > p.b + 60; }
bool Red(Rgb p) { return p.r > p.g + 80 && p.r > p.b + 80; }
bool Amber(Rgb p) { return p.r > 200 && p.g > 120 && p.g < 220 && p.b < 120; }

class ReadoutsWindowTest : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
        InstallPreferences(PreferenceStore::OpenInMemory());
        ads_sim::InstallAdSettings(ads_sim::NoAdSettings());
        std::string error;
        ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 1, error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        frontend::Frontend::Options o;
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.vsync = false;
        o.audio = false;
        o.useDefaultControls = true;
        window = frontend::Frontend::Open(engine, o, error);
        ASSERT_TRUE(window) << error;
        KeepLoadedLibrariesLoaded();
        window->KeepPictures(true);
        mission = InGameController::Instance();
        hud = engine.FindInScene<InGameUIController>();
        readouts = engine.FindInScene<HudReadouts>();
        ASSERT_TRUE(mission && hud && readouts);
        hud->typingInterval = 0.001f;
        for (int i = 0; i < 300 && !hud->waitingForTap(); ++i) Frames(1);
        ASSERT_TRUE(hud->waitingForTap());
        hud->objectiveBtn->Find<Button>()->Press();
        Frames(1);
        mission->_levelManager->DisableAllEnemies();
        mission->isAutoFire = false;
        player = readouts->player.get();
        ASSERT_NE(player, nullptr);
        // Something plain fills the sights, so the crosshair is off target
        // and the picture behind it is the same at every size.
        wall = engine.New("Wall");
        const Transform& eye = player->camera->transform();
        wall->transform().SetPosition(eye.position() + eye.forward() * 6.0f);
        wall->transform().SetRotation(eye.rotation());
        wall->Add<BoxCollider>()->size = {4, 4, 0.2f};
        engine.Service<PhysicsWorld>().SyncTransforms();
        Frames(2);
    }
    void TearDown() override {
        window.reset();
        Screen::SetSize(1280, 720);
        ads_sim::InstallAdSettings(ads_sim::TestAdSettings());
        InstallPreferences(nullptr);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window->RunFrame(0.02));
    }
    // The window's pixels per layout unit: both sides scale alike here.
    float Scale() const { return static_cast<float>(GetParam().height) / 720.0f; }
    Rgb PixelAt(int x, int y) const {
        const std::vector<uint8_t>& p = window->LastPicture();
        const size_t i = (static_cast<size_t>(y) * GetParam().width + x) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    // How many pixels of the box, scaled to the window and widened by a
    // few pixels of tolerance, pass the test.
    int Count(Box b, const std::function<bool(Rgb)>& test, int tolerance = 2) const {
        const float s = Scale();
        const int x0 = std::max(0, static_cast<int>(b.x0 * s) - tolerance);
        const int x1 = std::min(GetParam().width - 1, static_cast<int>(b.x1 * s) + tolerance);
        const int y0 = std::max(0, static_cast<int>(b.y0 * s) - tolerance);
        const int y1 = std::min(GetParam().height - 1, static_cast<int>(b.y1 * s) + tolerance);
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += test(PixelAt(x, y));
        return n;
    }
    float Area(Box b) const { return (b.x1 - b.x0) * (b.y1 - b.y0) * Scale() * Scale(); }
    int Reddish(Box b) const {
        return Count(b, [](Rgb p) { return p.r > p.g + 40 && p.r > p.b + 40; }, 0);
    }

    Engine engine{ContentConfig()};
    std::unique_ptr<frontend::Frontend> window;
    InGameController* mission = nullptr;
    InGameUIController* hud = nullptr;
    HudReadouts* readouts = nullptr;
    KitPlayer* player = nullptr;
    GameObject* wall = nullptr;
};

}  // namespace

TEST_P(ReadoutsWindowTest, EachReadoutIsDrawnWhereTheLayoutPutsIt) {
    EXPECT_GT(Count(kHealthBar, Green), Area(kHealthBar) * 0.6f) << "a full green health bar";
    EXPECT_GT(Count(kMagazine, Whiteish), 40 * Scale() * Scale()) << "the magazine's count";
    EXPECT_GT(Count(kObjectiveText, Whiteish), 300 * Scale() * Scale()) << "the objective's words";
    EXPECT_GT(Count(kCrosshairTopBar, Whiteish), 0) << "the crosshair";
    EXPECT_EQ(Count(kHitMarkerStroke, Whiteish), 0) << "no hit marker yet";
}

TEST_P(ReadoutsWindowTest, HurtHealthHitsAndTargetsShowOnScreen) {
    const int leftBefore = Reddish(kLeftEdge), rightBefore = Reddish(kRightEdge);
    // A hit from the player's left takes two fifths of the health (not so
    // much that low health lights every edge).
    const Transform& eye = player->camera->transform();
    GameObject* shooter = engine.New("Shooter");
    shooter->transform().SetPosition(eye.position() - eye.right() * 10.0f);
    player->ApplyDamage(40, shooter);
    Frames(1);
    EXPECT_GT(Reddish(kLeftEdge), leftBefore + Area(kLeftEdge) * 0.5f) << "the left edge glows";
    EXPECT_LT(Reddish(kRightEdge), rightBefore + Area(kRightEdge) * 0.5f) << "the right edge barely";
    const Box emptied{kHealthBar.x0 + 64, kHealthBar.y0, kHealthBar.x1, kHealthBar.y1};
    const Box left{kHealthBar.x0, kHealthBar.y0, kHealthBar.x0 + 50, kHealthBar.y1};
    EXPECT_EQ(Count(emptied, Green, 0) + Count(emptied, Amber, 0), 0) << "two fifths of the bar are empty";
    EXPECT_GT(Count(left, Amber, -1), Area(left) * 0.5f) << "what is left is amber";

    player->NoteShotLanded();
    Frames(1);
    EXPECT_GT(Count(kHitMarkerStroke, Whiteish), 0) << "the hit marker";

    wall->tag = "Flesh";
    Frames(1);
    EXPECT_GT(Count(kCrosshairTopBar, Red), 0) << "the crosshair turns red on a target";
}

TEST_P(ReadoutsWindowTest, TheLaunchersRocketsReadOnOneLine) {
    mission->isRGPLoaded = true;
    mission->totalRGP = 3;
    Frames(1);
    ASSERT_EQ(readouts->reserveText->text, "rockets");
    EXPECT_EQ(Count(kAboveReserveLine, Whiteish, 0), 0) << "no first line of a wrapped word";
    EXPECT_EQ(Count(kBelowReserveLine, Whiteish, 0), 0) << "no second line";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadoutsWindowTest, ::testing::Values(Size{1280, 720}, Size{854, 480}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
