/*
 * Checks where the off-screen indicators place the mark of a tracked target, which way its arrow
 * points and when a target loses its mark. Targets are handed to the HUD component, the engine is
 * stepped, and the marks are read back afterwards, since they follow the camera and target poses
 * of the last step. The fixture builds its own engine, camera and HUD for each test, so tracked
 * targets do not carry over.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/offscreen/OffScreenIndicators.h"
#include "platform/render/Camera.h"

using namespace sortie;

namespace {

// An 800 x 600 screen seen by a main camera at the origin looking along +Z;
// arrows keep 30 pixels (5 % of 600) from the edge.
struct IndicatorFixture : ::testing::Test {
    Engine engine;
    GameObject* cameraObject = nullptr;
    OffScreenIndicators* hud = nullptr;
    void SetUp() override {
        Screen::SetSize(800, 600);
        cameraObject = engine.New("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->Add<Camera>();
        hud = engine.New("HUD")->Add<OffScreenIndicators>();
        // A kind is an index into this list, so 0 to 2 are usable and 7 is out of range.
        hud->kinds.resize(3);
        hud->kinds[2].onScreenColor = Color::Red();
    }
    GameObject* Target(Vec3 at) {
        GameObject* t = engine.New("Target");
        t->transform().SetPosition(at);
        EXPECT_TRUE(hud->Add(t, 0));
        return t;
    }
};

struct IndicatorCase {
    const char* where;
    Vec3 position;
    bool onScreen;
    bool behind;
    Vec2 screen;  // expected mark position
    // Degrees from screen right: 0 is right, 90 up, 180 left, -90 down. Screen y grows upward, so
    // a target above ends at 570, not 30.
    float angle;
};

}  // namespace

TEST_F(IndicatorFixture, TargetsOutOfViewGetAnArrowOnTheEdgeTowardThemAndThoseInViewNone) {
    // Edge marks lie within 370 pixels sideways and 270 vertically of the centre (400, 300). For
    // {-4, 4, -10} the direction is 45 degrees up-left and the height runs out first, giving 400 -
    // 270 = 130 and 300 + 270 = 570. Straight behind has no sideways direction; that arrow goes to
    // the bottom.
    const IndicatorCase cases[] = {
        {"ahead", {0, 0, 10}, true, false, {400, 300}, 0},
        {"far right", {100, 0, 10}, false, false, {770, 300}, 0},
        {"far left", {-100, 0, 10}, false, false, {30, 300}, 180},
        {"high above", {0, 100, 10}, false, false, {400, 570}, 90},
        {"straight behind", {0, 0, -10}, false, true, {400, 30}, -90},
        {"behind, to the right", {5, 0, -10}, false, true, {770, 300}, 0},
        {"behind, to the left and up", {-4, 4, -10}, false, true, {130, 570}, 135},
    };
    for (const IndicatorCase& c : cases) {
        SCOPED_TRACE(c.where);
        GameObject* target = Target(c.position);
        engine.Step(0.02);
        const IndicatorMark* m = hud->MarkOf(target);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->onScreen, c.onScreen);
        EXPECT_EQ(m->behind, c.behind);
        EXPECT_NEAR(m->screenPosition.x, c.screen.x, 0.5f);
        EXPECT_NEAR(m->screenPosition.y, c.screen.y, 0.5f);
        // An on-screen mark has no arrow, so the angle in its row is not compared.
        if (!c.onScreen) {
            EXPECT_NEAR(m->angle, c.angle, 0.01f);
        }
        EXPECT_NEAR(m->distance, glm::length(c.position), 1e-3f);
        hud->Remove(target);
        EXPECT_EQ(hud->MarkOf(target), nullptr);
    }
}

TEST_F(IndicatorFixture, TurningAwayFromATargetMovesItsMarkToAnArrow) {
    GameObject* target = Target(Vec3(2, 0, 10));
    engine.Step(0.02);
    EXPECT_TRUE(hud->MarkOf(target)->onScreen);
    // Half a turn: the target is now behind and to the left, not mirrored onto the screen.
    cameraObject->transform().SetEulerAngles(Vec3(0, 180, 0));
    engine.Step(0.02);
    const IndicatorMark* m = hud->MarkOf(target);
    EXPECT_FALSE(m->onScreen);
    EXPECT_TRUE(m->behind);
    EXPECT_NEAR(m->screenPosition.x, 30, 0.5f);
}

TEST_F(IndicatorFixture, DestroyedTargetIsDroppedAndInactiveOneKeptWithoutAMark) {
    GameObject* doomed = Target(Vec3(0, 0, 10));
    GameObject* hidden = Target(Vec3(0, 0, 20));
    engine.Step(0.02);
    ASSERT_EQ(hud->Marks().size(), 2u);
    engine.Destroy(doomed);
    hidden->SetActive(false);
    engine.Step(0.02);
    engine.Step(0.02);
    // The destroyed target leaves the list, while the inactive one stays tracked and gets its mark
    // back without a second Add.
    EXPECT_EQ(hud->TrackedCount(), 1);
    EXPECT_TRUE(hud->Has(hidden));
    EXPECT_TRUE(hud->Marks().empty());
    hidden->SetActive(true);
    engine.Step(0.02);
    EXPECT_NE(hud->MarkOf(hidden), nullptr);
}

TEST_F(IndicatorFixture, KindsGiveTheirColourAndUnknownKindsAreRefused) {
    GameObject* target = engine.New("Hostage");
    EXPECT_EQ(hud->OnScreenColor(2), Color::Red());
    EXPECT_EQ(hud->OnScreenColor(7), Color::White());
    // Emptied first, so the message found below must come from the refused Add.
    LogSink::Instance().Clear();
    EXPECT_FALSE(hud->Add(target, 7));
    EXPECT_TRUE(LogSink::Instance().Contains("Off-screen indicators: no indicator kind 7 for \"Hostage\""));
    EXPECT_FALSE(hud->Has(target));

    int created = 0;
    hud->AddCreatedListener([&](GameObject&, int) { ++created; });
    EXPECT_TRUE(hud->Add(target, 1));
    EXPECT_TRUE(hud->Add(target, 2));  // a change of kind, not a second indicator
    EXPECT_EQ(created, 1);
    engine.Step(0.02);
    EXPECT_EQ(hud->MarkOf(target)->kind, 2);
}
