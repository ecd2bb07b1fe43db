/*
 * Checks when sounds start, end and are reported. The tests play clips of a known length, step the
 * engine by fixed frames and look at isPlaying just before and at the expected end. What would go
 * to the speakers is read from the recording backend of AudioWorld, as a list of Play, Stop and
 * OneShot events. Pausing, time scale and disabling are varied to show which of them hold or end a
 * sound.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

using namespace sortie;

namespace {

struct AudioFixture : ::testing::Test {
    Engine engine;
    AudioSource* source = nullptr;
    void SetUp() override { source = engine.New("Speaker")->Add<AudioSource>(); }
    // Dereferences without a check, so the engine's AudioWorld must run with the recording
    // backend.
    NullAudioBackend& recorder() { return *engine.Service<AudioWorld>().recorder(); }
};

}  // namespace

TEST_F(AudioFixture, PlaysForTheClipLengthOverThePitch) {
    struct Case {
        float length, pitch;
        double frame;
        int frames;  // frames until it has ended
    };
    // The frame count is length / |pitch| / frame time. A negative pitch counts by its size: 1 /
    // 0.5 = 2 s, or 20 frames of 0.1 s.
    const Case cases[] = {{1, 1, 0.1, 10}, {1, 2, 0.1, 5}, {1, -0.5f, 0.1, 20}, {0.3f, 1, 0.02, 15}, {0.5f, 0.25f, 0.02, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pitch " << c.pitch << " frame " << c.frame);
        source->clip = AudioClip::Make(c.length);
        source->pitch = c.pitch;
        source->Play();
        engine.Run(c.frames - 1, c.frame);
        EXPECT_TRUE(source->isPlaying());
        engine.Step(c.frame);
        EXPECT_FALSE(source->isPlaying());
    }
}

TEST_F(AudioFixture, LoopingPlaysUntilStoppedAndDisablingStopsIt) {
    source->clip = AudioClip::Make(0.5f);
    source->loop = true;
    source->Play();
    engine.Run(305, 0.02);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.1f, 1e-3f);  // 6.1 s: twelve loops and a bit
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    ASSERT_EQ(recorder().EventsOf(AudioEvent::Stop).size(), 1u);
    EXPECT_EQ(recorder().EventsOf(AudioEvent::Stop)[0].clip, source->clip);

    source->Play();
    // Disabling a playing source counts as a stop and is recorded like one.
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(recorder().EventsOf(AudioEvent::Stop).size(), 2u);
    source->Play();  // refused while disabled
    EXPECT_EQ(recorder().EventsOf(AudioEvent::Play).size(), 2u);
}

TEST_F(AudioFixture, OneShotsAreRecordedAndPlayOverTheClip) {
    auto music = AudioClip::Make(60, SynthKind::Music);
    auto click = AudioClip::Make(0.1f, SynthKind::Click);
    source->clip = music;
    source->volume = 0.4f;
    source->Play();
    // Moved after Play, so the one-shot below has to carry the position at the time it is played.
    source->transform().SetPosition(Vec3(1, 2, 3));

    source->PlayOnce(click, 0.5f);
    source->PlayOnce(nullptr);  // a missing clip plays nothing
    auto shots = recorder().EventsOf(AudioEvent::OneShot);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, click);
    // The one-shot's own volume scales the source's: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(shots[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(shots[0].pitch, 1.0f);
    EXPECT_EQ(shots[0].position, Vec3(1, 2, 3));
    EXPECT_EQ(shots[0].source.get(), source);
    EXPECT_TRUE(recorder().EventsOf(AudioEvent::Stop).empty());  // the music goes on

    // A source added at run time that only plays ticks reports them as playing,
    // so "tick unless one is still sounding" never overlaps them.
    auto* typing = source->gameObject().Add<AudioSource>();
    // This source has no clip of its own, so isPlaying here can come only from the one-shot. The
    // 0.1 s tick is over after five frames.
    typing->PlayOnce(click);
    EXPECT_TRUE(typing->isPlaying());
    engine.Run(5, 0.02);
    EXPECT_FALSE(typing->isPlaying());
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioFixture, ClickOnThePausedGameFinishesInRealTime) {
    auto click = AudioClip::Make(0.2f, SynthKind::Click);
    // With the scale at 0 game time stands still, yet the 0.2 s click still ends after ten frames
    // of 0.02 s.
    Time::SetTimeScale(0);
    source->PlayOnce(click);
    engine.Run(9, 0.02);
    EXPECT_TRUE(source->isPlaying());
    engine.Step(0.02);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, WorldPauseHoldsSoundsExceptThoseThatIgnoreIt) {
    auto click = AudioClip::Make(0.2f);
    auto* menu = engine.New("Menu")->Add<AudioSource>();
    menu->playWhilePaused = true;
    source->PlayOnce(click);
    engine.Run(5, 0.02);  // half-way
    engine.Service<AudioWorld>().SetPaused(true);
    menu->PlayOnce(click);
    // The held sound keeps its remaining 0.1 s through these 50 frames, while the menu's 0.2 s
    // runs out. Once the pause ends, source needs five more frames.
    engine.Run(50, 0.02);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(menu->isPlaying());
    ASSERT_FALSE(recorder().lastUpdate().empty());
    EXPECT_TRUE(recorder().lastUpdate()[0].paused);
    engine.Service<AudioWorld>().SetPaused(false);
    engine.Run(4, 0.02);
    EXPECT_TRUE(source->isPlaying());
    engine.Step(0.02);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, ClipAtPointObjectGoesAwayAfterTheClip) {
    auto boom = AudioClip::Make(1.0f, SynthKind::Explosion);
    engine.New("Ears")->Add<AudioListener>();
    AudioSource::PlayAt(boom, Vec3(0, 0, 30), 0.8f);
    GameObject* holder = engine.FindByName("One shot audio");
    ASSERT_NE(holder, nullptr);
    // The holder is destroyed by the engine, after which the raw pointer dangles; the Ref turns
    // false instead.
    Ref<GameObject> ref(holder);
    auto plays = recorder().EventsOf(AudioEvent::Play, boom.get());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].position, Vec3(0, 0, 30));
    EXPECT_FLOAT_EQ(holder->Find<AudioSource>()->spatialBlend, 1.0f);
    // Heard from the origin, 30 units away, the volume falls to 1 / 30.
    EXPECT_NEAR(holder->Find<AudioSource>()->AttenuationAt(Vec3(0)), 1.0f / 30.0f, 1e-5f);

    Time::SetTimeScale(0);  // real time still runs out
    engine.Run(49, 0.02);
    EXPECT_TRUE(ref);
    engine.Step(0.02);
    EXPECT_FALSE(ref);
}

TEST(AudioClipContent, ClipLoadsFromItsFileAndOneWithoutLengthOrFileIsRefused) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "sortie_audio_content";
    fs::remove_all(root);
    fs::create_directories(root / "assets/sounds");
    std::ofstream(root / "assets/sounds/click.json")
        << R"({"type": "AudioClip", "file": "sounds/click.wav", "length": 0.12, "synth": "click"})";
    // Has neither a file nor a length, so nothing says how long it lasts. The click above gives
    // both.
    std::ofstream(root / "assets/sounds/silent.json") << R"({"type": "AudioClip", "synth": "shot"})";

    Engine engine(EngineConfig{.contentRoot = root.string()});
    auto click = engine.content().Load<AudioClip>("sounds/click");
    ASSERT_TRUE(click);
    EXPECT_FLOAT_EQ(click->length, 0.12f);
    EXPECT_EQ(click->file, "sounds/click.wav");
    EXPECT_EQ(click->synth, SynthKind::Click);
    std::string error;
    EXPECT_EQ(engine.content().LoadAsset("sounds/silent", error), nullptr);
    EXPECT_NE(error.find("/length: a clip without a file needs its length in seconds"), std::string::npos) << error;

    auto* speaker = engine.New("Speaker")->Add<AudioSource>();
    speaker->PlayOnce(click);
    // The event names the clip by the path it was loaded with, not by its sound file.
    EXPECT_EQ(engine.Service<AudioWorld>().recorder()->events().back().clipPath, "sounds/click");
    fs::remove_all(root);
}
