#pragma once
// The game's random source. One generator per game session, seeded from the
// session's settings so a headless run with a fixed seed replays exactly.
// Tests can also script the draws: each scripted value in [0, 1) replaces
// the next raw draw, whatever range it is mapped to.
#include <cstdint>
#include <deque>
#include <random>

#include "platform/core/Math.h"

namespace sortie {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) : engine_(seed) {}

    void Seed(uint64_t seed) { engine_.seed(seed); scripted_.clear(); }
    // Queue raw draws in [0, 1); they are used before the generator.
    void Script(std::initializer_list<double> values) { scripted_.insert(scripted_.end(), values); }
    void ClearScript() { scripted_.clear(); }

    int Range(int minInclusive, int maxExclusive);   // returns min when max <= min
    float Range(float minInclusive, float maxInclusive);
    float Value();                                   // [0, 1]
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    Quat Rotation();                                 // uniform over all rotations

private:
    double Raw();  // [0, 1)
    std::mt19937_64 engine_;
    std::deque<double> scripted_;
};

// The current session's source (see Engine).
namespace Random {
RandomSource& Source();
inline int Range(int minInclusive, int maxExclusive) { return Source().Range(minInclusive, maxExclusive); }
inline float Range(float minInclusive, float maxInclusive) { return Source().Range(minInclusive, maxInclusive); }
inline float Value() { return Source().Value(); }
inline Vec3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
inline Vec2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
inline Quat Rotation() { return Source().Rotation(); }
}  // namespace Random

}  // namespace sortie
