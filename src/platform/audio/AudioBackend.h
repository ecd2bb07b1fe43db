#pragma once
// Where sounds go. The model decides what plays and for how long; a backend
// makes it heard. The null backend records every request (tests, headless
// runs); the front end's mixer output implements the same four calls.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace sortie {

class AudioSource;

// One sound being played: a source's clip, or a one-shot on a source.
struct AudioVoice {
    uint64_t id = 0;
    AssetRef<AudioClip> clip;
    Ref<AudioSource> source;
    bool oneShot = false;
    bool loop = false;
    float volume = 1;  // mute and one-shot scale applied, 0 ... 1
    float pitch = 1;
    Vec3 position{0};
    float spatialBlend = 0;  // 0: flat, 1: fully positional
    float minDistance = 1;
    float maxDistance = 500;
};

// The frame's state of a voice that is still playing.
struct AudioVoiceUpdate {
    uint64_t id = 0;
    Vec3 position{0};
    float volume = 1;
    float pitch = 1;
    bool paused = false;
};

struct AudioListenerState {
    Vec3 position{0};
    Quat rotation = math::Identity();
    float masterVolume = 1;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(const AudioVoice& voice) = 0;
    // Stopped by the game; voices that reach their end are not stopped.
    virtual void Stop(uint64_t voice) = 0;
    // Once per frame with every voice still playing.
    virtual void Update(const AudioListenerState& listener, const std::vector<AudioVoiceUpdate>& voices) = 0;
};

// What the null backend saw.
struct AudioEvent {
    enum Kind { Play, OneShot, Stop };
    Kind kind = Play;
    uint64_t voice = 0;
    AssetRef<AudioClip> clip;
    std::string clipPath;
    float volume = 0;
    float pitch = 0;
    Vec3 position{0};
    Ref<AudioSource> source;
    double realTime = 0;  // when it happened, in real seconds since the start
};

class NullAudioBackend : public AudioBackend {
public:
    void Play(const AudioVoice& voice) override;
    void Stop(uint64_t voice) override;
    void Update(const AudioListenerState& listener, const std::vector<AudioVoiceUpdate>& voices) override;

    const std::vector<AudioEvent>& events() const { return events_; }
    // Events of one kind, optionally only for one clip.
    std::vector<AudioEvent> EventsOf(AudioEvent::Kind kind, const AudioClip* clip = nullptr) const;
    void Clear() { events_.clear(); }
    const AudioListenerState& listener() const { return listener_; }
    const std::vector<AudioVoiceUpdate>& lastUpdate() const { return lastUpdate_; }
    // Long headless runs keep only the newest events.
    void SetCapacity(size_t max) { capacity_ = max; }

private:
    void Record(AudioEvent e);
    std::vector<AudioEvent> events_;
    std::map<uint64_t, AudioEvent> started_;  // voices still playing, so a stop can name its clip
    size_t capacity_ = 20000;
    AudioListenerState listener_;
    std::vector<AudioVoiceUpdate> lastUpdate_;
};

}  // namespace sortie
