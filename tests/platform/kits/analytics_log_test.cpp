// The analytics event log: whole JSON lines, a bounded file, a torn last
// line cut away, and a writer killed in the middle of its writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kits/analytics/AnalyticsEventLog.h"
#include "platform/kits/analytics/AnalyticsServices.h"
#include "support/TempDir.h"

namespace sortie::analytics {
namespace {

// The service is the same for each event and the time is left unset, so these tests tell events
// apart by name alone.
AnalyticsEvent Event(const std::string& name, std::map<std::string, std::string> params = {}) {
    AnalyticsEvent e;
    e.service = "eventlog";
    e.event = name;
    e.parameters = std::move(params);
    return e;
}

// Counts raw lines without parsing them. getline also returns a last line that has no newline, so
// a torn tail still counts here.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(AnalyticsEventLog, EachEventIsOneJsonLineWithTimeServiceEventAndParameters) {
    testing::TempDir dir;
    const std::string path = dir / "state/sortie/analytics.jsonl";
    {
        InstallAnalyticsLog(std::make_unique<AnalyticsEventLog>(path));
        EngineAnalytics::LevelComplete(3);
        EngineAnalytics::CustomEvent("Mission 1", {{"4", "Completed"}});
        EventLogAnalytics::LogEvent("LevelProgression", "Mission 1_Completed", "3");
        EventLogAnalytics::LogEvent("Mission 1 lvl \"Start\" 3");
        // Takes the log out before the file is read back, so that later analytics calls cannot
        // write into this test's temporary folder.
        InstallAnalyticsLog(nullptr);
    }
    AnalyticsLogContents read = ReadAnalyticsLog(path);
    // Four calls give four events. This has to be an ASSERT because the checks below index up to
    // events[3].
    ASSERT_EQ(read.events.size(), 4u);
    EXPECT_EQ(read.badLines, 0);
    EXPECT_EQ(read.events[0].service, "engine");
    EXPECT_EQ(read.events[0].event, "level_complete");
    EXPECT_EQ(read.events[0].parameters.at("level_index"), "3");
    EXPECT_EQ(read.events[1].parameters.at("4"), "Completed");
    // In the three-argument form the second argument becomes the parameter's key and the third its
    // value.
    EXPECT_EQ(read.events[2].parameters.at("Mission 1_Completed"), "3");
    EXPECT_EQ(read.events[3].event, "Mission 1 lvl \"Start\" 3") << "quotes are escaped, not cut";
    // The clock differs on each run, so only the length is compared: 24 characters, with
    // milliseconds and a closing Z.
    EXPECT_EQ(read.events[0].time.size(), std::string("2026-12-24T19:30:00.120Z").size());
}

TEST(AnalyticsEventLog, TheFileStaysUnderItsBoundAndKeepsTheNewestEvents) {
    testing::TempDir dir;
    const std::string path = dir / "analytics.jsonl";
    const uint64_t bound = 8192;
    {
        AnalyticsEventLog log(path, bound);
        // The event names alone come to 18,890 bytes over 2000 events, more than twice the bound,
        // so older lines have to be dropped along the way.
        for (int i = 0; i < 2000; ++i) log.Append(Event("event " + std::to_string(i)));
        EXPECT_EQ(log.appended(), 2000u);
    }
    EXPECT_LE(std::filesystem::file_size(path), bound);
    AnalyticsLogContents read = ReadAnalyticsLog(path);
    EXPECT_EQ(read.badLines, 0);
    ASSERT_FALSE(read.events.empty());
    EXPECT_EQ(read.events.back().event, "event 1999");
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(AnalyticsEventLog, ATornLastLineIsCutWhenTheLogOpens) {
    testing::TempDir dir;
    const std::string path = dir / "analytics.jsonl";
    {
        AnalyticsEventLog log(path);
        log.Append(Event("whole"));
    }
    // The text stops inside a key and has no newline, like a write that was cut short. The
    // temporary stream closes at the end of the statement, so the bytes are in the file before the
    // reader opens it.
    std::ofstream(path, std::ios::app) << R"({"time":"2026-12-24T10:00:00.000Z","service":"eventlog","ev)";
    EXPECT_EQ(ReadAnalyticsLog(path).badLines, 1) << "the reader does not count a torn line as an event";
    {
        AnalyticsEventLog log(path);
        log.Append(Event("after"));
    }
    const std::vector<std::string> lines = Lines(path);
    // Two raw lines show that the fragment was removed from the file, not just skipped by the
    // reader. Had it stayed, "after" would have been joined onto it as one bad line.
    ASSERT_EQ(lines.size(), 2u);
    AnalyticsLogContents read = ReadAnalyticsLog(path);
    EXPECT_EQ(read.badLines, 0);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[1].event, "after");
}

