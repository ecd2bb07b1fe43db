#pragma once
// Plays a sound once at a point in the world, on a source of its own made
// for it and removed when the sound has ended (a death cry where a body
// fell, after the body itself is gone).
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioSource;

struct PositionalSound {
    float volume = 1;
    float spatialBlend = 1;  // 0: heard the same everywhere, 1: fully positional
    float pitch = 1;
    float minDistance = 1;
    float maxDistance = 500;
};

class PositionalAudioPlayer {
public:
    // The source playing it, or null for a missing clip. The source's object
    // goes away by itself once the sound is over.
    static AudioSource* PlayAt(const AssetRef<AudioClip>& clip, Vec3 position, const PositionalSound& sound = {});
    static AudioSource* PlayAt(const AssetRef<AudioClip>& clip, Vec3 position, float volume, float spatialBlend,
                               float pitch, float minDistance, float maxDistance) {
        return PlayAt(clip, position, PositionalSound{volume, spatialBlend, pitch, minDistance, maxDistance});
    }
};

// Removes its object once the AudioSource on it has stopped sounding.
class PositionalAudioVoice : public Component {
    SORTIE_TYPE(PositionalAudioVoice)
public:
    void OnAfterFrame() override;
};

}  // namespace sortie
