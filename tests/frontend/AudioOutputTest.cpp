// The mixer output, on SDL's dummy sound device: music on channels of its
// own, effects that give way among themselves, and clip files with their
// lengths.
#include <gtest/gtest.h>

#include <SDL.h>

#include "FrontendTestSupport.h"
#include "frontend/AudioOutput.h"
#include "frontend/Synth.h"
#include "platform/core/Log.h"

namespace sortie::frontend_test {
namespace {

using frontend::AudioOutput;

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        out = AudioOutput::Open(content.Path(), error);
        if (!out) GTEST_SKIP() << "no sound device even with the dummy driver: " << error;
    }

    AudioVoice Voice(AssetRef<AudioClip> clip, bool loop = false, bool oneShot = false) {
        AudioVoice v;
        v.id = ++ids;
        v.clip = std::move(clip);
        v.loop = loop;
        v.oneShot = oneShot;
        return v;
    }
    // Every voice started so far, as the game would list them in a frame.
    std::vector<AudioVoiceUpdate> Updates(const std::vector<AudioVoice>& voices) const {
        std::vector<AudioVoiceUpdate> u;
        for (const AudioVoice& v : voices) u.push_back({v.id, v.position, v.volume, v.pitch, false});
        return u;
    }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    TempDir content;
    std::unique_ptr<AudioOutput> out;
    uint64_t ids = 0;
};

TEST_F(AudioOutputTest, ClicksAndShotsNeverTakeTheMusicsChannel) {
    const AudioVoice music = Voice(AudioClip::Make(128, SynthKind::Music), true);
    out->Play(music);
    ASSERT_TRUE(out->IsMusicChannel(out->ChannelOf(music.id)));

    // Far more effects than there are channels: the oldest effects give way.
    std::vector<AudioVoice> all{music};
    const auto click = AudioClip::Make(5, SynthKind::Click);  // long enough to still sound at the end
    for (int i = 0; i < AudioOutput::kMostChannels + 10; ++i) {
        all.push_back(Voice(click, false, true));
        out->Play(all.back());
        const int channel = out->ChannelOf(all.back().id);
        EXPECT_GE(channel, 0) << "effect " << i << " found no channel";
        EXPECT_FALSE(out->IsMusicChannel(channel));
    }
    out->Update({}, Updates(all));
    EXPECT_TRUE(out->IsMusicChannel(out->ChannelOf(music.id)));
    EXPECT_EQ(out->ChannelOf(all[1].id), -1);  // the first click made room
    EXPECT_LE(out->SoundingCount(), AudioOutput::kMostChannels - AudioOutput::kMusicChannels + 1);
}

TEST_F(AudioOutputTest, VoicesEndWhenStoppedOrWhenTheGameNoLongerListsThem) {
    const auto clip = AudioClip::Make(5, SynthKind::Shot);
    const AudioVoice stopped = Voice(clip), dropped = Voice(clip), kept = Voice(clip);
    for (const AudioVoice& v : {stopped, dropped, kept}) out->Play(v);
    out->Stop(stopped.id);
    EXPECT_EQ(out->ChannelOf(stopped.id), -1);
    out->Update({}, Updates({kept}));
    EXPECT_EQ(out->ChannelOf(dropped.id), -1);
    EXPECT_GE(out->ChannelOf(kept.id), 0);
}

TEST_F(AudioOutputTest, AClipPlaysItsFileAndLearnsItsLengthOrFallsBackToAMadeUpSound) {
    const std::vector<uint8_t> wav = frontend::WavBytes(std::vector<int16_t>(frontend::kSynthRate / 2, 1000));
    WriteBytes(content / "sounds/beep.wav", std::string(wav.begin(), wav.end()));

    auto fromFile = AudioClip::Make(0);
    fromFile->file = "sounds/beep.wav";
    const AudioVoice a = Voice(fromFile);
    out->Play(a);
    EXPECT_GE(out->ChannelOf(a.id), 0);
    EXPECT_NEAR(fromFile->length, 0.5f, 0.01f);

    LogSink::Instance().Clear();
    auto missing = AudioClip::Make(0.3f, SynthKind::Shot);
    missing->file = "sounds/none.wav";
    const AudioVoice b = Voice(missing), c = Voice(missing);
    out->Play(b);
    out->Play(c);
    EXPECT_GE(out->ChannelOf(b.id), 0);  // never silent
    int reports = 0;
    for (const LogEntry& e : LogSink::Instance().Entries())
        reports += e.message.find("none.wav\" cannot be played") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);  // reported once
    EXPECT_EQ(out->PreparedSounds(), 2u);  // the file and one made-up shot
}

}  // namespace
}  // namespace sortie::frontend_test
