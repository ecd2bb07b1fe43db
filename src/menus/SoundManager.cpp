#include "menus/SoundManager.h"

#include "menus/PrefKeys.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

// An absent key reads 0, so a new player hears everything.
bool SoundManager::isMusicOn() { return Preferences().GetInt(PrefKeys::kMusic) == 0; }

bool SoundManager::isSoundOn() { return Preferences().GetInt(PrefKeys::kSound) == 0; }

void SoundManager::setMusic(int value) { Preferences().SetInt(PrefKeys::kMusic, value); }

void SoundManager::setSound(int value) { Preferences().SetInt(PrefKeys::kSound, value); }

}  // namespace sortie
