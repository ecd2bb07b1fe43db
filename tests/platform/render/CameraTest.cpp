/*
 * Checks the camera's conversions between world, viewport and screen by sending points out and
 * back, and by comparing them with angles and depths worked out by hand. The conversion tests
 * share one placed camera, whose turned and pitched pose keeps a mixed-up axis from passing
 * unnoticed. The last test covers how the main and current cameras are chosen as objects are
 * enabled, deactivated and destroyed. Each test builds its own Engine, which must outlive the
 * camera pointers taken from it.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

using namespace sortie;

namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A camera away from the origin, turned and pitched, on a 1280 x 720 screen.
Camera* PlacedCamera(Engine& engine, bool orthographic) {
    // The screen size is global rather than part of the engine, so it is set here for each camera
    // and does not depend on which test ran before.
    Screen::SetSize(1280, 720);
    GameObject* o = engine.New("Eye");
    o->transform().SetPosition(Vec3(3, 2, -5));
    o->transform().SetEulerAngles(Vec3(20, 35, 0));
    auto* cam = o->Add<Camera>();
    cam->fieldOfView = 50;
    cam->orthographic = orthographic;
    return cam;
}

}  // namespace

TEST(Camera, ViewportRaysLandBackOnTheSameViewportPoint) {
    const Vec2 points[] = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.2f, 0.9f}};
    for (bool ortho : {false, true}) {
        Engine engine;
        Camera* cam = PlacedCamera(engine, ortho);
        for (Vec2 v : points) {
            SCOPED_TRACE(testing::Message() << (ortho ? "orthographic " : "perspective ") << v.x << "," << v.y);
            Ray ray = cam->ViewportPointToRay(v);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // Any distance along the ray must project to the same viewport point; 12 is just a
            // sample.
            Vec3 back = cam->WorldToViewportPoint(ray.GetPoint(12));
            EXPECT_NEAR(back.x, v.x, 1e-4f);
            EXPECT_NEAR(back.y, v.y, 1e-4f);
            // The ray starts on the near plane, so z counts from the camera.
            ExpectNear(cam->ViewportToWorldPoint(Vec3(v, back.z)), ray.GetPoint(12));
        }
    }
}

TEST(Camera, ScreenCentreLooksStraightAheadAndCornersAreThePixelCorners) {
    Engine engine;
    Camera* cam = PlacedCamera(engine, false);
    const Transform& t = cam->transform();

    // Half of 1280 x 720, so the ray must run along the view axis.
    Ray centre = cam->ScreenPointToRay(Vec2(640, 360));
    ExpectNear(centre.direction, t.forward(), 1e-5f);
    ExpectNear(cam->WorldToScreenPoint(t.position() + t.forward() * 10.0f), Vec3(640, 360, 10));

    const Vec2 corners[] = {{0, 0}, {1280, 0}, {0, 720}, {1280, 720}};
    for (Vec2 c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Vec3 back = cam->WorldToScreenPoint(cam->ScreenPointToRay(c).GetPoint(40));
        // In pixels, hence looser than the viewport tolerances, which are fractions of the screen.
        EXPECT_NEAR(back.x, c.x, 0.05f);
        EXPECT_NEAR(back.y, c.y, 0.05f);
    }
    // The camera's right and up are the screen's right and up.
    Vec3 rightUp = cam->WorldToViewportPoint(t.position() + t.forward() * 10.0f + t.right() + t.up());
    EXPECT_GT(rightUp.x, 0.5f);
    EXPECT_GT(rightUp.y, 0.5f);
    // The top edge is half the vertical field of view above the view axis.
    Vec3 top = cam->ScreenPointToRay(Vec2(640, 720)).direction;
    // Half of the 50 degree field of view set in PlacedCamera.
    EXPECT_NEAR(math::Angle(top, t.forward()), 25.0f, 1e-2f);
}

TEST(Camera, PointBehindTheCameraHasNegativeDepth) {
    Engine engine;
    Camera* cam = PlacedCamera(engine, false);
    const Transform& t = cam->transform();
    EXPECT_NEAR(cam->WorldToViewportPoint(t.position() - t.forward() * 4.0f).z, -4.0f, 1e-4f);
    EXPECT_NEAR(cam->WorldToScreenPoint(t.position() + t.right() * 3.0f - t.forward() * 0.5f).z, -0.5f, 1e-4f);
    // On the camera's own plane the divide stays finite.
    Vec3 beside = cam->WorldToViewportPoint(t.position() + t.right());
    // The point has depth 0, where a perspective divide would be by zero and give infinity or NaN.
    EXPECT_TRUE(std::isfinite(beside.x) && std::isfinite(beside.y));
}

TEST(Camera, MatricesAgreeWithTheViewportConversion) {
    Engine engine;
    Camera* cam = PlacedCamera(engine, false);
    Vec3 world = cam->ViewportToWorldPoint(Vec3(0.25f, 0.8f, 30));
    Vec4 clip = cam->viewProjectionMatrix() * Vec4(world, 1);
    Vec3 ndc = Vec3(clip) / clip.w;
    // Viewport 0..1 maps to -1..1: 0.25 * 2 - 1 = -0.5, and 0.8 * 2 - 1 = 0.6.
    EXPECT_NEAR(ndc.x, -0.5f, 1e-4f);
    EXPECT_NEAR(ndc.y, 0.6f, 1e-4f);
    // A depth of 30 lies between the near and far planes, so z must fall strictly inside the clip
    // range.
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

TEST(Camera, MainIsTheFirstEnabledCameraOnAnActiveTaggedObject) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::current(), nullptr);

    // Created first, so only its missing tag keeps it from being the main camera.
    auto* untagged = engine.New("Overlay")->Add<Camera>();
    untagged->depth = 5;
    GameObject* a = engine.New("PlayerCam");
    a->tag = "MainCamera";
    auto* first = a->Add<Camera>();
    GameObject* b = engine.New("SpareCam");
    b->tag = "MainCamera";
    auto* second = b->Add<Camera>();

    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);  // enabled again: still first by creation
    EXPECT_EQ(Camera::main(), first);
    a->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    b->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);

    // Without a set current camera, the one drawn last stands in.
    EXPECT_EQ(Camera::current(), untagged);
    b->SetActive(true);
    Camera::SetCurrent(second);
    EXPECT_EQ(Camera::current(), second);
    engine.Destroy(b);
    // The check follows a step, by which time the destroyed camera must no longer be returned,
    // although it was set explicitly.
    engine.Step(0.02);
    EXPECT_EQ(Camera::current(), untagged);
}
