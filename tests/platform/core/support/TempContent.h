#pragma once
// A throwaway content folder for tests: write files, point an engine at it.
#include "support/TempDir.h"

namespace sortie::testing {

class TempContent : public TempDir {
public:
    TempContent() : TempDir("sortie-content") {}
    const std::string& root() const { return Path(); }
};

}  // namespace sortie::testing
