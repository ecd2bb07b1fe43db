/*
 * Finds the pose values of a clip at a given time and checks a clip's content. LocalTime turns
 * running seconds into clip time, SpanAt finds the keys around that time, and PositionAt and
 * RotationAt interpolate between them. One span can serve several tracks with equal key times.
 * Validate also prepares the quaternion keys and the timesAsPrevious flags that sampling relies
 * on.
 */
#include "platform/animation/AnimationClip.h"
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace sortie {

SORTIE_REGISTER(BoneTrack) {
    t.field("bone", &BoneTrack::bone)
        .field("times", &BoneTrack::times)
        .field("positions", &BoneTrack::positions)
        .field("rotations", &BoneTrack::rotations);
}

SORTIE_REGISTER(AnimationEvent) {
    t.field("time", &AnimationEvent::time)
        .field("function", &AnimationEvent::function)
        .field("floatParameter", &AnimationEvent::floatParameter)
        .field("intParameter", &AnimationEvent::intParameter)
        .field("stringParameter", &AnimationEvent::stringParameter);
}

SORTIE_REGISTER(AnimationClip) {
    t.field("length", &AnimationClip::length)
        .field("loop", &AnimationClip::loop)
        .field("tracks", &AnimationClip::tracks)
        .field("events", &AnimationClip::events);
}

namespace {

}  // namespace

KeySpan BoneTrack::SpanAt(float time) const {
    // Outside the keys the nearest end key holds, with no extrapolation; one key alone holds at
    // all times.
    if (times.size() < 2 || time <= times.front()) return {0, 0.0f};
    if (time >= times.back()) return {times.size() - 1, 0.0f};
    // upper_bound finds the first key later than `time`. For times {0, 0.5, 1} and time 0.75 that
    // is index 2, so the span is key 1 with f = 0.5. Of two keys at the same inner time the later
    // one wins, which makes a clean jump.
    const size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const size_t at = next - 1;
    const float gap = times[next] - times[at];
    return {at, gap > 0 ? (time - times[at]) / gap : 0.0f};
}

Vec3 BoneTrack::PositionAt(KeySpan span) const {
    auto [at, f] = span;
    // The track must have positions, which callers check with movesPosition. On the last key there
    // is no next one to mix with.
    if (f == 0 || at + 1 >= positions.size()) return positions[at];
    return glm::mix(positions[at], positions[at + 1], f);
}

Quat BoneTrack::RotationAt(KeySpan span) const {
    if (rotationKeys.size() != rotations.size()) {
        // Read from content once; built here for a track made in code.
        auto& keys = const_cast<std::vector<Quat>&>(rotationKeys);
        keys.clear();
        for (Vec3 e : rotations) keys.push_back(math::Euler(e));
    }
    auto [at, f] = span;
    if (f == 0 || at + 1 >= rotationKeys.size()) return rotationKeys[at];
    // slerp takes the shorter way round: keys of 0 and 270 degrees about one axis turn back
    // through -45, not forward through 135.
    return glm::slerp(rotationKeys[at], rotationKeys[at + 1], f);
}

// For a length of 1.5, 4 seconds give 1.0 when looping and 1.5 when not. The remainder is taken in
// double, so a long-running clock loses no precision before it is wrapped.
float AnimationClip::LocalTime(double seconds) const {
    if (length <= 0) return 0;
    if (!loop) return static_cast<float>(std::min<double>(seconds, length));
    return static_cast<float>(std::fmod(seconds, static_cast<double>(length)));
}

// Returns the path and message of the first problem found, or an empty string; the prepared data
// is filled only when all checks pass.
std::string AnimationClip::Validate() const {
    // Written as a negation so that a NaN length fails as well.
    if (!(length > 0) || !std::isfinite(length)) return "/length: expected a length above 0 seconds";
    for (size_t i = 0; i < tracks.size(); ++i) {
        const BoneTrack& tr = tracks[i];
        const std::string at = "/tracks/" + std::to_string(i);
        if (tr.bone.empty()) return at + "/bone: a track needs the name of its bone";
        if (tr.times.empty()) return at + "/times: a track needs at least one key";
        for (size_t k = 0; k < tr.times.size(); ++k) {
            // Equal neighbouring times pass; only a step backwards is refused, as SpanAt's binary
            // search needs sorted keys.
            if (!std::isfinite(tr.times[k]) || (k > 0 && tr.times[k] < tr.times[k - 1]))
                return at + "/times/" + std::to_string(k) + ": key times must go up";
        }
        if (!tr.positions.empty() && tr.positions.size() != tr.times.size())
            return at + "/positions: expected one position per key time (" + std::to_string(tr.times.size()) + ")";
        if (!tr.rotations.empty() && tr.rotations.size() != tr.times.size())
            return at + "/rotations: expected one rotation per key time (" + std::to_string(tr.times.size()) + ")";
        if (tr.positions.empty() && tr.rotations.empty()) return at + ": a track moves a position, a rotation or both";
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string at = "/events/" + std::to_string(i);
        if (events[i].function.empty()) return at + "/function: an event needs the method it calls";
        if (events[i].time < 0 || events[i].time > length) return at + "/time: an event lies within the clip";
    }
    // Rotation keys once, so sampling never allocates.
    for (size_t i = 0; i < tracks.size(); ++i) {
        const BoneTrack& tr = tracks[i];
        auto& keys = const_cast<std::vector<Quat>&>(tr.rotationKeys);
        keys.clear();
        for (Vec3 e : tr.rotations) keys.push_back(math::Euler(e));
        const_cast<bool&>(tr.timesAsPrevious) = i > 0 && tr.times == tracks[i - 1].times;
    }
    return {};
}

}  // namespace sortie
