/*
 * Converts points between world, viewport and screen space, builds the matrices for the same view,
 * and keeps enabled cameras listed in the engine's RenderWorld. Point conversions pass through
 * camera space, where HalfExtents gives the view's size in both directions, so projected points
 * and rays agree. The matrices are built separately from the same fields and must be kept in step
 * with that path. The static lookups give null or an empty list when there is no engine or
 * RenderWorld.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderWorld.h"

namespace sortie {

namespace {

// Keeps the perspective divide finite for points on the camera's own plane.
constexpr float kMinDepth = 1e-6f;

// Keeps the sign, so a point just behind the camera stays behind: -1e-9 becomes -1e-6, while 0
// becomes +1e-6.
float SafeDepth(float z) {
    if (std::fabs(z) >= kMinDepth) return z;
    return z < 0 ? -kMinDepth : kMinDepth;
}

}  // namespace

SORTIE_REGISTER(Camera) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("depth", &Camera::depth)
        .field("clearMode", &Camera::clearMode)
        .field("clearColor", &Camera::clearColor);
}

Camera* Camera::main() {
    Engine* engine = Engine::CurrentOrNull();
    RenderWorld* world = engine ? engine->FindService<RenderWorld>() : nullptr;
    return world ? world->MainCamera() : nullptr;
}

Camera* Camera::current() {
    Engine* engine = Engine::CurrentOrNull();
    RenderWorld* world = engine ? engine->FindService<RenderWorld>() : nullptr;
    return world ? world->CurrentCamera() : nullptr;
}

void Camera::SetCurrent(Camera* camera) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->Service<RenderWorld>().SetCurrentCamera(camera);
}

std::vector<Camera*> Camera::allCameras() {
    Engine* engine = Engine::CurrentOrNull();
    RenderWorld* world = engine ? engine->FindService<RenderWorld>() : nullptr;
    return world ? world->Cameras() : std::vector<Camera*>{};
}

// Taken at creation rather than on enabling, so switching a camera off and on keeps its place in
// the order.
void Camera::OnCreated() { serial_ = Engine::Current().Service<RenderWorld>().NextSerial(); }
void Camera::OnEnabled() { Engine::Current().Service<RenderWorld>().Add(this); }
void Camera::OnDisabled() {
    if (auto* world = Engine::Current().FindService<RenderWorld>()) world->Remove(this);
}

// At least 1, so aspect() and ScreenToViewport never divide by zero when the screen reports no
// size.
int Camera::pixelWidth() const { return std::max(1, Screen::width()); }
int Camera::pixelHeight() const { return std::max(1, Screen::height()); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so the inverse carries no scale and depths stay in
    // world units.
    Mat4 cameraToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

// Half the view's height and width at one unit in front of the camera
// (perspective), or in world units (orthographic).
static Vec2 HalfExtents(const Camera& c) {
    if (c.orthographic) return {c.orthographicSize * c.aspect(), c.orthographicSize};
    // With a 60 degree fieldOfView this is tan(30), about 0.577; an aspect of 2 makes the half
    // width about 1.155.
    float h = std::tan(0.5f * c.fieldOfView * math::kDeg2Rad);
    return {h * c.aspect(), h};
}

Vec3 Camera::CameraSpaceToViewport(Vec3 p) const {
    Vec2 half = HalfExtents(*this);
    // In perspective the view widens with depth: at 60 degrees and z = 10 the half height is about
    // 5.77, so y = 2.89 gives 0.5 here and 0.75 in the viewport. A negative z mirrors x and y, so
    // a point behind the camera can still land within 0 ... 1; callers must look at z too.
    Vec2 ndc = orthographic ? Vec2(p.x, p.y) / half : Vec2(p.x, p.y) / (half * SafeDepth(p.z));
    return {0.5f * (ndc.x + 1), 0.5f * (ndc.y + 1), p.z};
}

Vec3 Camera::ViewportToCameraSpace(Vec2 viewport, float z) const {
    Vec2 half = HalfExtents(*this);
    Vec2 ndc = viewport * 2.0f - Vec2(1);
    // Undoes CameraSpaceToViewport, but with z unclamped: in perspective, z = 0 puts every
    // viewport point at the camera itself.
    Vec2 xy = orthographic ? ndc * half : ndc * half * z;
    return {xy.x, xy.y, z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    return CameraSpaceToViewport(local);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    Vec2 s = ViewportToScreen(Vec2(v));
    return {s.x, s.y, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    Vec3 local = ViewportToCameraSpace(Vec2(viewport), viewport.z);
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 v = ScreenToViewport(Vec2(screen));
    return ViewportToWorldPoint(Vec3(v, screen.z));
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    Vec3 onNear = ViewportToCameraSpace(viewport, nearClipPlane);
    // Perspective rays fan out from the camera's position, so the near-plane point doubles as the
    // direction and nearClipPlane must not be 0. Orthographic rays are parallel and differ only in
    // origin.
    Vec3 direction = orthographic ? math::Forward() : glm::normalize(onNear);
    Quat r = transform().rotation();
    return {transform().position() + r * onNear, glm::normalize(r * direction)};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const { return ViewportPointToRay(ScreenToViewport(screen)); }

Vec2 Camera::ScreenToViewport(Vec2 screen) const {
    return {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight())};
}

Vec2 Camera::ViewportToScreen(Vec2 viewport) const {
    return {viewport.x * static_cast<float>(pixelWidth()), viewport.y * static_cast<float>(pixelHeight())};
}

}  // namespace sortie
