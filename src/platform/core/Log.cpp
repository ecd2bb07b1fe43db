#include "platform/core/Log.h"

#include <cstdio>

namespace sortie {

LogSink& LogSink::Instance() {
    static LogSink sink;
    return sink;
}

void LogSink::Write(LogLevel level, std::string_view message) {
    if (echo_) {
        const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    if (entries_.size() >= capacity_) entries_.erase(entries_.begin(), entries_.begin() + entries_.size() / 2);
    entries_.push_back({level, std::string(message)});
}

bool LogSink::Contains(std::string_view message) const { return Count(message) > 0; }

int LogSink::Count(std::string_view message) const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.message == message) ++n;
    return n;
}

void Log(std::string_view message) { LogSink::Instance().Write(LogLevel::Info, message); }
void LogWarning(std::string_view message) { LogSink::Instance().Write(LogLevel::Warning, message); }
void LogError(std::string_view message) { LogSink::Instance().Write(LogLevel::Error, message); }

}  // namespace sortie
