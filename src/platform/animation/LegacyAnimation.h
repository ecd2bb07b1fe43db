#pragma once
// Named clips played one at a time on an object, without a state machine:
// the rocket launcher's "Reload", doors, simple props.
//
//   {"type": "LegacyAnimation", "clips": [{"name": "Reload", "length": 1.2}]}
//
// Playing a clip stops the others. A clip that does not loop stops by itself
// after length / |speed| seconds of game time and is rewound, ready to play
// again. Play on a clip that is already playing lets it run on; Stop and
// Rewind put it back at its start.
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

struct LegacyClip {
    SORTIE_TYPE(LegacyClip)
public:
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    float speed = 1;
};

// The playing state of one clip; game code may change `speed` and `time`.
struct AnimationClipState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    double time = 0;  // seconds into the clip
    bool playing = false;
    float normalizedTime() const { return length > 0 ? static_cast<float>(time / length) : 0.0f; }
};

class LegacyAnimation : public Component {
    SORTIE_TYPE(LegacyAnimation)
public:
    std::vector<LegacyClip> clips;
    bool playAutomatically = false;  // plays `defaultClip` (or the first clip) when enabled
    std::string defaultClip;
    bool updateInRealTime = false;

    // False (with one warning per name) for a clip the object does not have.
    bool Play(const std::string& name);
    bool Play();  // the default clip
    void Stop(const std::string& name);
    void Stop();
    void Rewind(const std::string& name);
    void Rewind();
    bool IsPlaying(const std::string& name);
    bool isPlaying();
    // The clip's state, or null. Valid until clips are added.
    AnimationClipState* GetClip(const std::string& name);
    void AddClip(const std::string& name, float length, bool loop = false);
    int clipCount();

    // One frame of `dt` seconds (called by the AnimationWorld).
    void Advance(double dt);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Picks up clips added to `clips` since the last call.
    void SyncStates();
    AnimationClipState* Find(const std::string& name, bool warn);
    static void Restart(AnimationClipState& s);

    std::vector<AnimationClipState> states_;
    size_t syncedClips_ = 0;
    std::set<std::string> warned_;
};

}  // namespace sortie
