#pragma once
// A place sounds come from: a clip it plays (music, engine hum) and any
// number of one-shots on top (clicks, shots) that do not interrupt it.
//
// Sounds count real time, not game time: a sound that has started is heard
// to its end whatever the game speed, so a click on the pause screen (game
// speed 0) finishes, and slow motion does not stretch a shot. A non-looping
// sound ends after its clip's length / |pitch| seconds; a looping one plays
// until stopped. The game silences the world's sounds on purpose with
// AudioWorld::SetPaused, which sources marked playWhilePaused (menu
// clicks) do not follow.
//
// isPlaying() is true while the clip or any one-shot is still sounding and
// the source is not paused, so "play the tick unless one is still playing"
// never overlaps ticks.
#include <cstdint>
#include <set>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioWorld;

class AudioSource : public Component {
    SORTIE_TYPE(AudioSource)
public:
    AssetRef<AudioClip> clip;
    float volume = 1;  // 0 ... 1
    float pitch = 1;   // playback rate; 0 holds the sound where it is
    bool loop = false;
    float spatialBlend = 0;  // 0: heard the same everywhere, 1: fully positional
    float minDistance = 1;   // full volume up to here ...
    float maxDistance = 500; // ... fading no further beyond here
    bool playOnStart = true;
    bool mute = false;       // plays on, silently
    bool playWhilePaused = false;

    // Plays `clip` from its start (restarting it if it was playing).
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once over whatever this source plays; `volumeScale`
    // multiplies the source's volume. Missing clips play nothing.
    void PlayOnce(const AssetRef<AudioClip>& oneShot, float volumeScale = 1);

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Seconds into the clip (not the one-shots).
    float time() const;
    // How loud the source is heard from `listener` before its own volume:
    // 1 up to minDistance, then minDistance / distance, held from maxDistance.
    float AttenuationAt(Vec3 listener) const;

    // Plays `sound` at `position` on a new fully positional source whose
    // object goes away once the sound has ended.
    static void PlayAt(const AssetRef<AudioClip>& sound, Vec3 position, float volume = 1);

    void OnEnabled() override;
    void OnDisabled() override;

    // --- used by the AudioWorld ---
    struct Voice {
        uint64_t id = 0;
        AssetRef<AudioClip> clip;
        bool oneShot = false;
        float volumeScale = 1;
        double position = 0;  // seconds into the clip at `syncedAt`
        double syncedAt = 0;  // real time
    };
    // Brings the voices' positions up to `now` and drops the finished ones.
    void Refresh(double now);
    void Sync(double now);
    const std::vector<Voice>& voices() const { return voices_; }
    float EffectiveVolume(const Voice& voice) const;
    bool FrozenNow() const;  // paused, or held by the world's pause
    bool destroyWhenDone() const { return destroyWhenDone_; }
    void ClearDestroyWhenDone() { destroyWhenDone_ = false; }

private:
    double Rate() const;
    bool Sounding(const Voice& voice, double now) const;
    void Start(const AssetRef<AudioClip>& sound, bool oneShot, float volumeScale);
    bool CanPlay();

    std::vector<Voice> voices_;
    bool paused_ = false;
    bool destroyWhenDone_ = false;
    bool warnedInactive_ = false;
};

}  // namespace sortie
