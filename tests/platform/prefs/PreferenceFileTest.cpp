// The store as a file on the player's device: where it lives, who may read
// it, what happens to a damaged or foreign file, a second copy of the game,
// and a disk that stops taking writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>

#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/PrefsTestSupport.h"

namespace sortie {
namespace {

using namespace prefs_test;

// Sets or clears an environment variable for the length of a scope.
class ScopedEnv {
public:
    // Sets the variable to `value`, or unsets it when `value` is nullopt. An empty string is a
    // third state: the variable then exists with no content.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copies the old text into a std::string before the change below, because setenv and
        // unsetenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back the state found at construction. A variable that did not exist is unset again
    // rather than left empty, since the two can mean different things to the code that reads it.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object. The tests here pass string
    // literals.
    const char* name_;
    // nullopt means the variable was not set before, which differs from set but empty.
    std::optional<std::string> old_;
};

// Runs SQL through plain SQLite, going around the store. The store on `path` should be closed by
// then. A failed ASSERT here leaves only this function, and the calling test goes on.
void ExecSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message, so its own free must release it. Passing null after a success
    // is fine.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Returns the first column of the first row, or -1 when opening, preparing or stepping fails. A
// real count can't be negative, so a failure never looks like a result.
long long QueryCount(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // The statement has to go before the connection, because sqlite3_close refuses to close
        // while one is still open. Finalizing null does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Runs `body` in a forked child and returns what it reported: empty when
// all its checks held. For checks that change process-wide state.
std::string RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Failures travel as text because gtest results recorded in the child would stay in the
        // child's memory. Signal handlers and limits changed by `body` end with this process.
        const std::string failure = body();
        ssize_t ignored = ::write(fds[1], failure.data(), failure.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    // The read returns 0 only once every write end of the pipe is closed, which is why the parent
    // gave up its own copy first.
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    // The child is collected only after the pipe is drained. Waiting first could hang on a report
    // larger than the pipe's buffer.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed may have written nothing, and an empty report would count as success.
    // This addition makes it non-empty.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child did not exit cleanly)";
    return report;
}

// --- Where the store lives -------------------------------------------------

TEST(PreferenceLocation, DefaultPathFollowsDataDirectoryRules) {
    // nullopt leaves a variable unset. An empty or relative XDG_DATA_HOME counts as unset, so
    // "relative/data" gives the same path under HOME as no value at all. With neither variable
    // there is no path, shown as an empty string.
    struct Row {
        std::optional<std::string> xdg, home;
        std::string expected;
    } rows[] = {
        {"/data", "/home/p", "/data/sortie/prefs.sqlite"},
        {std::nullopt, "/home/p", "/home/p/.local/share/sortie/prefs.sqlite"},
        {"", "/home/p", "/home/p/.local/share/sortie/prefs.sqlite"},
        {"relative/data", "/home/p", "/home/p/.local/share/sortie/prefs.sqlite"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Row& row : rows) {
        // Both variables are set for each row and restored at the end of the pass, so no row sees
        // the values of the one before.
        ScopedEnv xdg("XDG_DATA_HOME", row.xdg);
        ScopedEnv home("HOME", row.home);
        EXPECT_EQ(DefaultPreferencesPath(), row.expected) << "XDG_DATA_HOME=" << row.xdg.value_or("(unset)");
        if (row.expected.empty()) {
            auto opened = OpenDefaultPreferences();
            EXPECT_FALSE(opened);
            EXPECT_NE(opened.error.find("HOME"), std::string::npos) << opened.error;
        }
    }
}

TEST(PreferenceLocation, CreatesOwnerOnlyDirectoriesAndFiles) {
    TempDir dir;
    const std::string dataHome = dir / "data";
    ASSERT_EQ(::mkdir(dataHome.c_str(), 0755), 0);
    // "nested" does not exist yet, so opening has to create two levels, "nested" and "sortie",
    // below a directory that was already there.
    ScopedEnv xdg("XDG_DATA_HOME", dataHome + "/nested");
    // A common umask, which would leave files SQLite creates readable by all.
    struct ScopedUmask {
        // umask returns the previous mask as it sets the new one. With 022, a file requested as
        // 0666 ends up 0644, so the 0600 expected below can't come from the mask.
        mode_t old = ::umask(022);
        ~ScopedUmask() { ::umask(old); }
    } mask;

    auto opened = OpenDefaultPreferences();
    ASSERT_TRUE(opened) << opened.error;
    const std::string path = dataHome + "/nested/sortie/prefs.sqlite";
    EXPECT_EQ(opened.store->Path(), path);
    opened.store->SetInt("sensitivity", 4);  // the write-ahead log now exists too

    EXPECT_EQ(ModeOf(dataHome), 0755) << "an existing directory keeps its permissions";
    EXPECT_EQ(ModeOf(dataHome + "/nested"), 0700);
    EXPECT_EQ(ModeOf(dataHome + "/nested/sortie"), 0700);
    for (const char* suffix : {"", "-wal", ".lock"}) EXPECT_NE(ModeOf(path + suffix), -1) << suffix << " missing";
    // Goes by name prefix so that side files not listed above, such as SQLite's "-shm", are held
    // to the same mode.
    for (const auto& name : FilesStartingWith(dataHome + "/nested/sortie", "prefs.sqlite"))
        EXPECT_EQ(ModeOf(dataHome + "/nested/sortie/" + name), 0600) << name;
}

TEST(PreferenceLocation, ProfileDirectoryHoldsTheStore) {
    TempDir dir;
    const std::string profile = dir / "profiles/second pilot";
    {
        auto opened = OpenProfilePreferences(profile);
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(opened.store->Path(), profile + "/prefs.sqlite");
        opened.store->SetString("callsign", "Wren");
    }
    // The block above closed the store, which frees its lock for this open. The trailing slash
    // must lead to the same file.
    auto reopened = OpenProfilePreferences(profile + "/");
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->GetString("callsign"), "Wren");
}

TEST(PreferenceLocation, UnusableProfileIsAClearError) {
    TempDir dir;
    WriteBytes(dir / "a-file", "not a directory");
    // Here a directory sits where the store's file should be, while the profile directory itself
    // is fine.
    std::filesystem::create_directories(dir / "odd/prefs.sqlite");
    struct Row {
        std::string profile;
        std::string mentions;
    } rows[] = {
        {"", "--profile"},
        {dir / "a-file", "not a directory"},
        {dir / "a-file/below", "not a directory"},
        {dir / "odd", "is a directory"},
    };
    for (const Row& row : rows) {
        auto opened = OpenProfilePreferences(row.profile);
        EXPECT_FALSE(opened) << row.profile;
        EXPECT_NE(opened.error.find(row.mentions), std::string::npos) << opened.error;
    }
    // Refusing the profile must not alter the file that was in the way.
    EXPECT_EQ(ReadBytes(dir / "a-file"), "not a directory");
}

// --- Damaged and foreign files ---------------------------------------------

struct RecoveryCase {
    const char* name;
    // Puts the damaged or foreign file at `path`. The directory is passed too, for cases that need
    // room to build something beside it.
    std::function<void(const TempDir&, const std::string& path)> make;
    // False means the file is opened where it is, with no error logged.
    bool movedAside;
    bool hasLog = false;  // the file came with a write-ahead log that must travel with it
};

// gtest finds this by argument lookup and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string Garbage(size_t size) {
    std::mt19937 rng(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

std::vector<RecoveryCase> RecoveryCases() {
    return {
        {"Garbage", [](const TempDir&, const std::string& path) { WriteBytes(path, Garbage(8192)); }, true},
        {"ShortGarbage", [](const TempDir&, const std::string& path) { WriteBytes(path, "hello"); }, true},
        {"TruncatedStore",
         [](const TempDir&, const std::string& path) {
             {
                 // The inner block closes the store before the file is cut, so the cut falls on a
                 // finished file.
                 auto opened = PreferenceStore::OpenFile(path);
                 ASSERT_TRUE(opened) << opened.error;
                 // 300 values of 200 characters make about 60,000 bytes of text, so the file spans
                 // many pages and halving it loses real content while its beginning survives.
                 for (int i = 0; i < 300; ++i)
                     opened.store->SetString("mission." + std::to_string(i), std::string(200, 'm'));
             }
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         true},
        {"ForeignDatabase",
         [](const TempDir&, const std::string& path) {
             // A perfectly valid SQLite file, so recovery has to recognise that the tables are not
             // the store's own.
             ExecSql(path, "CREATE TABLE scores(name TEXT, points INT); INSERT INTO scores VALUES('a', 1), ('b', 2);");
         },
         true},
        {"ForeignDatabaseWithPendingLog",
         [](const TempDir& dir, const std::string& path) {
             // Another program's database caught mid-session: its rows are
             // still only in the write-ahead log.
             const std::string side = dir / "side.db";
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(side.c_str(), &db), SQLITE_OK);
             // Turning off automatic checkpoints keeps the table and its rows in the "-wal" file
             // instead of letting SQLite move them into the database.
             ASSERT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                    "CREATE TABLE scores(name TEXT, points INT);"
                                    "INSERT INTO scores VALUES('a', 1), ('b', 2);",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             // Both copies are made while the connection is open. Closing the last connection
             // would write the log back into the database and delete it.
             std::filesystem::copy_file(side, path);
             std::filesystem::copy_file(side + "-wal", path + "-wal");
             sqlite3_close(db);
         },
         true, true},
        {"EmptyFileIsSimplyUsed", [](const TempDir&, const std::string& path) { WriteBytes(path, ""); }, false},
    };
}

class PreferenceRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(PreferenceRecovery, MovesTheFileAsideAndStartsFresh) {
    const RecoveryCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    c.make(dir, path);
    // Taken before the store touches the path, as the reference for the byte comparison after
    // recovery.
    const std::string original = ReadBytes(path);
    const std::string originalLog = ReadBytes(path + "-wal");
    // Building the case may itself have opened a store, so the log starts empty for the open under
    // test.
    LogSink::Instance().Clear();

    {
        auto opened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(opened) << opened.error;
        // "mission.0" is a key that the truncated case wrote. Finding it would mean old content
        // was carried into the fresh store.
        EXPECT_FALSE(opened.store->HasKey("mission.0"));
        opened.store->SetInt("after", 1);
    }

    const auto moved = FilesStartingWith(dir.Path(), "prefs.sqlite.broken-");
    const auto errors = LoggedErrors();
    if (!c.movedAside) {
        EXPECT_TRUE(moved.empty());
        EXPECT_TRUE(errors.empty());
    } else {
        // These two are ASSERTs because the code below reads errors[0] and moved.front(), which
        // must exist.
        ASSERT_EQ(errors.size(), 1u);
        ASSERT_FALSE(moved.empty());
        const std::string movedPath = dir / moved.front();
        // regex_match needs the whole name to fit, so a moved "-wal" file, which shares the
        // prefix, would not pass as the database.
        EXPECT_TRUE(std::regex_match(moved.front(), std::regex(R"(prefs\.sqlite\.broken-\d{8}-\d{6})")))
            << moved.front();
        // The trailing space matters: the moved file's path starts with the same text followed by
        // ".broken-", so without the space that path alone would satisfy the check.
        EXPECT_NE(errors[0].find(path + " "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(movedPath), std::string::npos) << errors[0];
        // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
        EXPECT_TRUE(ReadBytes(movedPath) == original) << "the player's file must be kept byte for byte";
        if (c.hasLog) {
            // The log's bytes must be compared before the query below, because opening the pair
            // with SQLite can fold the log into the database and remove it.
            EXPECT_TRUE(ReadBytes(movedPath + "-wal") == originalLog);
            // The rows exist only in the log. If it had not moved under the matching name, the
            // table would be missing and QueryCount would return -1.
            EXPECT_EQ(QueryCount(movedPath, "SELECT count(*) FROM scores"), 2) << "moved file and its log stay a pair";
        }
    }

    // The fresh store keeps what it was given, and opening it again is quiet.
    const auto movedBefore = FilesStartingWith(dir.Path(), "prefs.sqlite.broken-");
    LogSink::Instance().Clear();
    auto reopened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("after"), 1);
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(FilesStartingWith(dir.Path(), "prefs.sqlite.broken-"), movedBefore);
}

// The case names become part of the test names, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, PreferenceRecovery, ::testing::ValuesIn(RecoveryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceRecoveryNames, RepeatedRecoveriesNeverOverwriteAMovedFile) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    // The recoveries run back to back, so names that differ only by time could collide. Each pass
    // overwrites the fresh store left by the previous one, which is closed by then.
    for (const char* bytes : {"first broken file", "second broken file", "third broken file"}) {
        WriteBytes(path, bytes);
        auto opened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(opened) << opened.error;
    }
    std::vector<std::string> kept;
    for (const auto& name : FilesStartingWith(dir.Path(), "prefs.sqlite.broken-")) kept.push_back(ReadBytes(dir / name));
    // Sorted by content, so the check does not depend on how the moved files' names are ordered.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first broken file", "second broken file", "third broken file"}));
}

TEST(PreferenceRecoveryNames, StoreFromANewerGameIsLeftAlone) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    {
        auto opened = PreferenceStore::OpenFile(path);
        ASSERT_TRUE(opened) << opened.error;
        opened.store->SetInt("unlocked", 9);
    }
    // Raises the version number in the file's header from outside, so the store meets a file it
    // must refuse but not treat as damaged.
    ExecSql(path, "PRAGMA user_version = 2");
    const std::string before = ReadBytes(path);
    for (int attempt = 0; attempt < 2; ++attempt) {  // a failed open must not leave the profile locked
        auto opened = PreferenceStore::OpenFile(path);
        EXPECT_FALSE(opened);
        EXPECT_NE(opened.error.find("newer version"), std::string::npos) << opened.error;
    }
    // Refusal means neither changing the file nor moving it aside, as recovery would do.
    EXPECT_TRUE(ReadBytes(path) == before);
    EXPECT_TRUE(FilesStartingWith(dir.Path(), "prefs.sqlite.broken-").empty());
}

// --- A second copy of the game ---------------------------------------------

TEST(PreferenceLock, SecondOpenerInTheSameProcessIsRefused) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    auto first = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(first) << first.error;
    first.store->SetInt("level", 3);

