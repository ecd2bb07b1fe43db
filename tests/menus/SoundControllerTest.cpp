/*
 * Checks that music and effects follow the two sound settings and play on the right audio source.
 * SoundManager keeps the settings in the preference store, and SoundController consults them when
 * asked to play something. The tests drive the controller by calling its methods and stepping the
 * engine, then read what reached the recording audio backend. Time passes only through engine
 * steps, so whether a clip is still playing depends on the steps taken since it started.
 */
#include <gtest/gtest.h>

#include <optional>

#include "MenusTestSupport.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "menus/SoundManager.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

// Plays finds clips started as a source's main clip, which is how music runs; OneShots finds
// effects laid over whatever the source is playing.
struct SoundControllerTest : MenusTest {
    SoundController* SpawnSound() { return SpawnManagerComponent<SoundController>(engine, "SoundController"); }
    std::vector<AudioEvent> Plays(const AssetRef<AudioClip>& clip) {
        return recorder().EventsOf(AudioEvent::Play, clip.get());
    }
    std::vector<AudioEvent> OneShots(const AssetRef<AudioClip>& clip) {
        return recorder().EventsOf(AudioEvent::OneShot, clip.get());
    }
};

}  // namespace

TEST_F(SoundControllerTest, SettingsAreOnUnlessTheStoreHoldsANonZeroValue) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // The stored value works in reverse: 0 or no value means on, and any other number, even -1,
    // means off. Hence setMusic(1) turns music off in the tests below.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        prefs().DeleteAll();
        if (c.stored) prefs().SetInt(PrefKeys::kMusic, *c.stored);
        EXPECT_EQ(SoundManager::isMusicOn(), c.on);
        EXPECT_TRUE(SoundManager::isSoundOn()) << "the two settings are separate";
        prefs().DeleteAll();
        if (c.stored) prefs().SetInt(PrefKeys::kSound, *c.stored);
        EXPECT_EQ(SoundManager::isSoundOn(), c.on);
        EXPECT_TRUE(SoundManager::isMusicOn());
    }
    SoundManager::setMusic(1);
    SoundManager::setSound(1);
    EXPECT_EQ(prefs().GetInt(PrefKeys::kMusic), 1);
    EXPECT_EQ(prefs().GetInt(PrefKeys::kSound), 1);
}

TEST(SoundSettingsRestart, SettingsSurviveARestartOfTheStore) {
    ScratchDir dir;
    ASSERT_TRUE(UseFileStore(dir / "prefs.sqlite"));
    SoundManager::setMusic(1);
    CloseStore();
    ASSERT_TRUE(UseFileStore(dir / "prefs.sqlite"));
    EXPECT_FALSE(SoundManager::isMusicOn());
    EXPECT_TRUE(SoundManager::isSoundOn());
    CloseStore();
}

// Spawning only sets up the three sources; the music starts in the first step. Tests that count
// plays must allow for this one.
TEST_F(SoundControllerTest, OnAFreshStoreTheMenuMusicStartsOnTheFirstFrame) {
    SoundController* sound = SpawnSound();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->audioSource);
    ASSERT_TRUE(sound->hitSoundSource);
    ASSERT_TRUE(sound->typeSoundSource);
    std::vector<AudioSource*> sources;
    sound->gameObject().FindAll<AudioSource>(sources);
    EXPECT_EQ(sources.size(), 3u) << "the own source and two added ones";
    EXPECT_NE(sound->hitSoundSource.get(), sound->audioSource.get());
    EXPECT_NE(sound->typeSoundSource.get(), sound->hitSoundSource.get());
    EXPECT_TRUE(recorder().events().empty()) << "nothing plays before the first frame";

    engine.Step(0.02);
    auto plays = Plays(sound->mainMenuBg);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);
    EXPECT_EQ(plays[0].source.get(), sound->audioSource.get());
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(SoundControllerTest, MusicFollowsTheMusicSettingButStoppingAlwaysWorks) {
    // Set before the spawn, so that the first frame does not start the menu music and the play
    // counts below begin at zero.
    SoundManager::setMusic(1);
    SoundController* sound = SpawnSound();
    ASSERT_NE(sound, nullptr);
    engine.Step(0.02);
    sound->PlayMainMenuMusic();
    sound->PlayInGameMusic();
    EXPECT_TRUE(recorder().EventsOf(AudioEvent::Play).empty());

    SoundManager::setMusic(0);
    sound->PlayMainMenuMusic();
    ASSERT_EQ(Plays(sound->mainMenuBg).size(), 1u);
    EXPECT_FLOAT_EQ(Plays(sound->mainMenuBg)[0].volume, 0.7f);
    sound->PlayInGameMusic();
    ASSERT_EQ(Plays(sound->inGameBg).size(), 1u);
    EXPECT_FLOAT_EQ(Plays(sound->inGameBg)[0].volume, 0.4f);
    EXPECT_EQ(sound->audioSource->clip, sound->inGameBg) << "the mission music replaces the menu music";

    // Turning the setting off does not replace the call to StopMusic, which must work even though
    // music is now disabled.
    SoundManager::setMusic(1);
    sound->StopMusic();
    EXPECT_FALSE(sound->audioSource->isPlaying());
    EXPECT_EQ(recorder().EventsOf(AudioEvent::Stop).size(), 2u) << "the menu music was replaced, then the mission music stopped";
}

