#pragma once
// The player's two sound settings. They live only in the preference store,
// so a change on any screen is seen at once by everything that plays sound.
namespace sortie {

class SoundManager {
public:
    static bool isMusicOn();
    static bool isSoundOn();
    // 0 switches on, anything else (the screens write 1) switches off.
    static void setMusic(int value);
    static void setSound(int value);
};

}  // namespace sortie
