/*
 * Plays a source's clip and one-shots as voices timed by the real clock. Start adds a voice and
 * sends the backend a matching request; after that a voice's position is its last synced position
 * plus the real seconds since, times the rate. Sync therefore has to run before a pause state
 * changes, or the time already heard would count at the new rate. Refresh drops voices that
 * reached their end without a Stop to the backend, which hears of Stop only when the game cuts a
 * sound off.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(AudioSource) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("playOnStart", &AudioSource::playOnStart)
        .field("mute", &AudioSource::mute)
        .field("playWhilePaused", &AudioSource::playWhilePaused)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop)
        .method("Pause", &AudioSource::Pause)
        .method("UnPause", &AudioSource::UnPause);
}

namespace {

// Real frame times add up with rounding error; a sound this close to its
// end has ended, so ten frames of 0.1 s play a 1 s clip exactly.
constexpr double kEndTolerance = 1e-6;

AudioWorld& World() { return Engine::Current().Service<AudioWorld>(); }

}  // namespace

void AudioSource::OnEnabled() {
    World().Add(this);
    if (playOnStart && clip) Play();
}

void AudioSource::OnDisabled() {
    Stop();
    // A source paused when it was disabled comes back unpaused.
    paused_ = false;
    if (auto* world = Engine::Current().FindService<AudioWorld>()) world->Remove(this);
}

bool AudioSource::FrozenNow() const {
    if (paused_) return true;
    auto* world = Engine::Current().FindService<AudioWorld>();
    // playWhilePaused lifts only the world's pause; the source's own pause holds regardless.
    return world && world->paused() && !playWhilePaused;
}

// `pitch` is a plain field, so a new value also applies to the time since the last Sync, usually
// the previous frame's.
double AudioSource::Rate() const { return FrozenNow() ? 0.0 : std::fabs(static_cast<double>(pitch)); }

bool AudioSource::Sounding(const Voice& v, double now) const {
    if (!v.oneShot && loop) return true;
    // Works without a Sync, so answers are right between frames. A 1 s clip at pitch 2, synced at
    // 0.5, is at 0.9 after 0.2 s and still sounds; after 0.25 s it has ended. A length of 0 has
    // ended at once.
    const double position = v.position + (now - v.syncedAt) * Rate();
    return position + kEndTolerance < static_cast<double>(v.clip->length);
}

void AudioSource::Sync(double now) {
    const double rate = Rate();
    for (Voice& v : voices_) {
        v.position += (now - v.syncedAt) * rate;
        v.syncedAt = now;
        const double length = v.clip->length;
        // Wrapping keeps the position within one pass (1.7 s into a 1.5 s clip becomes 0.2), so a
        // loop switched off later still plays out its current pass.
        if (!v.oneShot && loop && length > 0) v.position = std::fmod(v.position, length);
    }
}

void AudioSource::Refresh(double now) {
    Sync(now);
    std::erase_if(voices_, [&](const Voice& v) { return !Sounding(v, now); });
}

bool AudioSource::CanPlay() {
    if (IsLive()) return true;
    if (!warnedInactive_) {
        warnedInactive_ = true;
        LogWarning("AudioSource on \"" + gameObject().name + "\" cannot play while it is disabled or its object is inactive");
    }
    return false;
}

void AudioSource::Start(const AssetRef<AudioClip>& sound, bool oneShot, float volumeScale) {
    AudioWorld& world = World();
    Voice v;
    v.id = world.NextVoiceId();
    v.clip = sound;
    v.oneShot = oneShot;
    v.volumeScale = volumeScale;
    v.syncedAt = world.Now();
    voices_.push_back(v);

    AudioVoice request;
    request.id = v.id;
    request.clip = sound;
    request.source = this;
    request.oneShot = oneShot;
    request.loop = !oneShot && loop;
    request.volume = EffectiveVolume(v);
    request.pitch = pitch;
    request.position = transform().position();
    request.spatialBlend = spatialBlend;
    request.minDistance = minDistance;
    request.maxDistance = maxDistance;
    world.backend().Play(request);
}

void AudioSource::Play() {
    if (!clip || !CanPlay()) return;
    // Only the clip's voice is replaced; one-shots sound on. The backend is told first, while the
    // ids are still in the list.
    AudioWorld& world = World();
    for (const Voice& v : voices_)
        if (!v.oneShot) world.backend().Stop(v.id);
    std::erase_if(voices_, [](const Voice& v) { return !v.oneShot; });
    paused_ = false;
    Start(clip, false, 1);
}

void AudioSource::PlayOnce(const AssetRef<AudioClip>& oneShot, float volumeScale) {
    // Unlike Play this does not lift a pause: a one-shot started on a paused source stays at
    // position 0 until UnPause.
    if (!oneShot || !CanPlay()) return;
    Start(oneShot, true, volumeScale);
}

void AudioSource::Stop() {
    if (voices_.empty()) return;
    AudioWorld* world = Engine::Current().FindService<AudioWorld>();
    if (world)
        for (const Voice& v : voices_) world->backend().Stop(v.id);
    voices_.clear();
}

void AudioSource::Pause() {
    if (paused_) return;
    if (auto* world = Engine::Current().FindService<AudioWorld>()) Sync(world->Now());
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    // Synced while still paused, so the rate is 0: after a 10 s pause the position is unchanged
    // and only syncedAt moves to now.
    if (auto* world = Engine::Current().FindService<AudioWorld>()) Sync(world->Now());
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    // The world's pause is not asked, so a source held by it still counts as playing.
    if (paused_ || voices_.empty()) return false;
    const double now = World().Now();
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return Sounding(v, now); });
}

float AudioSource::time() const {
    for (const Voice& v : voices_) {
        if (v.oneShot) continue;
        double position = v.position + (World().Now() - v.syncedAt) * Rate();
        double length = v.clip->length;
        if (loop && length > 0) position = std::fmod(position, length);
        // A voice can be past its end until the next Refresh drops it, hence the cap at the
        // length.
        return static_cast<float>(std::min(position, length));
    }
    return 0;
}

float AudioSource::EffectiveVolume(const Voice& v) const {
    if (mute) return 0;
    // Clamped after multiplying: volume 0.8 with scale 2 gives 1, not 1.6.
    return math::Clamp01(volume * v.volumeScale);
}

float AudioSource::AttenuationAt(Vec3 listener) const {
    const float d = math::Distance(transform().position(), listener);
    // The floor keeps a minDistance of 0 from dividing zero by zero, and the inner max below keeps
    // the clamp range valid when maxDistance is the smaller. With minDistance 1 and distance 4 the
    // fade is 0.25; at spatialBlend 0.5 the result is 0.625.
    const float nearest = std::max(minDistance, 1e-3f);
    const float fade = nearest / math::Clamp(d, nearest, std::max(nearest, maxDistance));
    return 1.0f + (fade - 1.0f) * math::Clamp01(spatialBlend);
}

void AudioSource::PlayAt(const AssetRef<AudioClip>& sound, Vec3 position, float volume) {
    if (!sound) return;
    GameObject* holder = Engine::Current().New("One shot audio");
    holder->transform().SetPosition(position);
    auto* source = holder->Add<AudioSource>();
    source->clip = sound;
    source->volume = volume;
    source->spatialBlend = 1;
    source->Play();
    // Only a request: AudioWorld::FrameUpdate destroys the holder once its source has no voices
    // left.
    source->destroyWhenDone_ = true;
}

}  // namespace sortie
