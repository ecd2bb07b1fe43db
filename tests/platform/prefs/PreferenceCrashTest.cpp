// A phone may kill the game at any instant. A child process saves values in
// a loop and reports each one after its Set returned; the parent kills it
// after a random number of reports, reopens the store and checks that every
// reported value is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/PrefsTestSupport.h"

namespace sortie {
namespace {

using prefs_test::FilesStartingWith;
using prefs_test::LoggedErrors;
using prefs_test::TempDir;

constexpr int kTrials = 200;
constexpr int kTrialsPerFile = 25;  // a fresh file now and then, so kills also land while one is created
constexpr int kMaxAcksBeforeKill = 40;

// What write `i` of trial `t` saves: a mix of the three types.
std::string KeyFor(int t, int i) { return "trial" + std::to_string(t) + ".key" + std::to_string(i); }
int IntFor(int t, int i) { return t * 100000 + i; }
float FloatFor(int i) { return static_cast<float>(i) + 0.25f; }
std::string StringFor(int t, int i) { return "it's \"value\" " + std::to_string(i) + " of trial " + std::to_string(t); }

void Save(PreferenceStore& store, int t, int i) {
    const std::string key = KeyFor(t, i);
    switch (i % 3) {
        case 0: store.SetInt(key, IntFor(t, i)); break;
        case 1: store.SetFloat(key, FloatFor(i)); break;
        default: store.SetString(key, StringFor(t, i)); break;
    }
    store.SetInt("trial" + std::to_string(t) + ".last", i);  // overwritten every time
}

bool IsSaved(PreferenceStore& store, int t, int i) {
    const std::string key = KeyFor(t, i);
    switch (i % 3) {
        case 0: return store.GetInt(key, -1) == IntFor(t, i);
        case 1: return store.GetFloat(key, -1) == FloatFor(i);
        default: return store.GetString(key) == StringFor(t, i);
    }
}

[[noreturn]] void WriterChild(const std::string& path, int t, int ackFd) {
    auto opened = PreferenceStore::OpenFile(path);
    if (!opened) ::_exit(3);
    for (int i = 0; i < 1000000; ++i) {
        Save(*opened.store, t, i);
        if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(4);
    }
    ::_exit(5);
}

// Reads one acknowledgement; false at end of stream.
bool ReadAck(int fd, int& index) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&index);
    while (got < sizeof index) {
        const ssize_t n = ::read(fd, bytes + got, sizeof index - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string PathFor(const TempDir& dir, int t) { return dir / ("prefs" + std::to_string(t / kTrialsPerFile) + ".sqlite"); }

TEST(PreferenceCrash, KilledWriterLosesNothingAcknowledged) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> acksBeforeKill(0, kMaxAcksBeforeKill);
    LogSink::Instance().Clear();

    std::vector<int> ackedPerTrial(kTrials, 0);
    long acknowledged = 0, lost = 0, lostLater = 0, rolledBack = 0;
    for (int t = 0; t < kTrials; ++t) {
        const std::string path = PathFor(dir, t);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            WriterChild(path, t, fds[1]);
        }
        ::close(fds[1]);

        const int target = acksBeforeKill(rng);
        int acked = 0, index = 0;
        while (acked < target && ReadAck(fds[0], index)) ++acked;
        ::kill(pid, SIGKILL);
        while (ReadAck(fds[0], index)) ++acked;  // reports already in the pipe count too
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit code " << WEXITSTATUS(status);
        ASSERT_GE(acked, target);

        auto reopened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(reopened) << reopened.error;
        for (int i = 0; i < acked; ++i)
            if (!IsSaved(*reopened.store, t, i)) ++lost;
        // The overwritten key may be ahead of the reports, never behind.
        if (acked > 0 && reopened.store->GetInt("trial" + std::to_string(t) + ".last", -1) < acked - 1) ++rolledBack;
        acknowledged += acked;
        ackedPerTrial[t] = acked;
    }

    // Later kills must not have disturbed what earlier trials saved.
    for (int first = 0; first < kTrials; first += kTrialsPerFile) {
        auto reopened = PreferenceStore::OpenFile(PathFor(dir, first));
        ASSERT_TRUE(reopened) << reopened.error;
        for (int t = first; t < first + kTrialsPerFile && t < kTrials; ++t)
            for (int i = 0; i < ackedPerTrial[t]; ++i)
                if (!IsSaved(*reopened.store, t, i)) ++lostLater;
    }

    std::printf(
        "preference crash test: %d trials, %ld writes acknowledged, %ld lost on reopening, %ld lost by the end, "
        "%ld rolled back (seed %u)\n",
        kTrials, acknowledged, lost, lostLater, rolledBack, seed);
    EXPECT_EQ(lost, 0) << "seed " << seed;
    EXPECT_EQ(lostLater, 0) << "seed " << seed;
    EXPECT_EQ(rolledBack, 0) << "seed " << seed;
    EXPECT_TRUE(LoggedErrors().empty()) << LoggedErrors().front();
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "prefs").size() > 0);
    for (const auto& name : FilesStartingWith(dir.Path(), "prefs"))
        EXPECT_EQ(name.find(".broken-"), std::string::npos) << "a killed writer left a file that had to be moved aside";
}

}  // namespace
}  // namespace sortie
