/*
 * Turns rotations into Euler angles and directions into rotations, and steps values toward a
 * target without overshooting. Angles go in and out in degrees while the trigonometry runs in
 * radians. Inputs to asin and acos are clamped first, since rounding just past 1 would give NaN.
 */
#include "platform/core/Math.h"

namespace sortie::math {

Vec3 ToEuler(Quat q) {
    // Inverse of Euler(): q = qy * qx * qz, so the matrix is Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]
    float sx = -m[2][1];
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near x = ±90 degrees cos(x) vanishes and yaw and roll turn about the same axis, so roll is
    // set to 0 and yaw takes the whole turn.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which would break the [0, 360)
        // range.
        if (deg >= 360.0f) deg -= 360.0f;
        return deg;
    };
    return {wrap(x * kRad2Deg), wrap(y * kRad2Deg), wrap(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = Normalized(forward);
    if (glm::length(f) < 0.5f) return Identity();
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-5f) {
        // Looking straight up or down: pick any right axis.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) < 1e-5f) r = glm::cross(Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign is dropped; the dot is the cosine of half the
    // angle.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = Clamp(d, 0.0f, 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return std::acos(Clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) return to;
    // 90 degrees apart with 30 allowed gives a fraction of 1/3.
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace sortie::math
