/*
 * Keeps the enabled sources and listeners and once per frame tells the backend what is still
 * sounding and from where it is heard. FrameUpdate refreshes a source before reading its voices,
 * so ended sounds are not reported. The lists hold plain pointers, so components have to remove
 * themselves when disabled.
 */
#include "platform/audio/AudioWorld.h"

#include <algorithm>

#include "platform/core/ListUtil.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace sortie {

AudioWorld::AudioWorld() : backend_(std::make_unique<NullAudioBackend>()) {}
AudioWorld::~AudioWorld() = default;

void AudioWorld::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null brings back the null backend, so `backend_` is never null and callers need no check.
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

double AudioWorld::Now() const {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->clock().realTime : 0.0;
}

void AudioWorld::SetPaused(bool paused) {
    // Each source is synced before the flag flips, because its rate depends on that flag.
    if (paused == paused_) return;
    const double now = Now();
    for (AudioSource* s : sources_) s->Sync(now);  // positions so far count at the old rate
    paused_ = paused;
}

void AudioWorld::SetMasterVolume(float volume) { masterVolume_ = math::Clamp01(volume); }

AudioListener* AudioWorld::Listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

void AudioWorld::FrameUpdate(double) {
    const double now = Now();
    std::vector<AudioVoiceUpdate>& updates = updates_;  // kept: a steady frame allocates nothing
    updates.clear();
    // Destroy is deferred to the end of the frame, so the list holds still.
    for (AudioSource* s : sources_) {
        s->Refresh(now);
        if (s->destroyWhenDone() && s->voices().empty()) {
            // The object outlives this call, so the flag is cleared to request its destruction
            // just once.
            s->ClearDestroyWhenDone();
            Engine::Current().Destroy(&s->gameObject());
            continue;
        }
        const Vec3 at = s->transform().position();
        // Frozen voices are still reported, marked as paused, so the backend can hold them.
        const bool frozen = s->FrozenNow();
        for (const AudioSource::Voice& v : s->voices())
            updates.push_back({v.id, at, s->EffectiveVolume(v), s->pitch, frozen});
    }
    AudioListenerState listener;
    listener.masterVolume = masterVolume_;
    // Without a listener the backend gets the defaults: the origin, unrotated.
    if (AudioListener* l = Listener()) {
        listener.position = l->transform().position();
        listener.rotation = l->transform().rotation();
    }
    backend_->Update(listener, updates);
}

void AudioWorld::Add(AudioSource* source) { AddOnce(sources_, source); }
void AudioWorld::Remove(AudioSource* source) { EraseOne(sources_, source); }
void AudioWorld::Add(AudioListener* listener) { AddOnce(listeners_, listener); }
void AudioWorld::Remove(AudioListener* listener) { EraseOne(listeners_, listener); }

}  // namespace sortie
