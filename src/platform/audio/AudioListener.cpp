/*
 * Enters enabled listeners in the AudioWorld, which picks the one that is heard.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(AudioListener) {}

AudioListener* AudioListener::main() {
    // Without an engine or an AudioWorld the answer is null, and asking does not create the
    // service.
    Engine* engine = Engine::CurrentOrNull();
    AudioWorld* world = engine ? engine->FindService<AudioWorld>() : nullptr;
    return world ? world->Listener() : nullptr;
}

void AudioListener::OnEnabled() { Engine::Current().Service<AudioWorld>().Add(this); }
void AudioListener::OnDisabled() {
    if (auto* world = Engine::Current().FindService<AudioWorld>()) world->Remove(this);
}

}  // namespace sortie
