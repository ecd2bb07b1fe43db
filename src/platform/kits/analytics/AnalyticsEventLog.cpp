#include "platform/kits/analytics/AnalyticsEventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFile.h"

namespace sortie::analytics {

namespace {

using Json = nlohmann::json;
constexpr size_t kRecent = 256;

std::unique_ptr<AnalyticsEventLog>& Installed() {
    static std::unique_ptr<AnalyticsEventLog> log = std::make_unique<AnalyticsEventLog>();
    return log;
}

// Writes all of `data`; a short write goes on from where it stopped, so the
// line stays whole as long as the process lives.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string NowUtc() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

}  // namespace

std::string EventToJsonLine(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;  // time, service, event, parameters: in the order people read them
    j["time"] = e.time;
    j["service"] = e.service;
    j["event"] = e.event;
    j["parameters"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : e.parameters) j["parameters"][k] = v;
    // Invalid UTF-8 in a name is replaced rather than refused: an event is never lost for it.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool EventFromJsonLine(const std::string& line, AnalyticsEvent& out) {
    Json j = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto str = [&](const char* key, std::string& to) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        to = it->get<std::string>();
        return true;
    };
    AnalyticsEvent e;
    if (!str("time", e.time) || !str("service", e.service) || !str("event", e.event)) return false;
    auto p = j.find("parameters");
    if (p == j.end() || !p->is_object()) return false;
    for (const auto& [k, v] : p->items()) {
        if (!v.is_string()) return false;
        e.parameters[k] = v.get<std::string>();
    }
    out = std::move(e);
    return true;
}

AnalyticsEventLog::AnalyticsEventLog() = default;

AnalyticsEventLog::AnalyticsEventLog(std::string path, uint64_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes < 4096 ? 4096 : maxBytes) {
    OpenFile();
}

AnalyticsEventLog::~AnalyticsEventLog() {
    if (fd_ >= 0) ::close(fd_);
}

void AnalyticsEventLog::OpenFile() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        error_ = "analytics: cannot open " + path_ + ": " + std::strerror(errno) + "; events are kept in memory only";
        return;
    }
    RepairTornTail();
    struct stat st{};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// A line cut short (power cut, full disk) would glue itself to the next
// event: cut the file back to its last whole line.
void AnalyticsEventLog::RepairTornTail() {
    const int rfd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (rfd < 0) return;
    struct stat st{};
    if (::fstat(rfd, &st) != 0 || st.st_size == 0) {
        ::close(rfd);
        return;
    }
    off_t end = st.st_size;
    char c = 0;
    if (::pread(rfd, &c, 1, end - 1) == 1 && c == '\n') {
        ::close(rfd);
        return;
    }
    // Walk back to the last line end.
    char buffer[4096];
    off_t keep = 0;
    while (end > 0 && keep == 0) {
        const off_t from = end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const ssize_t n = ::pread(rfd, buffer, static_cast<size_t>(end - from), from);
        if (n <= 0) break;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buffer[i] == '\n') {
                keep = from + i + 1;
                break;
            }
        end = from;
    }
    ::close(rfd);
    if (::ftruncate(fd_, keep) != 0) error_ = "analytics: cannot cut the torn last line of " + path_;
}

// Over the bound: the newest lines that fill half of it go into a new file,
// which then replaces the log in one rename. A crash before the rename
// leaves the old log whole; after it, the new one.
void AnalyticsEventLog::CompactIfOver(uint64_t adding) {
    if (size_ + adding <= maxBytes_) return;
    std::ifstream in(path_, std::ios::binary);
    std::deque<std::string> lines;
    uint64_t bytes = 0;
    for (std::string line; std::getline(in, line);) {
        bytes += line.size() + 1;
        lines.push_back(std::move(line));
        while (!lines.empty() && bytes > maxBytes_ / 2) {
            bytes -= lines.front().size() + 1;
            lines.pop_front();
        }
    }
    in.close();
    const std::string temp = path_ + ".new";
    const int tfd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (tfd < 0) return;  // keeps appending to the old file; the bound is tried again next time
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const bool ok = WriteAll(tfd, text.data(), text.size()) && ::fsync(tfd) == 0;
    ::close(tfd);
    if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
        ::unlink(temp.c_str());
        return;
    }
    ::close(fd_);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    size_ = text.size();
}

void AnalyticsEventLog::Append(AnalyticsEvent event) {
    if (event.time.empty()) event.time = NowUtc();
    ++appended_;
    if (fd_ >= 0) {
        const std::string line = EventToJsonLine(event) + "\n";
        CompactIfOver(line.size());
        if (fd_ >= 0 && WriteAll(fd_, line.data(), line.size())) size_ += line.size();
    }
    if (recent_.size() >= kRecent) recent_.pop_front();
    recent_.push_back(std::move(event));
}

std::string DefaultAnalyticsLogPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/sortie/analytics.jsonl";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/state/sortie/analytics.jsonl";
    return {};
}

void InstallAnalyticsLog(std::unique_ptr<AnalyticsEventLog> log) {
    Installed() = log ? std::move(log) : std::make_unique<AnalyticsEventLog>();
}

AnalyticsEventLog& InstalledAnalyticsLog() { return *Installed(); }

// A log is kept under 1 MiB; a file many times that size is not one of ours.
constexpr size_t kMaxLogFile = 64u << 20;
constexpr size_t kMaxLine = 64u << 10;

AnalyticsLogContents ReadAnalyticsLog(const std::string& path) {
    AnalyticsLogContents out;
    std::string text, error;
    if (!CheckPathName(path, error) || !ReadSmallFile(path, kMaxLogFile, text, error)) {
        out.error = Printable(path) + ": " +
                    (error == "file not found" ? "no analytics log (nothing has been recorded yet)" : error);
        return out;
    }
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        const bool whole = end != std::string::npos;  // a torn last line is not an event either
        const std::string line = text.substr(from, (whole ? end : text.size()) - from);
        from = whole ? end + 1 : text.size();
        if (line.empty()) continue;
        AnalyticsEvent e;
        if (!whole || line.size() > kMaxLine || !EventFromJsonLine(line, e)) {
            ++out.badLines;
            continue;
        }
        out.events.push_back(std::move(e));
    }
    return out;
}

}  // namespace sortie::analytics
