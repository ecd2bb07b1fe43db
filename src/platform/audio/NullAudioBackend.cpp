/*
 * Keeps a log of what would be played instead of making sound. Play and Stop both log through
 * Record, and started_ remembers each running voice so that a later Stop can repeat its clip and
 * source. Update stores the latest listener and voice states and forgets voices that are no longer
 * listed.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/core/Engine.h"

namespace sortie {

void NullAudioBackend::Record(AudioEvent e) {
    if (Engine* engine = Engine::CurrentOrNull()) e.realTime = engine->clock().realTime;
    // At capacity the older half and one more go in one step: with capacity 4, 3 events go and 2
    // remain after the push. Zero means no limit.
    if (capacity_ > 0 && events_.size() >= capacity_)
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(events_.size() / 2 + 1));
    events_.push_back(std::move(e));
}

void NullAudioBackend::Play(const AudioVoice& voice) {
    AudioEvent e;
    e.kind = voice.oneShot ? AudioEvent::OneShot : AudioEvent::Play;
    e.voice = voice.id;
    e.clip = voice.clip;
    e.clipPath = voice.clip ? voice.clip->path() : std::string();
    e.volume = voice.volume;
    e.pitch = voice.pitch;
    e.position = voice.position;
    e.source = voice.source;
    started_[voice.id] = e;
    Record(std::move(e));
}

void NullAudioBackend::Stop(uint64_t voice) {
    AudioEvent e;
    if (auto it = started_.find(voice); it != started_.end()) {
        e = it->second;
        started_.erase(it);
    }
    // The copied entry still has the start's kind; a voice not in started_ gives an event without
    // clip details.
    e.kind = AudioEvent::Stop;
    e.voice = voice;
    Record(std::move(e));
}

void NullAudioBackend::Update(const AudioListenerState& listener, const std::vector<AudioVoiceUpdate>& voices) {
    listener_ = listener;
    lastUpdate_ = voices;
    // Voices missing from the update reached their end.
    std::erase_if(started_, [&voices](const auto& entry) {
        return std::none_of(voices.begin(), voices.end(), [&](const AudioVoiceUpdate& v) { return v.id == entry.first; });
    });
}

// A null clip matches every clip.
std::vector<AudioEvent> NullAudioBackend::EventsOf(AudioEvent::Kind kind, const AudioClip* clip) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : events_)
        if (e.kind == kind && (!clip || e.clip.get() == clip)) out.push_back(e);
    return out;
}

}  // namespace sortie
