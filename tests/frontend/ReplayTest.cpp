// A mission played in the window with scripted device input, recorded, and
// replayed headless: the replay ends in the state the window ended in, and a
// replay with one frame's input changed does not.
#include <gtest/gtest.h>
#include <SDL.h>

#include "FrontendTestSupport.h"
#include "frontend/WindowReplay.h"
#include "mission/MissionReplay.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;
using namespace sortie::frontend_test;

namespace {

// Drives one mission twice and compares game-state hashes. The window run pushes synthetic SDL
// events ahead of each frame while a recorder, called from the window's before-step hook, keeps
// what each step received; the headless run feeds those frames to a fresh engine. Both runs start
// from the recorded seed and their own in-memory preferences, so the frames are what the test
// varies. The script's frame numbers also serve as indices into the recorded frames.
constexpr uint64_t kSeed = 7;
constexpr int kFrames = 150;
constexpr int kPressWAt = 5;

void PushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
}

void PushMouseButton(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = 320;
    e.button.y = 180;
    SDL_PushEvent(&e);
}

// The position is always the middle of the 640 x 360 window plus dx, so it does not add up over
// calls; the turn is carried by xrel. Thirty calls with 6, as in the script, make 180 units of
// relative motion.
void PushMouseMotion(int dx) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 320 + dx;
    e.motion.y = 180;
    e.motion.xrel = dx;
    SDL_PushEvent(&e);
}

// What the player does: walk forward, turn with the held mouse, fire, stop.
void ScriptFor(int frame) {
    if (frame == kPressWAt) PushKey(SDL_SCANCODE_W, true);
    if (frame == 40) PushMouseButton(true);
    if (frame >= 40 && frame < 70) PushMouseMotion(6);
    if (frame == 70) PushMouseButton(false);
    if (frame == 100) PushKey(SDL_SCANCODE_W, false);
}

// On failure this returns an empty replay with the reason in `error`, so the caller has to look at
// `error` before the frames.
MissionReplay RecordInTheWindow(std::string& error) {
    InstallPreferences(PreferenceStore::OpenInMemory());
    MissionReplay header;
    header.campaign = "Mission 1";
    header.level = 1;
    header.seed = kSeed;
    header.width = 640;
    header.height = 360;
    // Declared outside the engine's block because the before-step hook holds it by reference and
    // its replay is read after the engine is gone.
    ReplayRecorder recorder(header);
    {
        EngineConfig config = ContentConfig();
        config.seed = kSeed;
        Engine engine(config);
        if (!StartMissionInWindowMode(engine, header.campaign, header.level, error)) return {};
        frontend::Frontend::Options o;
        o.width = header.width;
        o.height = header.height;
        o.vsync = false;
        o.audio = false;
        o.useDefaultControls = true;
        o.beforeStep = [&](double dt, bool captured) { recorder.BeforeStep(dt, captured); };
        recorder.Attach();
        auto window = frontend::Frontend::Open(engine, o, error);
        if (!window) return {};
        KeepLoadedLibrariesLoaded();
        for (int frame = 0; frame < kFrames; ++frame) {
            ScriptFor(frame);
            // A fixed step keeps wall-clock time out of the recording: 150 frames are 2.5 seconds
            // of play.
            if (!window->RunFrame(1.0 / 60)) {
                error = "the window closed";
                return {};
            }
        }
        // Finish reads the engine, so it comes before the block destroys it.
        recorder.Finish(engine);
        window.reset();
    }
    InstallPreferences(nullptr);
    return recorder.replay();
}

uint64_t ReplayHeadless(const MissionReplay& replay) {
    InstallPreferences(PreferenceStore::OpenInMemory());
    uint64_t hash = 0;
    {
        EngineConfig config = ContentConfig();
        config.seed = replay.seed;
        Engine engine(config);
        std::string error;
        frontend::WindowReplay window(engine);
        ReplayWindowHooks hooks;
        hooks.opened = [&] { window.Opened(); };
        // Passes on whether the mouse was captured in the recorded frame, since no real window is
        // there to tell.
        hooks.beforeFrame = [&](const MissionReplay::Frame& f) { window.BeforeFrame(f.mouseCaptured); };
        EXPECT_TRUE(PlayReplay(engine, replay, nullptr, error, hooks)) << error;
        hash = GameStateHash(engine);
    }
    InstallPreferences(nullptr);
    return hash;
}

}  // namespace

TEST(Replay, AMissionRecordedInTheWindowReplaysHeadlessToTheSameStateAndOneChangedFrameDoesNot) {
    if (!frontend::DisplayAvailable()) GTEST_SKIP() << "no display to open a window on (make test runs Xvfb)";
    std::string error;
    const MissionReplay recorded = RecordInTheWindow(error);
    ASSERT_TRUE(error.empty()) << error;
    // One recorded frame per RunFrame; this also guards the indexing by kPressWAt below.
    ASSERT_EQ(recorded.frames.size(), static_cast<size_t>(kFrames));
    ASSERT_TRUE(recorded.hasHash);
    ASSERT_FALSE(recorded.frames[kPressWAt].input.empty()) << "the window fed no input for the scripted key";

    // Through the file, as `sortie replay` reads it.
    TempDir dir;
    const std::string path = dir / "mission.replay";
    ASSERT_TRUE(WriteReplay(path, recorded, error)) << error;
    MissionReplay read;
    ASSERT_TRUE(ReadReplay(path, read, error)) << error;
    EXPECT_EQ(ReplayHeadless(read), recorded.hash);
    EXPECT_EQ(ReplayHeadless(read), recorded.hash) << "the same file gives the same hash every time";

    // The walk forward starts one frame later: the game ends elsewhere.
    MissionReplay changed = read;
    // Swapping frames 5 and 6 moves the key press from 5 to 6 and leaves the frame count
    // unchanged.
    std::swap(changed.frames[kPressWAt].input, changed.frames[kPressWAt + 1].input);
    EXPECT_NE(ReplayHeadless(changed), recorded.hash);
}
