#pragma once
// Progress of a background operation such as a scene load, polled by routines.
#include <string>

namespace sortie {

struct AsyncOperation {
    float progress = 0;  // 0 ... 1
    bool isDone = false;
    std::string error;   // empty when it succeeded
};

}  // namespace sortie
