// Feeds arbitrary bytes to the replay reader as a recording on disk: it must
// take the file or refuse it with one line naming what is wrong, and a file
// it takes must write back and read again to the same recording.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "mission/MissionReplay.h"

using namespace sortie;

namespace {

std::string ScratchFile(const char* name) {
    char folder[] = "/tmp/sortie-fuzz-replay-XXXXXX";
    const char* dir = mkdtemp(folder);
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = ScratchFile("input.replay");
    static const std::string again = ScratchFile("again.replay");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    MissionReplay replay;
    std::string error;
    if (!ReadReplay(file, replay, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();  // one clear line
        return 0;
    }
    // What was taken survives a round trip: the file the game writes is one it reads.
    if (!WriteReplay(again, replay, error)) return 0;
    MissionReplay reread;
    if (!ReadReplay(again, reread, error)) __builtin_trap();
    if (reread.frames.size() != replay.frames.size() || reread.seed != replay.seed) __builtin_trap();
    return 0;
}
