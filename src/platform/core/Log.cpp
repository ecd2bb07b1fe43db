#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace sortie {

LogSink& LogSink::Instance() {
    static LogSink sink;
    return sink;
}

namespace {

// A log line is one line: control characters in names taken from files and
// arguments are shown escaped (\n, \x1b), so they cannot break lines or
// drive the terminal.
std::string OneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (unsigned char c : message) {
        if (c >= 0x20 && c != 0x7f) {
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void LogSink::Write(LogLevel level, std::string_view raw) {
    const std::string message = OneLine(raw);
    if (echo_) Echo(level, message);
    if (entries_.size() >= capacity_) entries_.erase(entries_.begin(), entries_.begin() + entries_.size() / 2);
    entries_.push_back({level, message});
}

// The same line over and over (a fault hit every frame) is shown a few
// times, then counted, so the one message that matters does not scroll away.
void LogSink::Echo(LogLevel level, const std::string& message) {
    constexpr int kShownRepeats = 3;
    if (message == lastEchoed_) {
        if (++repeats_ > kShownRepeats) return;
    } else {
        if (repeats_ > kShownRepeats)
            std::fprintf(stderr, "(the line above came %d more times)\n", repeats_ - kShownRepeats);
        lastEchoed_ = message;
        repeats_ = 1;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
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
