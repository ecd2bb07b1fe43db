// Preference store speed, each operation beside a bare SQLite connection
// doing the same work (same table, pragmas and prepared statements) so the
// store's own overhead shows. Keys cycle through 256 existing rows. Both run on a file in a scratch directory.
// Targets: a set in about 20 microseconds, a get in about 2.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace {

// Each index yields two keys, one ending in .i and one in .s, so the filled table holds 512 rows
// while a single benchmark cycles through 256 of them.
constexpr int kKeys = 256;
// Two values of one length, alternated per pass over the keys, so every set
// really changes the row (SQLite skips rewriting a page that would not change).
const std::string kValues[2] = {"Callsign Wren, squadron 7, hangar B", "Callsign Kite, squadron 9, hangar D"};

// Owns one uniquely named directory for the length of a run and deletes it with everything inside.
class ScratchDir {
public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/sortie-bench-prefs-XXXXXX";
        // mkdtemp overwrites the trailing X characters in place, so it needs a writable,
        // null-terminated copy of the pattern.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // On failure path_ stays empty, which Ok() reports and the destructor takes as nothing to
        // delete.
        if (::mkdtemp(buffer.data())) path_ = buffer.data();
    }
    ~ScratchDir() {
        // With an error_code, a failed removal is reported instead of thrown; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/prefs.sqlite"; }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("mission." + std::to_string(i) + ".best_time");
    return keys;
}

// Has the same methods as BareBackend, so Run and the benchmark templates take either one at
// compile time, with no virtual call in the measured path.
class StoreBackend {
public:
    explicit StoreBackend(const std::string& path) {
        auto opened = sortie::PreferenceStore::OpenFile(path);
        store_ = std::move(opened.store);
        // Check Error() before any other call: the getters and setters use store_ without testing
        // it.
        error_ = opened.error;
    }
    const std::string& Error() const { return error_; }
    void SetInt(std::string_view key, int v) { store_->SetInt(key, v); }
    int GetInt(std::string_view key) { return store_->GetInt(key); }
    void SetString(std::string_view key, std::string_view v) { store_->SetString(key, v); }
    std::string GetString(std::string_view key) { return store_->GetString(key); }

private:
    std::unique_ptr<sortie::PreferenceStore> store_;
    std::string error_;
};

