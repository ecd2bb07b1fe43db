#pragma once
// Keeps every playing source's sounds in step with real time once per
// frame, removes the objects of finished PlayAt sounds and tells
// the backend where everything is.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineService.h"

namespace sortie {

class AudioSource;
class AudioListener;

class AudioWorld : public EngineService {
public:
    AudioWorld();
    ~AudioWorld() override;

    void FrameUpdate(double dt) override;

    // The null backend until the front end installs its own.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    // The recording backend, or null when another one is installed.
    NullAudioBackend* recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

    // Holds every sound except those of sources that ignore the pause.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }

    AudioListener* Listener() const;
    const std::vector<AudioSource*>& Sources() const { return sources_; }

    // --- used by sources and listeners ---
    uint64_t NextVoiceId() { return ++lastVoice_; }
    double Now() const;
    void Add(AudioSource* source);
    void Remove(AudioSource* source);
    void Add(AudioListener* listener);
    void Remove(AudioListener* listener);

private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;      // enabled on active objects
    std::vector<AudioListener*> listeners_;  // in order of enabling
    bool paused_ = false;
    float masterVolume_ = 1;
    uint64_t lastVoice_ = 0;
    std::vector<AudioVoiceUpdate> updates_;
};

}  // namespace sortie
