// Replay files: what is written comes back exactly, a file of another
// version or a damaged one is refused with its line and the reason, and an
// automatic run replays to the state it was recorded in.
#include <gtest/gtest.h>

#include <fstream>

#include "MissionTestSupport.h"
#include "mission/MissionReplay.h"
#include "support/TempDir.h"

using namespace sortie;
using namespace sortie::mission_test;
using sortie::testing::TempDir;

namespace {

// Builds the recording that the tests below write out. Its values are tied to the damage cases,
// which search the written text for pieces such as "seed 42", "touch-moved 3" and "frame 0x1p-1".
// Change a value here and the matching case no longer finds its text, so both must change
// together.
MissionReplay ARecording() {
    MissionReplay r;
    r.campaign = "Mission 2";
    r.level = 3;
    r.seed = 42;
    r.width = 800;
    r.height = 600;
    InputFeed key;
    key.kind = InputFeed::Kind::Key;
    // A name with a space in it, which must come back whole and not end at the first word.
    key.name = "left shift";
    key.down = true;
    InputFeed touch;
    touch.kind = InputFeed::Kind::TouchMoved;
    touch.id = 3;
    // Neither 0.1 nor 719.9 has an exact binary form, so a file that rounded them could give back
    // a different float.
    touch.value = Vec2(0.1f, 719.9f);
    InputFeed pad;
    pad.kind = InputFeed::Kind::PadAxis;
    pad.name = "left x";
    pad.axis = -0.3f;
    r.frames.push_back({1.0 / 60, false, {key, touch}});
    r.frames.push_back({0.0171234567, true, {pad}});
    // A frame without input. Its time of 0.5 is two to the power of minus one, written as 0x1p-1,
    // the text several damage cases look for.
    r.frames.push_back({0.5, false, {}});
    r.hasHash = true;
    // The leading zero matters: the DamagedHash case looks for all sixteen digits, zero included.
    r.hash = 0x0123456789abcdefull;
    return r;
}

// Writes r.replay into dir and returns its text. The file stays there, which the round-trip test
// relies on when it ignores the returned text and reads the file itself.
std::string Written(const MissionReplay& r, const TempDir& dir) {
    std::string error;
    const std::string path = dir / "r.replay";
    EXPECT_TRUE(WriteReplay(path, r, error)) << error;
    std::ifstream in(path);
    // Stream buffer iterators skip no whitespace, so the line breaks that patterns such as "end\n"
    // need are kept.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(ReplayFile, WhatIsWrittenIsReadBackExactly) {
    TempDir dir;
    const MissionReplay r = ARecording();
    Written(r, dir);
    MissionReplay back;
    std::string error;
    ASSERT_TRUE(ReadReplay(dir / "r.replay", back, error)) << error;
    EXPECT_EQ(back.campaign, r.campaign);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.hash, r.hash);
    ASSERT_EQ(back.frames.size(), 3u);
    // Compared with EXPECT_EQ and no tolerance, as are the floats below, because a replay needs
    // the very same numbers and not close ones.
    EXPECT_EQ(back.frames[1].dt, r.frames[1].dt) << "frame times come back to the last bit";
    EXPECT_TRUE(back.frames[1].mouseCaptured);
    ASSERT_EQ(back.frames[0].input.size(), 2u);
    EXPECT_EQ(back.frames[0].input[0].name, "left shift");
    EXPECT_TRUE(back.frames[0].input[0].down);
    EXPECT_EQ(back.frames[0].input[1].id, 3);
    EXPECT_EQ(back.frames[0].input[1].value.y, 719.9f);
    EXPECT_EQ(back.frames[1].input[0].axis, -0.3f);
}

