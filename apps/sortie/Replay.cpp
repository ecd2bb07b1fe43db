/*
 * Plays a recording again and compares the state it ends in with the recorded one, and also writes
 * a recording at the end of a played session. ReplayCommand reads the file first, then builds an
 * engine with the recorded seed on an empty in-memory profile. PlayReplay drives the frames,
 * calling hooks that repeat what the window did around them. The final state's hash decides the
 * exit status. FinishRecording serves the other direction: it closes the recorder and saves what
 * that kept.
 */
#include "Replay.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "frontend/WindowReplay.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

const char* kReplayUsage =
    "Usage:\n"
    "  sortie replay FILE [--content DIR]\n"
    "                    play a recording (sortie play --record FILE) headless: the course, the\n"
    "                    hash of the final state, and whether it is the recorded one\n"
    "                    (exit 0 the same, 1 different, 2 the file is refused)\n";

}  // namespace

// Finish must come before replay() is written, with the engine still in its final state, since the
// saved hash describes that state.
bool FinishRecording(ReplayRecorder& recorder, Engine& engine, const std::string& path) {
    recorder.Finish(engine);
    std::string error;
    if (!WriteReplay(path, recorder.replay(), error)) {
        std::fprintf(stderr, "sortie: %s\n", error.c_str());
        return false;
    }
    std::printf("recorded %zu frames to %s, state hash %s\n", recorder.replay().frames.size(), path.c_str(),
                HashText(recorder.replay().hash).c_str());
    return true;
}

int ReplayCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 2, argv + argc);
    std::string file, content;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::printf("%s", kReplayUsage);
            return 0;
        }
        // A --content with no value after it falls through to the "unknown option" message, as
        // does a second file name.
        if (args[i] == "--content" && i + 1 < args.size()) {
            content = args[++i];
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::fprintf(stderr, "sortie replay: unknown option \"%s\"\n%s", args[i].c_str(), kReplayUsage);
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "sortie replay: which file?\n%s", kReplayUsage);
        return 2;
    }
    MissionReplay replay;
    std::string error;
    if (!ReadReplay(file, replay, error)) {
        std::fprintf(stderr, "sortie replay: %s\n", error.c_str());
        return 2;
    }
    LogSink::Instance().SetEchoToStderr(false);
    // Recordings start from a new profile, and so does their replay.
    InstallPreferences(PreferenceStore::OpenInMemory());
    // Stays 2 unless the replay runs to its end, so a recording that cannot be played needs no
    // further handling.
    int code = 2;
    {
        // This inner block destroys the window and the engine before the preference store is taken
        // away below.
        EngineConfig config;
        config.seed = replay.seed;
        config.contentRoot = content;
        Engine engine(config);
        frontend::WindowReplay window(engine);
        ReplayWindowHooks hooks;
        hooks.opened = [&] {
            // The window asks for the level-loading ad before it opens on a mission.
            if (replay.mission() && UltimatePluginManager::Instance()) AdsOnMissionStatus::LevelLoadingAd();
            window.Opened();
        };
        hooks.beforeFrame = [&](const MissionReplay::Frame& f) { window.BeforeFrame(f.mouseCaptured); };
        const bool ran = PlayReplay(
            engine, replay, [](const std::string& line) { std::printf("%s\n", line.c_str()); }, error, hooks);
        if (!ran) {
            std::fprintf(stderr, "sortie replay: cannot play %s: %s\n", file.c_str(), error.c_str());
        } else {
            // Taken while the engine is alive and before anything else can step it.
            const uint64_t hash = GameStateHash(engine);
            std::printf("replayed %s: %zu frames, %.2f s of game time, scene \"%s\"\n", file.c_str(),
                        replay.frames.size(), engine.clock().time, engine.ActiveSceneName().c_str());
            std::printf("state hash %s", HashText(hash).c_str());
            if (replay.hasHash)
                std::printf(" (recorded %s: %s)", HashText(replay.hash).c_str(),
                            hash == replay.hash ? "the same" : "DIFFERENT");
            std::printf("\n");
            // A recording without a hash has nothing to differ from, so having run is enough for
            // 0.
            code = !replay.hasHash || hash == replay.hash ? 0 : 1;
        }
    }
    InstallPreferences(nullptr);
    return code;
}
