#pragma once
// Recordings of play and their replay. A recording keeps what the game is a
// function of: the options it started with, the seed, each frame's real time
// step and everything fed to the input that frame (keys, pointer, touches,
// pad, in the engine's input terms). Replayed headless on the same build it
// gives the same game, and the same state hash at the end: every object's
// placement, every hit point count and the profile's values.
//
// The file is text, one thing per line, numbers that must come back exactly
// as hexadecimal floats; its first line names the format and its version, and
// its last line closes it, so a file of another version, a cut-off file or a
// damaged line is refused with the line and the reason.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mission/MissionAutoPlay.h"
#include "platform/input/InputSource.h"

namespace sortie {

class Engine;

struct MissionReplay {
    static constexpr int kVersion = 1;

    // How the game was started.
    std::string campaign;  // with `level` >= 0: that mission; otherwise `scene`
    int level = -1;
    std::string scene = "Start";
    uint64_t seed = 1;
    // An automatic run: the automatic player played, with these settings, and
    // there is no input to keep (it is a function of the state).
    bool automatic = false;
    double frameSeconds = 1.0 / 60;
    double maxSeconds = 300;
    int width = 1280, height = 720;  // the screen the input's positions are on

    struct Frame {
        double dt = 0;
        bool mouseCaptured = false;  // the window held the mouse for looking
        std::vector<InputFeed> input;
    };
    std::vector<Frame> frames;
    bool hasHash = false;  // the state hash at the end of the recording
    uint64_t hash = 0;

    bool mission() const { return level >= 0; }
};

// Keeps each frame's step and input while attached; detaches when destroyed.
class ReplayRecorder {
public:
    explicit ReplayRecorder(MissionReplay header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // From now on, what is fed to the session's input source is kept.
    void Attach();
    // The frame about to run, with the real time it took.
    void BeforeStep(double dt, bool mouseCaptured = false);
    // Ends the recording with the session's state hash.
    void Finish(Engine& engine);
    const MissionReplay& replay() const { return replay_; }

private:
    MissionReplay replay_;
    std::vector<InputFeed> pending_;
    bool attached_ = false;
};

bool WriteReplay(const std::string& path, const MissionReplay& replay, std::string& error);
// False, with `error` naming the line and what is wrong with it, for a file
// that cannot be read, is of another version, is cut off or damaged.
bool ReadReplay(const std::string& path, MissionReplay& replay, std::string& error);

// Selects the level as the selection screen would and loads its scene: how
// a mission starts in the window, and how its replay starts.
bool StartMissionInWindowMode(Engine& engine, const std::string& campaign, int level, std::string& error);

// What the window did to the session besides feeding input, done again by
// whoever replays (the game does not know the window).
struct ReplayWindowHooks {
    std::function<void()> opened;                         // the window opened on the started game
    std::function<void(const MissionReplay::Frame&)> beforeFrame;  // its input fed
};

// Plays a recording in `engine` (made with the recording's seed), starting
// the game as the recording did and stepping every frame with its input.
// The course of an automatic run is reported as it was played.
bool PlayReplay(Engine& engine, const MissionReplay& replay, const MissionCourseReport& report, std::string& error,
                const ReplayWindowHooks& window = {});

// The state of the session: every object's name, activity and world
// placement, every hit point count, and the profile's cash, experience and
// unlock index of each campaign, in the objects' creation order.
uint64_t GameStateHash(Engine& engine);
std::string HashText(uint64_t hash);

}  // namespace sortie
