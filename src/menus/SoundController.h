#pragma once
// Plays the game's music and interface sounds for the whole run: menu and
// mission music and clicks on the object's own source, the result screen's
// hit and typing tick on two sources of their own. Every call asks the
// settings afresh (SoundManager); nothing is cached.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class SoundController : public Component, public LongLivedSingleton<SoundController> {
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

    // Instance() (inherited): the copy that came first and survives scene loads; null when there is none.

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
};

}  // namespace sortie