// The least a store could do per call on the same connection setup.
class BareBackend {
public:
    // The || chain stops at the first failing step, so sqlite3_errmsg still describes that step.
    // The table has to exist before the two statements are prepared, because preparing resolves
    // its name and columns.
    explicit BareBackend(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK ||
            sqlite3_exec(db_,
                         "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;"
                         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db_, "SELECT type, value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                               &get_, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db_,
                               "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                               -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) != SQLITE_OK)
            error_ = sqlite3_errmsg(db_);
    }
    // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any are
    // left. Finalizing a null statement does nothing, so this also works after a constructor that
    // stopped early.
    ~BareBackend() {
        sqlite3_finalize(get_);
        sqlite3_finalize(set_);
        sqlite3_close(db_);
    }
    const std::string& Error() const { return error_; }

    void SetInt(std::string_view key, int v) {
        BindKeyAndType(key, "int");
        sqlite3_bind_int64(set_, 3, v);
        sqlite3_step(set_);
        // A stepped statement must be reset before it accepts new bindings, so every call leaves
        // it ready for the next.
        sqlite3_reset(set_);
    }
    void SetString(std::string_view key, std::string_view v) {
        BindKeyAndType(key, "string");
        sqlite3_bind_text64(set_, 3, v.data(), v.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_step(set_);
        sqlite3_reset(set_);
    }
    // Returns 0 when the row is missing, is tagged with another type or does not hold an integer.
    int GetInt(std::string_view key) {
        int v = 0;
        if (Find(key, "int") && sqlite3_column_type(get_, 1) == SQLITE_INTEGER) v = sqlite3_column_int(get_, 1);
        sqlite3_reset(get_);
        return v;
    }
    std::string GetString(std::string_view key) {
        std::string v;
        if (Find(key, "string") && sqlite3_column_type(get_, 1) == SQLITE_TEXT)
            v.assign(reinterpret_cast<const char*>(sqlite3_column_text(get_, 1)),
                     static_cast<size_t>(sqlite3_column_bytes(get_, 1)));
        // Reset only after the copy, since it invalidates the column pointer.
        sqlite3_reset(get_);
        return v;
    }

private:
    // SQLITE_STATIC makes SQLite keep the pointers without copying. The text must outlive the
    // step, which it does because each setter binds and steps within one call.
    void BindKeyAndType(std::string_view key, std::string_view type) {
        sqlite3_bind_text64(set_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text64(set_, 2, type.data(), type.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    // On true the statement still stands on the row, so the caller can read the value from column
    // 1. Callers reset it whichever way this returns.
    bool Find(std::string_view key, std::string_view type) {
        sqlite3_bind_text64(get_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (sqlite3_step(get_) != SQLITE_ROW) return false;
        return std::string_view(static_cast<const char*>(sqlite3_column_blob(get_, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(get_, 0))) == type;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::string error_;
};

// Fills the table through one backend, closes it, then times body on a second one. Body gets the
// backend, both keys for the current index and the running count.
template <typename Backend, typename Body>
void Run(benchmark::State& state, Body&& body) {
    // Declared before the backends so that it is destroyed last, after they have closed their
    // files.
    ScratchDir dir;
    if (!dir.Ok()) return state.SkipWithError("cannot create a scratch directory");
    std::vector<std::string> intKeys, stringKeys;
    for (const auto& k : Keys()) {
        intKeys.push_back(k + ".i");
        stringKeys.push_back(k + ".s");
    }
    {
        // The inner scope closes this connection before the next opens; BareBackend's exclusive
        // lock would otherwise shut the second one out.
        Backend first(dir.File());
        if (!first.Error().empty()) return state.SkipWithError(first.Error().c_str());
        for (int i = 0; i < kKeys; ++i) {
            first.SetInt(intKeys[i], i);
            first.SetString(stringKeys[i], kValues[0]);
        }
    }
    // Measured on a reopened file, as the game finds it at start-up.
    Backend backend(dir.File());
    if (!backend.Error().empty()) return state.SkipWithError(backend.Error().c_str());
    int i = 0;
    for (auto _ : state) {
        // The count wraps over the keys: i = 300 uses index 44.
        body(backend, intKeys[i % kKeys], stringKeys[i % kKeys], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Backend>
void BM_SetInt(benchmark::State& state) {
    // Writes the running count, so i = 300 puts 300 in the row that was filled with 44.
    Run<Backend>(state, [](Backend& b, const std::string& k, const std::string&, int i) { b.SetInt(k, i); });
}

template <typename Backend>
void BM_GetInt(benchmark::State& state) {
    Run<Backend>(state, [](Backend& b, const std::string& k, const std::string&, int) {
        benchmark::DoNotOptimize(b.GetInt(k));
    });
}

template <typename Backend>
void BM_SetString(benchmark::State& state) {
    Run<Backend>(state, [](Backend& b, const std::string&, const std::string& k, int i) {
        // The fill wrote kValues[0], so the first pass (i = 0 to 255) picks index 1 and the second
        // (256 to 511) index 0.
        b.SetString(k, kValues[(i / kKeys + 1) % 2]);
    });
}

template <typename Backend>
void BM_GetString(benchmark::State& state) {
    Run<Backend>(state, [](Backend& b, const std::string&, const std::string& k, int) {
        benchmark::DoNotOptimize(b.GetString(k));
    });
}

// Registers the store and its bare counterpart next to each other, in the same unit. The last line
// has no semicolon because each use supplies it.
#define PREFS_BENCH(name)                                                   \
    BENCHMARK_TEMPLATE(name, StoreBackend)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(name, BareBackend)->Unit(benchmark::kMicrosecond)

PREFS_BENCH(BM_SetInt);
PREFS_BENCH(BM_GetInt);
PREFS_BENCH(BM_SetString);
PREFS_BENCH(BM_GetString);

}  // namespace
