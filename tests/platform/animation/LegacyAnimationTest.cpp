/*
 * Checks LegacyAnimation, which plays named clips without a controller. Launcher builds a
 * component with one clip that plays once and one that loops; the tests call Play, Rewind and Stop
 * and step the engine in frames of 0.02 s to see when a clip ends.
 */
#include <gtest/gtest.h>

#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace sortie;

namespace {
LegacyAnimation* Launcher(Engine& engine) {
    auto* anim = engine.New("RGP")->Add<LegacyAnimation>();
    anim->AddClip("Reload", 1.2f);
    anim->AddClip("Idle", 0.5f, true);
    return anim;
}
}  // namespace

TEST(LegacyAnimation, ClipPlaysForItsLengthOverItsSpeedAndRewindRestartsIt) {
    Engine engine;
    LegacyAnimation* anim = Launcher(engine);
    AnimationClipState* reload = anim->GetClip("Reload");
    ASSERT_NE(reload, nullptr);
    // The launcher's rule: speed = half the length, so the clip always takes 2 s.
    reload->speed = reload->length / 2;
    anim->Rewind("Reload");
    ASSERT_TRUE(anim->Play("Reload"));
    // Speed is 1.2 / 2 = 0.6, and 1.2 / 0.6 = 2 s is 100 frames; after 99 the clip is still
    // running.
    engine.Run(99, 0.02);
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    EXPECT_TRUE(anim->isPlaying());
    engine.Step(0.02);
    EXPECT_FALSE(anim->IsPlaying("Reload"));
    EXPECT_FALSE(anim->isPlaying());

    // Half-way through, Rewind starts it over: another full 2 s from here.
    anim->Play("Reload");
    engine.Run(50, 0.02);
    // Rewind sets the time to 0 but leaves the clip playing, so no second Play is needed.
    anim->Rewind("Reload");
    EXPECT_EQ(anim->GetClip("Reload")->time, 0);
    engine.Run(99, 0.02);
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    engine.Step(0.02);
    EXPECT_FALSE(anim->IsPlaying("Reload"));
}

TEST(LegacyAnimation, PlayingOneClipStopsTheOthersAndLoopsRunUntilStopped) {
    Engine engine;
    LegacyAnimation* anim = Launcher(engine);
    anim->Play("Reload");
    engine.Run(10, 0.02);
    anim->Play("Idle");
    EXPECT_FALSE(anim->IsPlaying("Reload"));
    EXPECT_EQ(anim->GetClip("Reload")->time, 0);
    // 4 s is eight passes of the 0.5 s clip.
    engine.Run(200, 0.02);
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
}

TEST(LegacyAnimation, CountsGameTimeSoAPausedGameHoldsTheClip) {
    Engine engine;
    LegacyAnimation* anim = Launcher(engine);
    anim->Play("Reload");
    // The time scale is set through Time and not on this engine, so it is put back to 1 below. The
    // 500 held frames add nothing: the clip then still needs its full 1.2 s, or 60 frames.
    Time::SetTimeScale(0);
    engine.Run(500, 0.02);
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    Time::SetTimeScale(1);
    engine.Run(60, 0.02);
    EXPECT_FALSE(anim->IsPlaying("Reload"));
}

TEST(LegacyAnimation, UnknownClipIsRefusedWithOneWarning) {
    Engine engine;
    LogSink::Instance().Clear();
    LegacyAnimation* anim = Launcher(engine);
    EXPECT_FALSE(anim->Play("Fire"));
    EXPECT_FALSE(anim->Play("Fire"));
    EXPECT_EQ(anim->GetClip("Fire"), nullptr);
    EXPECT_EQ(LogSink::Instance().Count("LegacyAnimation on \"RGP\": no clip \"Fire\""), 1);
}
