// Sounds made up for clips without a file: audible, the right length, and
// music that loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/Synth.h"

namespace sortie::frontend_test {
namespace {

using frontend::kSynthRate;
using frontend::MusicLoop;
using frontend::Synthesize;

int Peak(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST(Synth, EveryEffectIsAudibleUnclippedAndAsLongAsTheClip) {
    struct Case {
        SynthKind kind;
        float seconds;
    };
    const Case cases[] = {{SynthKind::Click, 0.1f}, {SynthKind::Typing, 0.06f}, {SynthKind::Shot, 0.4f},
                          {SynthKind::Explosion, 1.8f}, {SynthKind::None, 0.1f}};
    for (const Case& c : cases) {
        const std::vector<int16_t> s = Synthesize(c.kind, c.seconds);
        const char* name = EnumName(c.kind);
        EXPECT_EQ(s.size(), static_cast<size_t>(c.seconds * kSynthRate)) << name;
        EXPECT_GT(Peak(s), 32767 / 8) << name;      // heard
        EXPECT_LT(Peak(s), 32767 * 95 / 100) << name;  // not clipped
        // It ends in silence, so cutting it at its length makes no click.
        EXPECT_LT(std::abs(static_cast<int>(s.back())), 200) << name;
    }
}

TEST(Synth, TheTwoMusicLoopsDifferAndRepeatWithoutASeam) {
    const std::vector<int16_t> calm = Synthesize(SynthKind::Music, 0, MusicLoop::Calm);
    const std::vector<int16_t> driving = Synthesize(SynthKind::Music, 0, MusicLoop::Driving);
    ASSERT_GT(calm.size(), static_cast<size_t>(8 * kSynthRate));
    ASSERT_GT(driving.size(), static_cast<size_t>(8 * kSynthRate));
    EXPECT_NE(calm.size(), driving.size());
    for (const auto* loop : {&calm, &driving}) {
        EXPECT_GT(Peak(*loop), 32767 / 4);
        EXPECT_LT(Peak(*loop), 32767 * 95 / 100);
        // Going from the last sample back to the first is no bigger a step
        // than the music takes anyway.
        int largestStep = 0;
        for (size_t i = 1; i < loop->size(); ++i)
            largestStep = std::max(largestStep, std::abs((*loop)[i] - (*loop)[i - 1]));
        EXPECT_LE(std::abs(loop->front() - loop->back()), largestStep);
    }
}

TEST(Synth, TheSameClipSoundsTheSameEveryTime) {
    EXPECT_EQ(Synthesize(SynthKind::Shot, 0.4f), Synthesize(SynthKind::Shot, 0.4f));
}

}  // namespace
}  // namespace sortie::frontend_test
