#pragma once
// `sortie replay FILE`: plays a recording made with `sortie play --record
// FILE` headless, prints the course and the hash of the final state, and
// says whether it is the hash the recording ended with.
#include <memory>
#include <string>

#include "mission/MissionReplay.h"

// argv[1] is "replay". Returns the program's exit status: 0 when the replay
// ran and ended in the recorded state (or the recording kept none), 1 when
// it ended elsewhere, 2 when the file is refused or the game cannot start.
int ReplayCommand(int argc, char** argv);

// Writes what `recorder` kept, with the session's final state; false, after
// a message, when the file cannot be written.
bool FinishRecording(sortie::ReplayRecorder& recorder, sortie::Engine& engine, const std::string& path);
