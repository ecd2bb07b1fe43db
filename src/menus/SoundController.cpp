/*
 * Plays the menu and mission music and the short effects, checking the player's music or sound
 * setting at each request. Music and button clicks share the object's own source, while hits and
 * typing each have a source added at creation. Both music tracks go through PlayMusic on that one
 * source, so starting one takes the place of the other.
 */
#include "menus/SoundController.h"

#include "menus/LongLivedManager.h"
#include "menus/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(SoundController) {
    t.field("mainMenuBg", &SoundController::mainMenuBg)
        .field("inGameBg", &SoundController::inGameBg)
        .field("buttonClickClip", &SoundController::buttonClickClip)
        .field("HitSound", &SoundController::HitSound)
        .field("typeSound", &SoundController::typeSound)
        .field("audioSource", &SoundController::audioSource)
        .method("PlayMainMenuMusic", &SoundController::PlayMainMenuMusic)
        .method("PlayInGameMusic", &SoundController::PlayInGameMusic)
        .method("StopMusic", &SoundController::StopMusic)
        .method("PlayButtonClick", &SoundController::PlayButtonClick)
        .method("PlayHitSound", &SoundController::PlayHitSound)
        .method("PlaytypeSound", &SoundController::PlaytypeSound);
}

namespace {

// PlayMusic sets the volume at each start, so the two tracks can share a source and the mission
// music still plays more quietly than the menu's.
constexpr float kMenuMusicVolume = 0.7f;
constexpr float kMissionMusicVolume = 0.4f;

AudioSource* AddQuietSource(GameObject& object) {
    auto* source = object.Add<AudioSource>();
    // These sources are for effects played on request and must not start by themselves.
    source->playOnStart = false;
    return source;
}

}  // namespace

void SoundController::OnCreated() {
    longlived::Claim(*this, isCreated);
    TakeSources();
}

void SoundController::TakeSources() {
    // The own source first: the two added below are the object's too.
    if (!audioSource) audioSource = gameObject().Find<AudioSource>();
    // Separate sources let PlaytypeSound ask whether a typing sound is still running without
    // music, clicks or hits affecting the answer.
    hitSoundSource = AddQuietSource(gameObject());
    typeSoundSource = AddQuietSource(gameObject());
}

void SoundController::OnFirstFrame() {
    // A copy from a later scene is on its way out; it must not start the
    // menu music a second time over the one already playing.
    if (gameObject().IsDestroyRequested()) return;
    PlayMainMenuMusic();
}

void SoundController::PlayMusic(const AssetRef<AudioClip>& music, float volume) {
    // The setting is read only when a track is started; switching music off does not stop one
    // already playing, which takes StopMusic.
    if (!SoundManager::isMusicOn() || !audioSource || !music) return;
    // Clip and volume are set before Play so that the new track starts with its own loudness.
    audioSource->clip = music;
    audioSource->volume = volume;
    audioSource->Play();
}

void SoundController::PlayMainMenuMusic() { PlayMusic(mainMenuBg, kMenuMusicVolume); }

void SoundController::PlayInGameMusic() { PlayMusic(inGameBg, kMissionMusicVolume); }

void SoundController::StopMusic() {
    if (audioSource) audioSource->Stop();
}

void SoundController::PlayButtonClick() {
    if (SoundManager::isSoundOn() && audioSource) audioSource->PlayOnce(buttonClickClip);
}

void SoundController::PlayHitSound() {
    if (SoundManager::isSoundOn() && hitSoundSource) hitSoundSource->PlayOnce(HitSound);
}

void SoundController::PlaytypeSound() {
    // A request made while the last typing sound is still playing is dropped, so fast typing does
    // not pile up overlapping sounds.
    if (!SoundManager::isSoundOn() || !typeSoundSource || typeSoundSource->isPlaying()) return;
    typeSoundSource->PlayOnce(typeSound);
}

}  // namespace sortie
