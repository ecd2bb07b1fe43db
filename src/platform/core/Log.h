#pragma once
// Game log: single-line messages at three levels, written to stderr and kept
// in an in-memory sink so tests can assert on the exact diagnostics.
#include <string>
#include <string_view>
#include <vector>

namespace sortie {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class LogSink {
public:
    static LogSink& Instance();

    void Write(LogLevel level, std::string_view message);
    const std::vector<LogEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    bool Contains(std::string_view message) const;
    int Count(std::string_view message) const;
    void SetEchoToStderr(bool on) { echo_ = on; }
    bool EchoToStderr() const { return echo_; }
    // Tests and long headless runs may cap how much is kept.
    void SetCapacity(size_t max) { capacity_ = max; }

private:
    void Echo(LogLevel level, const std::string& message);
    std::vector<LogEntry> entries_;
    std::string lastEchoed_;
    int repeats_ = 0;
    bool echo_ = true;
    size_t capacity_ = 100000;
};

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

}  // namespace sortie
