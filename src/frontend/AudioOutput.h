#pragma once
// The game's sounds through SDL_mixer: the AudioWorld's backend in the
// desktop window. Every voice gets a mixer channel; music has channels of
// its own that effects never take, so a burst of clicks and shots cannot
// cut the music off. When every effect channel is busy, more are opened,
// and past the limit the oldest effect gives way.
//
// A clip plays its sound file under content/ when it names one; otherwise,
// or when the file cannot be read, a sound of the clip's synth kind is made
// up (Synth.h). Positional voices fade with distance from the listener the
// way AudioSource::AttenuationAt describes and are panned to the side they
// are on. Pitch is not changed (the mixer cannot); a pitch of 0 holds the
// voice where it is.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace sortie::frontend {

class AudioOutput : public AudioBackend {
public:
    static constexpr int kMusicChannels = 2;
    static constexpr int kFirstEffectChannels = 24;
    static constexpr int kMostChannels = 64;

    // Opens the sound device (SDL's audio part and the mixer), or returns
    // null with `error` saying why. `contentRoot` is where clip files are.
    static std::unique_ptr<AudioOutput> Open(std::string contentRoot, std::string& error);
    ~AudioOutput() override;

    void Play(const AudioVoice& voice) override;
    void Stop(uint64_t voice) override;
    void Update(const AudioListenerState& listener, const std::vector<AudioVoiceUpdate>& voices) override;

    // --- what is sounding, for tests and the frame-rate read-out ---
    // The mixer channel a voice sounds on, or -1 once it has ended.
    int ChannelOf(uint64_t voice) const;
    bool IsMusicChannel(int channel) const { return channel >= 0 && channel < kMusicChannels; }
    int SoundingCount() const;
    // Sounds prepared so far (files read and sounds made up), by name.
    size_t PreparedSounds() const { return chunks_.size(); }

private:
    AudioOutput() = default;
    struct Voice {
        AudioVoice request;
        int channel = -1;
        uint64_t startedAt = 0;  // order of starting, to pick the oldest effect
        bool paused = false;
        uint8_t left = 255, right = 255;  // panning as last set
    };
    static bool IsMusic(const AudioVoice& voice);
    Mix_Chunk* ChunkFor(AudioClip& clip);
    Mix_Chunk* LoadFile(AudioClip& clip);
    Mix_Chunk* MakeUp(const AudioClip& clip);
    int FreeChannel(bool music);
    void Apply(Voice& v, const AudioListenerState& listener, const AudioVoiceUpdate& update);
    void Forget(uint64_t voice);
    bool StillOurs(const Voice& v) const;

    std::string contentRoot_;
    AudioListenerState listener_;
    std::map<std::string, Mix_Chunk*> chunks_;  // by file path or synth description
    std::map<uint64_t, Voice> voices_;
    std::vector<uint64_t> channelOwner_;  // voice id per channel, 0 when free
    uint64_t starts_ = 0;
    std::map<std::string, bool> reported_;  // files already reported as unreadable
};

}  // namespace sortie::frontend
