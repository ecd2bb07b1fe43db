#pragma once
// Vector, rotation and colour types of the game. The world is Y-up and
// left-handed: +Z is forward, +X is right. Rotations read from content files
// are Euler angles in degrees, applied Z, then X, then Y (roll, pitch, yaw),
// the order that keeps a first-person camera's yaw and pitch independent.
#define GLM_FORCE_XYZW_ONLY
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace sortie {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// The smallest positive float; arrival checks compare against it.
constexpr float kEpsilon = 1.401298464e-45f;

inline Vec3 Forward() { return {0, 0, 1}; }
inline Vec3 Up() { return {0, 1, 0}; }
inline Vec3 Right() { return {1, 0, 0}; }

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Euler angles in degrees to a rotation (Z, then X, then Y).
inline Quat Euler(Vec3 degrees) {
    Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 ToEuler(Quat q);  // degrees, each in [0, 360)

// Rotation whose forward (+Z) points along `forward` with `up` as near to up as possible.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

inline Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

inline float Distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
inline Vec3 Normalized(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0);
}
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Rotates `from` toward `to` by at most `maxDegrees`.
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
float Angle(Quat a, Quat b);  // degrees
float Angle(Vec3 a, Vec3 b);  // degrees
Quat Slerp(Quat a, Quat b, float t);

}  // namespace math
}  // namespace sortie