    // Some file locks belong to the process, such as fcntl record locks, and would let this second
    // open through. The store must refuse it all the same.
    auto second = PreferenceStore::OpenFile(path);
    EXPECT_FALSE(second);
    EXPECT_NE(second.error.find(path), std::string::npos) << second.error;
    EXPECT_NE(second.error.find("another running copy"), std::string::npos) << second.error;

    first.store->SetInt("level", 4);  // the first copy is unaffected
    EXPECT_EQ(first.store->GetInt("level"), 4);
    // Destroying the store gives up the lock. Without this the third open would be refused like
    // the second.
    first.store.reset();

    auto third = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(third) << third.error;
    EXPECT_EQ(third.store->GetInt("level"), 4);
}

TEST(PreferenceLock, SecondProcessIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    // `ready` carries the child's result to the parent, and `release` tells the child it may end.
    // Together they guarantee that the parent's attempt happens while the child holds the store.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto opened = PreferenceStore::OpenFile(path);
        if (opened) opened.store->SetInt("owner", 1);
        const char status = opened ? 'y' : 'n';
        ssize_t ignored = ::write(ready[1], &status, 1);
        char go;
        // Blocks with the store still open until the parent has made its attempt.
        ignored = ::read(release[0], &go, 1);
        (void)ignored;
        ::_exit(0);  // like a process that ends without tidying up
    }
    char status = 0;
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'y');

    auto refused = PreferenceStore::OpenFile(path);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("another running copy"), std::string::npos) << refused.error;

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int childStatus = 0;
    ::waitpid(pid, &childStatus, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

    // The child left through _exit, so no destructor ran. The lock has to vanish with the process,
    // and the value must have been saved by SetInt itself.
    auto opened = PreferenceStore::OpenFile(path);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.store->GetInt("owner"), 1);
}