TEST_F(SoundControllerTest, EffectsPlayOnceOnTheirOwnSourcesOnlyWhileSoundIsOn) {
    SoundController* sound = SpawnSound();
    ASSERT_NE(sound, nullptr);
    engine.Step(0.02);
    sound->PlayButtonClick();
    sound->PlayHitSound();
    sound->PlaytypeSound();
    ASSERT_EQ(OneShots(sound->buttonClickClip).size(), 1u);
    EXPECT_EQ(OneShots(sound->buttonClickClip)[0].source.get(), sound->audioSource.get());
    ASSERT_EQ(OneShots(sound->HitSound).size(), 1u);
    EXPECT_EQ(OneShots(sound->HitSound)[0].source.get(), sound->hitSoundSource.get());
    ASSERT_EQ(OneShots(sound->typeSound).size(), 1u);
    EXPECT_EQ(OneShots(sound->typeSound)[0].source.get(), sound->typeSoundSource.get());
    EXPECT_TRUE(recorder().EventsOf(AudioEvent::Stop).empty()) << "a click does not interrupt the music";

    // Fifty steps of 0.02 make one second, enough for the earlier typing tick to end. Otherwise
    // the silence below could come from the overlap rule and not from the setting.
    engine.Run(50, 0.02);
    recorder().Clear();
    SoundManager::setSound(1);
    sound->PlayButtonClick();
    sound->PlayHitSound();
    sound->PlaytypeSound();
    EXPECT_TRUE(recorder().events().empty());
}

TEST_F(SoundControllerTest, TypingTicksNeverOverlap) {
    SoundController* sound = SpawnSound();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->typeSound);
    const float tick = sound->typeSound->length;
    engine.Step(0.02);
    sound->PlaytypeSound();
    sound->PlaytypeSound();
    // The second call in the same frame is dropped, not queued, because the first tick is still
    // playing.
    EXPECT_EQ(OneShots(sound->typeSound).size(), 1u);

    // The result screen types a letter a frame, faster than a tick lasts.
    int frames = 0;
    // Asks for a tick every 0.01 seconds until a second one is recorded; the limit of 100 frames
    // ends the loop if none comes.
    do {
        engine.Step(0.01);
        ++frames;
        sound->PlaytypeSound();
    } while (OneShots(sound->typeSound).size() == 1 && frames < 100);
    // The restart can come up to one frame after the clip ends, so the tolerance is one frame of
    // 0.01 plus a little for rounding. A tick of 0.05 seconds may restart at frame 5 or 6.
    EXPECT_NEAR(frames * 0.01, tick, 0.011);
    EXPECT_EQ(OneShots(sound->typeSound).size(), 2u) << "the next tick starts once the last one ended";

    sound->PlayHitSound();  // the hit has its own source and does not hold up the typing
    // Ten steps give 0.1 seconds, so the typing clip must be no longer than about that for the
    // third tick to play.
    engine.Run(10, 0.01);
    sound->PlaytypeSound();
    EXPECT_EQ(OneShots(sound->typeSound).size(), 3u);
}

TEST_F(SoundControllerTest, WithoutClipsOrAnOwnSourceNothingPlays) {
    // Added by hand and not from the template, so the controller has neither clips nor an audio
    // source on its object.
    auto* bare = engine.New("Sound")->Add<SoundController>();
    EXPECT_FALSE(bare->audioSource);
    engine.Step(0.02);
    bare->PlayMainMenuMusic();
    bare->PlayButtonClick();
    bare->StopMusic();
    bare->PlayHitSound();
    bare->PlaytypeSound();
    // The repeat covers the check for a tick still playing when no tick was ever started.
    bare->PlaytypeSound();
    EXPECT_TRUE(recorder().events().empty());
    EXPECT_TRUE(LoggedErrors().empty());
}
