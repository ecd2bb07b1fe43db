#pragma once
// A viewpoint the front end draws the scene from, and the conversions between
// world, viewport and screen space that aiming, HUD markers and health bars
// need. The world is left-handed: the camera looks along its +Z, +Y is up.
//
// Spaces:
//   viewport: x, y in 0 ... 1 across the screen from the bottom-left corner;
//             z = distance in front of the camera along its view axis
//             (negative behind it).
//   screen:   the same in pixels of Screen::width() x Screen::height().
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

// What a camera clears its view to before drawing.
enum class CameraClear {
    Sky,         // the scene's sky colour (SceneRenderSettings)
    SolidColor,  // clearColor
    DepthOnly,   // keeps what earlier cameras drew (a weapon camera over the world)
};

class Camera : public Component {
    SORTIE_TYPE(Camera)
public:
    float fieldOfView = 60;      // vertical, degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    // Cameras are drawn in ascending depth; the highest one ends on top.
    float depth = 0;
    CameraClear clearMode = CameraClear::Sky;
    Color clearColor{0.19f, 0.30f, 0.47f, 1};  // used with SolidColor

    // --- finding cameras ---
    // The first enabled camera on an active object tagged "MainCamera"
    // (first by creation), or null.
    static Camera* main();
    // The camera set with SetCurrent while it is enabled on an active object;
    // otherwise the enabled camera with the highest depth; otherwise null.
    static Camera* current();
    static void SetCurrent(Camera* camera);
    // Every enabled camera on an active object, in creation order.
    static std::vector<Camera*> allCameras();

    // --- projection ---
    // Width over height of the screen.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // World to camera space (camera at the origin looking along +Z; scale of
    // the camera's object is ignored).
    Mat4 viewMatrix() const;
    // Camera space to clip space, OpenGL depth range (-1 ... 1), left-handed.
    Mat4 projectionMatrix() const;
    Mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // --- conversions ---
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // z is the distance in front of the camera, as WorldToViewportPoint gives it.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // A ray from the near plane through the point (its z is ignored).
    Ray ViewportPointToRay(Vec2 viewport) const;
    Ray ViewportPointToRay(Vec3 viewport) const { return ViewportPointToRay(Vec2(viewport)); }
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2(screen)); }
    Vec2 ScreenToViewport(Vec2 screen) const;
    Vec2 ViewportToScreen(Vec2 viewport) const;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // Order of creation, used to pick the first tagged camera.
    uint64_t creationSerial() const { return serial_; }

private:
    // Point on the plane at camera-space depth z through viewport (x, y).
    Vec3 ViewportToCameraSpace(Vec2 viewport, float z) const;
    Vec3 CameraSpaceToViewport(Vec3 cameraSpace) const;
    uint64_t serial_ = 0;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::CameraClear, {sortie::CameraClear::Sky, "Sky"},
                  {sortie::CameraClear::SolidColor, "SolidColor"}, {sortie::CameraClear::DepthOnly, "DepthOnly"})
