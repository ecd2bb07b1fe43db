#pragma once
// The local record of analytics events: one JSON line per event
//   {"time":"2026-12-24T19:30:00.120Z","service":"engine","event":"level_complete","parameters":{"level_index":"3"}}
// appended to a file under the user's state folder
// ($XDG_STATE_HOME/sortie/analytics.jsonl, else ~/.local/state/sortie/).
// Nothing is sent anywhere.
//
// A crash never leaves a torn line: each line goes to the file in one
// append, a line cut short by a power cut is dropped when the log is next
// opened, and the file is kept under its size bound by rewriting the newest
// half into a new file that replaces the old one in one rename.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sortie::analytics {

struct AnalyticsEvent {
    std::string time;     // UTC, ISO 8601 with milliseconds
    std::string service;  // "engine" or "eventlog"
    std::string event;
    std::map<std::string, std::string> parameters;
};

std::string EventToJsonLine(const AnalyticsEvent& e);  // without the line end
// False for a line that is not one whole event.
bool EventFromJsonLine(const std::string& line, AnalyticsEvent& out);

class AnalyticsEventLog {
public:
    static constexpr uint64_t kDefaultMaxBytes = 1 << 20;

    // Memory only: nothing is written (tests, throw-away profiles).
    AnalyticsEventLog();
    // Appends to `path` (its folder is made); a file that cannot be opened
    // leaves the log in memory only, with `error()` saying why.
    explicit AnalyticsEventLog(std::string path, uint64_t maxBytes = kDefaultMaxBytes);
    ~AnalyticsEventLog();
    AnalyticsEventLog(const AnalyticsEventLog&) = delete;
    AnalyticsEventLog& operator=(const AnalyticsEventLog&) = delete;

    void Append(AnalyticsEvent event);
    // The latest events of this run (at most 256).
    const std::deque<AnalyticsEvent>& Recent() const { return recent_; }
    uint64_t appended() const { return appended_; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    bool writing() const { return fd_ >= 0; }

private:
    void OpenFile();
    void RepairTornTail();
    void CompactIfOver(uint64_t adding);

    std::string path_;
    uint64_t maxBytes_ = kDefaultMaxBytes;
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t appended_ = 0;
    std::string error_;
    std::deque<AnalyticsEvent> recent_;
};

// $XDG_STATE_HOME/sortie/analytics.jsonl, or ~/.local/state/sortie/analytics.jsonl;
// empty when neither variable is usable.
std::string DefaultAnalyticsLogPath();

// The log the analytics services write to; a memory-only one until a
// program installs a file.
void InstallAnalyticsLog(std::unique_ptr<AnalyticsEventLog> log);
AnalyticsEventLog& InstalledAnalyticsLog();

// Reads a log file for `sortie analytics`: the whole events in order and
// how many lines were not whole events.
struct AnalyticsLogContents {
    std::vector<AnalyticsEvent> events;
    int badLines = 0;
    std::string error;  // the file cannot be read
};
AnalyticsLogContents ReadAnalyticsLog(const std::string& path);

}  // namespace sortie::analytics