// A child process writes as fast as it can, with compaction on, and is
// killed outright once the file holds a few hundred lines: every line
// left is a whole event, and the log takes new events after it.
TEST(AnalyticsEventLog, AWriterKilledInTheMiddleOfWritesLeavesOnlyWholeLines) {
    testing::TempDir dir;
    const std::string path = dir / "analytics.jsonl";
    const pid_t child = ::fork();
    // This must stop the test when fork fails: the -1 would otherwise reach kill below, which
    // takes it to mean every process it may signal.
    ASSERT_GE(child, 0);
    // The child never leaves this loop, so it cannot return into the test runner or remove the
    // folder the parent still reads.
    if (child == 0) {
        AnalyticsEventLog log(path, 64 * 1024);
        const std::string padding(300, 'x');
        for (long i = 0;; ++i) log.Append(Event("event " + std::to_string(i), {{"padding", padding}}));
    }
    // Wait for writes, not for a time: the file grows past a first compaction.
    uint64_t seen = 0;
    // The spin limit ends the wait even if the child never manages to write.
    for (long spins = 0; spins < 200000000 && seen < 40 * 1024; ++spins) {
        std::error_code ec;
        seen = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the child died from the signal rather than ending on its own. waitpid has also
    // made sure that no writer is left when the file is read.
    ASSERT_TRUE(WIFSIGNALED(status));

    AnalyticsLogContents read = ReadAnalyticsLog(path);
    EXPECT_EQ(read.badLines, 0);
    EXPECT_GT(read.events.size(), 10u);
    // substr(6) drops "event ", so "event 41" gives 41. The first number is not checked, since
    // compaction may have dropped the oldest lines; what remains must have no gap.
    for (size_t i = 1; i < read.events.size(); ++i) {
        const long a = std::stol(read.events[i - 1].event.substr(6));
        const long b = std::stol(read.events[i].event.substr(6));
        EXPECT_EQ(b, a + 1) << "the kept lines are consecutive";
        if (b != a + 1) break;
    }
    {
        AnalyticsEventLog log(path, 64 * 1024);
        log.Append(Event("after the crash"));
    }
    read = ReadAnalyticsLog(path);
    EXPECT_EQ(read.badLines, 0);
    EXPECT_EQ(read.events.back().event, "after the crash");
}

TEST(AnalyticsEventLog, AFolderThatCannotBeWrittenKeepsEventsInMemory) {
    testing::TempDir dir;
    // A regular file stands where the log needs a folder, so opening fails whatever rights the
    // test runs with.
    std::ofstream(dir / "file") << "not a folder";
    AnalyticsEventLog log(dir / "file/analytics.jsonl");
    // A failed open does not throw from the constructor. It shows in writing() and error(), and
    // Append still works.
    EXPECT_FALSE(log.writing());
    EXPECT_NE(log.error().find("cannot open"), std::string::npos);
    log.Append(Event("kept"));
    ASSERT_EQ(log.Recent().size(), 1u);
}

}  // namespace
}  // namespace sortie::analytics
