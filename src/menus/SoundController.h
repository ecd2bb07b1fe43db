#pragma once
// Plays the game's music and interface sounds for the whole run: menu and
// mission music and clicks on the object's own source, the result screen's
// hit and typing tick on two sources of their own. Every call asks the
// settings afresh (SoundManager); nothing is cached.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class SoundController : public Component {
    SORTIE_TYPE(SoundController)
public:
    AssetRef<AudioClip> mainMenuBg;
    AssetRef<AudioClip> inGameBg;
    AssetRef<AudioClip> buttonClickClip;
    AssetRef<AudioClip> HitSound;
    AssetRef<AudioClip> typeSound;

    // Music and clicks; the object's own source unless the content names one.
    Ref<AudioSource> audioSource;
    // Added to the object at creation.
    Ref<AudioSource> hitSoundSource;
    Ref<AudioSource> typeSoundSource;

    static inline SessionStatic<bool> isCreated{false};

    // The registered copy, or the first one in the loaded scenes (then
    // registered); null when there is none.
    static SoundController* Instance();

    void PlayMainMenuMusic();
    // When a mission starts.
    void PlayInGameMusic();
    // Whatever the settings.
    void StopMusic();
    // One-shots over the music, when sound effects are on.
    void PlayButtonClick();
    void PlayHitSound();
    // A typing tick, unless the previous one is still sounding.
    void PlaytypeSound();

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void TakeSources();
    void PlayMusic(const AssetRef<AudioClip>& music, float volume);

    static inline SessionStatic<Ref<SoundController>> instance{Ref<SoundController>()};
};

}  // namespace sortie