// --- A disk that stops taking writes ---------------------------------------

TEST(PreferenceWriteFailure, IsLoggedOnceAndLosesNothingSaved) {
    TempDir dir;
    const std::string path = dir / "prefs.sqlite";
    // The file size limit is per process, so the full disk is staged in a child.
    const std::string report = RunInChild([&]() -> std::string {
        auto opened = PreferenceStore::OpenFile(path);
        if (!opened) return "open failed: " + opened.error;
        PreferenceStore& store = *opened.store;
        store.SetInt("kept", 1);
        store.SetString("name", "pilot");
        LogSink::Instance().Clear();

        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit drops to 0. The hard limit stays, so the process may raise the soft
        // one again later. With SIGXFSZ ignored, writes to files fail with an error instead of
        // killing the child, while the report pipe is not affected.
        const rlimit full{0, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
        // 20 rounds of four changes make 80 attempts, which together may log only one error. Each
        // round ends with DeleteAll, so the session should finish with no keys.
        for (int i = 0; i < 20; ++i) {
            store.SetInt("kept", 100 + i);
            store.SetString("new", "x");
            store.DeleteKey("name");
            store.DeleteAll();
        }
        const auto errors = LoggedErrors();
        if (errors.size() != 1) return "expected one error while the disk is full, got " + std::to_string(errors.size());
        if (errors[0].find(path) == std::string::npos || errors[0].find("not saved") == std::string::npos)
            return "unclear error: " + errors[0];
        // The session goes on with what it set (the last change deleted everything)...
        if (store.GetInt("kept") != 0 || store.HasKey("new") || store.HasKey("name"))
            return "the session does not see its own unsaved changes";

        ::setrlimit(RLIMIT_FSIZE, &limit);
        // This change reaches the file, but the refused ones are not replayed: "name" is still
        // "pilot" on reopening, although the session had deleted it.
        store.SetInt("kept", 2);
        if (!LogSink::Instance().Contains("preferences: saving to " + path + " works again"))
            return "recovery of saving was not logged";
        // Frees the lock, since the same process opens the file again below.
        opened.store.reset();

        auto reopened = PreferenceStore::OpenFile(path);
        if (!reopened) return "reopen failed: " + reopened.error;
        // ...while the file holds what was saved: nothing the disk refused.
        if (reopened.store->GetInt("kept") != 2 || reopened.store->GetString("name") != "pilot")
            return "values after recovery are wrong";
        // The log was not cleared after the disk filled up, so the one error counted here is the
        // earlier one.
        if (LoggedErrors().size() != 1) return "reopening logged errors";
        return "";
    });
    EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace sortie
