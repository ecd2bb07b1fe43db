// Feeds arbitrary bytes to the controls file reader as the file on disk: it
// must give settings the game can play with (defaults where the file is
// unusable) and problems of one line each, never crash or throw.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/ControlSettings.h"

using namespace sortie::frontend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        char name[] = "/tmp/sortie-fuzz-controls-XXXXXX";
        const char* dir = mkdtemp(name);
        return std::string(dir ? dir : "/tmp") + "/controls.json";
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    ControlsLoad load = LoadControls(file);
    if (!std::isfinite(load.settings.mouseSensitivity) || load.settings.mouseSensitivity <= 0) __builtin_trap();
    for (const std::string& problem : load.problems)
        if (problem.find('\n') != std::string::npos) __builtin_trap();  // one line each
    return 0;
}
