#pragma once
// Shared helpers for the preference store tests: scratch directories, raw
// file access and reading the log.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace sortie::prefs_test {

using sortie::testing::ReadBytes;
using sortie::testing::TempDir;
using sortie::testing::WriteBytes;

// Permission bits of a file or directory, or -1 if it does not exist.
inline int ModeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// File names in `dir` that start with `prefix`, sorted.
inline std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> LoggedErrors() {
    std::vector<std::string> errors;
    for (const auto& entry : LogSink::Instance().Entries())
        if (entry.level == LogLevel::Error) errors.push_back(entry.message);
    return errors;
}

}  // namespace sortie::prefs_test