// One way to spoil a good file. The damage member is a plain function pointer, so only lambdas
// without captures fit it.
struct DamagedFile {
    const char* name;
    // Turns a good file into the damaged one.
    std::string (*damage)(std::string text);
    const char* says;  // part of the error
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

// Replaces the first occurrence only. When the pattern is absent the text comes back unchanged, so
// a stale pattern shows up as a replay that is read without complaint, which fails the refusal
// test.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ReplayRefusal : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(ReplayRefusal, IsRefusedWithTheLineAndTheReason) {
    TempDir dir;
    const std::string text = GetParam().damage(Written(ARecording(), dir));
    {
        // The enclosing block closes the stream, and so flushes it, before ReadReplay opens the
        // file. Binary mode keeps the line breaks as the damage function left them.
        std::ofstream out(dir / "bad.replay", std::ios::binary);
        out << text;
    }
    MissionReplay r;
    std::string error;
    EXPECT_FALSE(ReadReplay(dir / "bad.replay", r, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_NE(error.find(": line "), std::string::npos) << error;
}

// Most cases make one change to the good file. FrameMissing drops the third frame but leaves the
// count at 3. InputBeyondAFloat puts in two to the power of 200, while a float ends just below two
// to the power of 128. FrameOfAnHourAndMore asks for 0x1p+12, that is 4096 seconds against the
// 3600 of an hour. The closing lambda names each test after its case, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayRefusal,
    ::testing::Values(
        DamagedFile{"AnotherVersion", [](std::string t) { return Replace(t, "sortie replay 1", "sortie replay 2"); },
                    "this build plays version 1 only"},
        DamagedFile{"NotAReplay", [](std::string) { return std::string("{\"objects\": []}\n"); }, "not a replay file"},
        DamagedFile{"Empty", [](std::string) { return std::string(); }, "empty file"},
        DamagedFile{"CutOff", [](std::string t) { return t.substr(0, t.size() / 2); }, ""},
        DamagedFile{"NoEndLine", [](std::string t) { return Replace(t, "end\n", ""); }, "ends before its end line"},
        DamagedFile{"FrameMissing", [](std::string t) { return Replace(t, "frame 0x1p-1\n", ""); },
                    "holds 2 frames, its count says 3"},
        DamagedFile{"DamagedFrameTime", [](std::string t) { return Replace(t, "frame 0x1p-1", "frame half"); },
                    "damaged frame time"},
        DamagedFile{"DamagedInput", [](std::string t) { return Replace(t, "touch-moved 3", "touch-moved x"); },
                    "damaged input"},
        DamagedFile{"UnknownInput", [](std::string t) { return Replace(t, "key 1 left shift", "keyboard 1"); },
                    "damaged input"},
        DamagedFile{"InputBeyondAFloat",
                    [](std::string t) { return Replace(t, "touch-moved 3 ", "touch-moved 3 0x1p+200 "); },
                    "damaged input"},
        DamagedFile{"FrameOfAnHourAndMore", [](std::string t) { return Replace(t, "frame 0x1p-1", "frame 0x1p+12"); },
                    "damaged frame time"},
        DamagedFile{"DamagedSeed", [](std::string t) { return Replace(t, "seed 42", "seed -4"); }, "damaged option"},
        DamagedFile{"DamagedHash", [](std::string t) { return Replace(t, "hash 0123456789abcdef", "hash 12"); },
                    "damaged hash"},
        DamagedFile{"TextAfterTheEnd", [](std::string t) { return t + "frame 0x1p-1\n"; }, "after the end line"}),
    [](const ::testing::TestParamInfo<DamagedFile>& i) { return std::string(i.param.name); });

TEST(ReplayFile, AMissingFileIsRefusedByName) {
    MissionReplay r;
    std::string error;
    EXPECT_FALSE(ReadReplay("/nonexistent/folder/r.replay", r, error));
    EXPECT_NE(error.find("/nonexistent/folder/r.replay"), std::string::npos) << error;
}

// An automatic run keeps no input: the automatic player is a function of
// the state, so the same seed and frame times give the same game.
TEST(Replay, AnAutomaticRunReplaysToTheSameStateAndAnotherSeedDoesNot) {
    MissionReplay r;
    r.campaign = "Mission 1";
    r.level = 2;
    r.automatic = true;
    r.maxSeconds = 20;
    // Plays the same replay in a new engine with new in-memory preferences, so nothing saved by
    // one run can reach the next. The seed goes in through the engine's configuration; r stays the
    // same for all three runs.
    auto play = [&](uint64_t seed) {
        InstallPreferences(PreferenceStore::OpenInMemory());
        uint64_t hash = 0;
        {
            EngineConfig config = RealContent();
            config.seed = seed;
            Engine engine(config);
            std::string error;
            EXPECT_TRUE(PlayReplay(engine, r, nullptr, error)) << error;
            // Taken while the engine still exists. The block then destroys the engine before the
            // preferences are taken away below.
            hash = GameStateHash(engine);
        }
        InstallPreferences(nullptr);
        return hash;
    };
    const uint64_t first = play(5);
    EXPECT_EQ(play(5), first);
    EXPECT_NE(play(6), first) << "another seed plays another game";
}
