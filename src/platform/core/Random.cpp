/*
 * Maps raw draws to ranges, points and rotations. Each result is built from Raw(), which takes
 * scripted values first and the generator after, so the number and order of Raw() calls in a
 * method decide which scripted value lands where. Changing either also changes what a fixed seed
 * replays.
 */
#include "platform/core/Random.h"

#include <cmath>

namespace sortie {

double RandomSource::Raw() {
    if (!scripted_.empty()) {
        double v = scripted_.front();
        scripted_.pop_front();
        // Written as a negated test so that NaN becomes 0 as well.
        if (!(v >= 0.0)) v = 0.0;
        if (v >= 1.0) v = std::nextafter(1.0, 0.0);
        return v;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
    // An empty range returns before Raw(), so it uses up no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // 64 bits, because the span from INT_MIN to INT_MAX does not fit an int. Range(0, 10) with a
    // draw of 0.37 picks 3.
    int64_t span = static_cast<int64_t>(maxExclusive) - minInclusive;
    int64_t pick = static_cast<int64_t>(Raw() * static_cast<double>(span));
    if (pick >= span) pick = span - 1;
    return static_cast<int>(minInclusive + pick);
}

float RandomSource::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Raw() never returns 1, so stretch it slightly to make the top reachable.
    double t = Raw() * (1.0 + 1e-7);
    if (t > 1.0) t = 1.0;
    return static_cast<float>(minInclusive + (maxInclusive - minInclusive) * t);
}

float RandomSource::Value() { return Range(0.0f, 1.0f); }

Vec3 RandomSource::InsideUnitSphere() {
    // Direction uniform on the sphere, radius by cube root for a uniform volume.
    double z = 2.0 * Raw() - 1.0;
    double phi = 2.0 * M_PI * Raw();
    double r = std::cbrt(Raw());
    double s = std::sqrt(std::max(0.0, 1.0 - z * z));
    return Vec3(static_cast<float>(r * s * std::cos(phi)), static_cast<float>(r * s * std::sin(phi)),
                static_cast<float>(r * z));
}

Vec2 RandomSource::InsideUnitCircle() {
    double a = 2.0 * M_PI * Raw();
    // Area grows with the radius squared, so without the square root points would crowd the
    // centre.
    double r = std::sqrt(Raw());
    return Vec2(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
}

Quat RandomSource::Rotation() {
    // Shoemake's method: uniform unit quaternions.
    double u1 = Raw(), u2 = Raw(), u3 = Raw();
    double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
    return glm::normalize(Quat(static_cast<float>(b * std::cos(2 * M_PI * u3)),
                               static_cast<float>(a * std::sin(2 * M_PI * u2)),
                               static_cast<float>(a * std::cos(2 * M_PI * u2)),
                               static_cast<float>(b * std::sin(2 * M_PI * u3))));
}

}  // namespace sortie
