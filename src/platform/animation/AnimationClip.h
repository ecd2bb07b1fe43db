#pragma once
// A keyframed clip of a skeleton (content/assets/<path>.json). Bones are
// child objects of the animated object, found by name; each track moves one
// bone's local position and/or local rotation (Euler degrees, the engine's
// Z, X, Y order) through its keys, linearly between them. Bones a clip has
// no track for keep their pose. Events call a method registered on the
// components of the animator's object when the clip's time passes them.
//
//   {"type": "AnimationClip", "length": 1, "loop": true,
//    "tracks": [{"bone": "LegL", "times": [0, 0.5, 1],
//                "rotations": [[-30, 0, 0], [30, 0, 0], [-30, 0, 0]]}],
//    "events": [{"time": 0.1, "function": "MuzzuleFlash"}]}
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

// Where a time falls among a track's keys: the key before it and how far
// toward the next one.
struct KeySpan {
    size_t at = 0;
    float f = 0;
};

struct BoneTrack {
    SORTIE_TYPE(BoneTrack)
public:
    std::string bone;
    std::vector<float> times;       // seconds, ascending
    std::vector<Vec3> positions;    // one per time, or none (the position is left alone)
    std::vector<Vec3> rotations;    // Euler degrees, one per time, or none

    bool movesPosition() const { return !positions.empty(); }
    bool movesRotation() const { return !rotations.empty(); }
    Vec3 PositionAt(float time) const { return PositionAt(SpanAt(time)); }
    Quat RotationAt(float time) const { return RotationAt(SpanAt(time)); }
    KeySpan SpanAt(float time) const;
    Vec3 PositionAt(KeySpan span) const;
    Quat RotationAt(KeySpan span) const;

    // Filled once the clip is read: the rotations as quaternions, and
    // whether the key times are the previous track's (so a sample finds its
    // place among them once for both).
    std::vector<Quat> rotationKeys;
    bool timesAsPrevious = false;
};

struct AnimationEvent {
    SORTIE_TYPE(AnimationEvent)
public:
    float time = 0;
    std::string function;  // a method registered on a component of the animated object
    // Handed to a method that takes an argument of that kind.
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationClip : public Asset {
    SORTIE_TYPE(AnimationClip)
public:
    float length = 1;
    bool loop = true;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events;

    std::string Validate() const override;
    // The clip's own time for `seconds` since it started: wrapped when it
    // loops, held at the end when it does not.
    float LocalTime(double seconds) const;
};

}  // namespace sortie
