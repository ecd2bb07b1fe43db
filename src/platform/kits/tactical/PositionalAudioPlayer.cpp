/*
 * Creates a temporary object at the given position, copies the sound settings to its audio source
 * and starts it. A second component on that object checks the source after each frame and destroys
 * the whole object when playback is over, so callers should not count on the returned pointer
 * lasting.
 */
#include "platform/kits/tactical/PositionalAudioPlayer.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(PositionalAudioVoice) {}

AudioSource* PositionalAudioPlayer::PlayAt(const AssetRef<AudioClip>& clip, Vec3 position,
                                           const PositionalSound& sound) {
    if (!clip) return nullptr;
    GameObject* holder = Engine::Current().New("Positional audio");
    holder->transform().SetPosition(position);
    auto* source = holder->Add<AudioSource>();
    source->playOnStart = false;
    source->clip = clip;
    source->volume = sound.volume;
    source->spatialBlend = sound.spatialBlend;
    source->pitch = sound.pitch;
    source->minDistance = sound.minDistance;
    source->maxDistance = sound.maxDistance;
    source->Play();
    holder->Add<PositionalAudioVoice>();
    return source;
}

void PositionalAudioVoice::OnAfterFrame() {
    const AudioSource* source = gameObject().Find<AudioSource>();
    // A paused source keeps its object, so it can be resumed later.
    if (source && (source->isPlaying() || source->isPaused())) return;
    Engine::Current().Destroy(&gameObject());
}

}  // namespace sortie
