#include "platform/prefs/PreferenceStore.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/prefs/PreferenceFiles.h"

namespace sortie {
namespace {

// Stamped into the database header so a file can be recognised as ours
// ("SrPf"), with the layout version beside it.
constexpr int kApplicationId = 0x53725066;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA application_id = 1400000614;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(kApplicationId == 1400000614 && kSchemaVersion == 1, "keep the schema text in step with the constants");

constexpr const char* kGetSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kSetSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

int Primary(int rc) { return rc & 0xff; }

// Binds text without copying; the caller steps the statement before the
// view goes away. An empty view may have a null data pointer, which SQLite
// would store as NULL rather than as an empty string.
int BindText(sqlite3_stmt* st, int index, std::string_view text) {
    return sqlite3_bind_text64(st, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Resets a statement when leaving scope so it is ready for the next call.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* st) : st_(st) {}
    ~ResetOnExit() { sqlite3_reset(st_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* st_;
};

// A key as it appears in log lines: quoted, control characters escaped and
// long keys shortened so one bad key cannot flood the log.
std::string Quoted(std::string_view key) {
    std::string out = "\"";
    size_t shown = 0;
    for (unsigned char c : key) {
        if (++shown > 80) {
            out += "...";
            break;
        }
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A path as it appears in messages: a path too long for the file system is
// shown by its ends, so the reason after it stays on screen.
std::string Shown(const std::string& path) {
    if (path.size() <= 240) return path;
    return path.substr(0, 120) + "..." + path.substr(path.size() - 60);
}

enum class FileState { Ours, Empty, Damaged, Foreign, Newer, Unreadable };

struct Verdict {
    FileState state;
    std::string detail;
};

bool IsDamage(int rc) { return Primary(rc) == SQLITE_NOTADB || Primary(rc) == SQLITE_CORRUPT; }

// Runs a one-value query. False if it failed; `rc` holds the SQLite code.
bool QueryInt(sqlite3* db, const char* sql, long long& out, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(st);
    const bool ok = rc == SQLITE_ROW;
    if (ok) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (ok) rc = SQLITE_OK;
    return ok;
}

// Decides whether an open database is our store, an empty file, or
// something to move out of the way. Reads only: a file that is not ours
// is not modified.
Verdict Examine(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string result = text ? text : "";
            sqlite3_finalize(st);
            if (result != "ok") return {FileState::Damaged, "damaged: " + result};
        } else {
            std::string message = sqlite3_errmsg(db);
            sqlite3_finalize(st);
            return {IsDamage(rc) ? FileState::Damaged : FileState::Unreadable, message};
        }
    } else {
        return {IsDamage(rc) ? FileState::Damaged : FileState::Unreadable, sqlite3_errmsg(db)};
    }

    long long tables = 0, appId = 0, version = 0;
    if (!QueryInt(db, "SELECT count(*) FROM sqlite_master", tables, rc) ||
        !QueryInt(db, "PRAGMA application_id", appId, rc) || !QueryInt(db, "PRAGMA user_version", version, rc)) {
        return {IsDamage(rc) ? FileState::Damaged : FileState::Unreadable, sqlite3_errmsg(db)};
    }
    if (appId == kApplicationId) {
        if (version > kSchemaVersion)
            return {FileState::Newer, "it was written by a newer version of the game (layout " +
                                          std::to_string(version) + ", this build reads layout " +
                                          std::to_string(kSchemaVersion) + ")"};
        if (version == kSchemaVersion) {
            rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs LIMIT 0", -1, &st, nullptr);
            sqlite3_finalize(st);
            if (rc == SQLITE_OK) return {FileState::Ours, {}};
        }
        return {FileState::Damaged, "its preference table is missing"};
    }
    if (appId == 0 && version == 0 && tables == 0) return {FileState::Empty, {}};
    return {FileState::Foreign, "it is a database of another program"};
}

}  // namespace

struct PreferenceStore::Impl {
    std::mutex mutex;
    std::string path;  // empty for in-memory stores
    prefs_files::ProfileLock lock;
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    bool saveFailing = false;
    bool readFailing = false;
    // Values the game set that could not be saved (a full disk, a read-only
    // profile): kept so this session goes on with them, as if saved.
    struct Unsaved {
        std::string type;  // empty: deleted
        sqlite3_int64 i = 0;
        double f = 0;
        std::string s;
    };
    std::map<std::string, Unsaved, std::less<>> unsaved;
    bool unsavedDeleteAll = false;  // every key read before was deleted, unsaved

    // The unsaved value of `key`, or null when the store has the latest.
    const Unsaved* FindUnsaved(std::string_view key) const {
        if (auto it = unsaved.find(key); it != unsaved.end()) return &it->second;
        static const Unsaved deleted;
        return unsavedDeleteAll ? &deleted : nullptr;
    }
    void Remember(std::string_view key, bool saved, Unsaved value) {
        Forget(key);
        if (saved) unsaved.erase(std::string(key));
        else unsaved[std::string(key)] = std::move(value);
    }

    // What the database holds for a key, as last read. The game reads some
    // keys every frame (the grenade count on the HUD), and nothing but this
    // store changes the database while it is open (the lock file and
    // SQLite's exclusive lock keep everyone else out), so a row read once
    // stays true until this store writes or deletes that key: every write
    // forgets the key before it is answered again. Only reads that reached
    // the database are kept; a failed read is tried again next time.
    struct Row {
        bool present = false;
        std::string type;  // the type column's bytes
        int valueType = SQLITE_NULL;
        sqlite3_int64 i = 0;
        double f = 0;
        std::string s;
    };
    std::map<std::string, Row, std::less<>> rows;
    static constexpr size_t kMaxRowsKept = 4096;  // a store is a few hundred keys; this only bounds odd callers

    void Forget(std::string_view key) {
        if (auto it = rows.find(key); it != rows.end()) rows.erase(it);
    }

    ~Impl() { Close(); }

    // Closing the database before the lock (a member) is released keeps a
    // newly started copy of the game from opening a file still in use.
    void Close() {
        for (sqlite3_stmt** st : {&get, &set, &del, &delAll}) {
            sqlite3_finalize(*st);
            *st = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }

    std::string Where() const { return path.empty() ? std::string("the in-memory store") : path; }

    bool Connect(const char* name, bool onDisk, std::string& error) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(name, &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            Close();
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        // Only an outside tool can hold SQLite's own locks (other copies of
        // the game are kept out by the lock file); wait briefly for it.
        sqlite3_busy_timeout(db, 250);
        // The lock file already makes this process the profile's only user,
        // so SQLite may keep its file locks for the whole session instead of
        // taking them around every statement (several times faster). Set
        // before the first read, this also keeps the log index in memory
        // rather than in a shared -shm file.
        if (onDisk && !Exec("PRAGMA locking_mode = EXCLUSIVE", error)) {
            Close();
            return false;
        }
        return true;
    }

    bool Exec(const char* sql, std::string& error) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }

    // Pragmas, schema (when the file is new) and the statements used from
    // then on. Keys and values only ever reach SQLite as bound parameters.
    bool Prepare(bool createSchema, bool onDisk, std::string& error) {
        if (onDisk) {
            sqlite3_stmt* st = nullptr;
            bool wal = false;
            if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW) {
                const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                wal = mode && std::strcmp(mode, "wal") == 0;
            }
            sqlite3_finalize(st);
            if (!wal) {
                error = std::string("cannot switch to write-ahead logging: ") + sqlite3_errmsg(db);
                return false;
            }
            if (!Exec("PRAGMA synchronous = NORMAL", error)) return false;
        }
        if (createSchema && !Exec(kCreateSchema, error)) {
            std::string ignored;
            Exec("ROLLBACK", ignored);
            error = "cannot create the preference table: " + error;
            return false;
        }
        const struct {
            sqlite3_stmt** st;
            const char* sql;
        } statements[] = {{&get, kGetSql}, {&set, kSetSql}, {&del, kDeleteSql}, {&delAll, kDeleteAllSql}};
        for (const auto& s : statements) {
            if (sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) {
                error = std::string("cannot prepare statements: ") + sqlite3_errmsg(db);
                return false;
            }
        }
        return true;
    }

    void ReportReadFailure(int rc) {
        if (readFailing) return;
        readFailing = true;
        LogError("preferences: cannot read from " + Where() + " (" + sqlite3_errstr(rc) +
                 "); using default values. Further read errors are not reported until reading works again.");
    }

    void ReadSucceeded() {
        if (!readFailing) return;
        readFailing = false;
        Log("preferences: reading from " + Where() + " works again");
    }

    // The row of `key`, read from the database the first time it is asked
    // for; null when it could not be read (reported once, defaults used).
    const Row* Lookup(std::string_view key) {
        if (auto it = rows.find(key); it != rows.end()) return &it->second;
        if (!get) return nullptr;
        ResetOnExit reset(get);
        int rc = BindText(get, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(get);
        Row row;
        if (rc == SQLITE_ROW) {
            ReadSucceeded();
            row.present = true;
            const auto* stored = static_cast<const char*>(sqlite3_column_blob(get, 0));
            if (stored) row.type.assign(stored, static_cast<size_t>(sqlite3_column_bytes(get, 0)));
            row.valueType = sqlite3_column_type(get, 1);
            if (row.valueType == SQLITE_INTEGER) {
                row.i = sqlite3_column_int64(get, 1);
                row.f = sqlite3_column_double(get, 1);
            } else if (row.valueType == SQLITE_FLOAT) {
                row.f = sqlite3_column_double(get, 1);
            } else if (row.valueType == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get, 1));
                row.s.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(get, 1)));
            }
        } else if (rc == SQLITE_DONE) {
            ReadSucceeded();
        } else {
            // An oversized key cannot be stored, so it is simply absent.
            if (Primary(rc) != SQLITE_TOOBIG) ReportReadFailure(rc);
            return nullptr;
        }
        if (rows.size() >= kMaxRowsKept) rows.clear();
        return &rows.emplace(std::string(key), std::move(row)).first->second;
    }

    // The row of `key` when it holds a value of type `type`, else null.
    const Row* Read(std::string_view key, std::string_view type) {
        const Row* row = Lookup(key);
        return row && row->present && row->type == type ? row : nullptr;
    }

    bool Has(std::string_view key) {
        const Row* row = Lookup(key);
        return row && row->present;
    }

    // What a failed write was doing, for the log: "save \"volume\"".
    static std::string Action(const char* verb, std::string_view key) { return verb + (" " + Quoted(key)); }

    // Steps a write whose parameters are bound (bindRc is the first binding
    // error, if any) and reports the outcome. Autocommit: once this returns
    // the change survives the process being killed.
    // Returns false when the change could not be written (it is then kept in
    // memory by the caller); an oversized key or value changes nothing and counts as written.
    bool Write(sqlite3_stmt* st, int bindRc, const char* verb, std::string_view key, bool hasKey = true) {
        if (!st) {
            if (!saveFailing)
                LogError("preferences: cannot " + (hasKey ? Action(verb, key) : verb) + ": the store is not open");
            saveFailing = true;
            return false;
        }
        ResetOnExit reset(st);
        const int rc = bindRc == SQLITE_OK ? sqlite3_step(st) : bindRc;
        if (rc == SQLITE_DONE) {
            if (saveFailing) {
                saveFailing = false;
                Log("preferences: saving to " + Where() + " works again");
            }
            return true;
        }
        const std::string action = hasKey ? Action(verb, key) : verb;
        if (Primary(rc) == SQLITE_TOOBIG) {
            LogError("preferences: cannot " + action + ": the key or value is too large; nothing was changed");
            return true;
        }
        if (saveFailing) return false;
        saveFailing = true;
        LogError("preferences: cannot " + action + " in " + Where() + " (" + sqlite3_errmsg(db) +
                 "); changes are kept until the game quits but not saved. Further save errors are not reported "
                 "until saving works again.");
        return false;
    }

    template <typename BindValue>
    void Set(std::string_view key, Unsaved value, BindValue&& bindValue) {
        bool saved = false;
        if (set) {
            int rc = BindText(set, 1, key);
            if (rc == SQLITE_OK) rc = BindText(set, 2, value.type);  // bound in place: `value` stays put until written
            if (rc == SQLITE_OK) rc = bindValue(set, 3);
            saved = Write(set, rc, "save", key);
        } else {
            saved = Write(nullptr, SQLITE_OK, "save", key);
        }
        Remember(key, saved, std::move(value));
    }

    void Delete(std::string_view key) {
        const bool saved = Write(del, del ? BindText(del, 1, key) : SQLITE_OK, "delete", key);
        Remember(key, saved, Unsaved{});
    }

    void DeleteAll() {
        const bool saved = Write(delAll, SQLITE_OK, "delete all preferences", {}, false);
        rows.clear();
        unsaved.clear();
        unsavedDeleteAll = !saved;
    }

    // Whether the store can be written at all, tried once at start so the
    // player hears of a read-only or full profile before playing, not after.
    bool CanWrite(std::string& why) {
        if (Exec("INSERT INTO prefs(key, type, value) VALUES('(write check)', 'int', 0) "
                 "ON CONFLICT(key) DO NOTHING;"
                 "DELETE FROM prefs WHERE key = '(write check)';",
                 why))
            return true;
        saveFailing = true;
        return false;
    }
};

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}

PreferenceStore::~PreferenceStore() = default;

const std::string& PreferenceStore::Path() const noexcept { return impl_->path; }

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() noexcept {
    try {
        auto impl = std::make_unique<Impl>();
        std::string error;
        if (!impl->Connect(":memory:", false, error) || !impl->Prepare(true, false, error)) {
            // Only a lack of memory gets here. The store still answers every
            // call, with defaults, so the game keeps running.
            LogError("preferences: cannot create an in-memory store: " + error);
            impl->Close();
        }
        return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
    } catch (...) {
        return nullptr;
    }
}

namespace {

// "file:" URI of a path, every byte outside the plain set percent-encoded.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace

// A store that cannot be opened for writing (a read-only file or folder) is
// read as it is, into memory: the player keeps their progress for this
// session, and the file is not touched.
std::unique_ptr<PreferenceStore> PreferenceStore::ReadOnlyCopy(const std::string& path, std::string& error) {
    sqlite3* src = nullptr;
    const std::string uri = FileUri(path) + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        error = src ? sqlite3_errmsg(src) : "out of memory";
        sqlite3_close(src);
        return nullptr;
    }
    Verdict found = Examine(src);
    if (found.state != FileState::Ours) {
        error = found.state == FileState::Empty ? "it is empty" : found.detail;
        sqlite3_close(src);
        return nullptr;
    }
    std::unique_ptr<PreferenceStore> copy = OpenInMemory();
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    bool ok = copy && copy->impl_->db &&
              sqlite3_prepare_v2(src, "SELECT key, type, value FROM prefs", -1, &read, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(copy->impl_->db, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1,
                                 &write, nullptr) == SQLITE_OK;
    int rc = SQLITE_OK;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW) {
        for (int i = 0; i < 3; ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
        ok = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
    }
    if (ok && rc != SQLITE_DONE) ok = false;
    if (!ok) error = sqlite3_errmsg(src);
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(src);
    if (!ok) return nullptr;
    copy->impl_->path = path;
    copy->impl_->saveFailing = true;  // already reported, once, at start
    return copy;
}

PreferenceOpenResult PreferenceStore::OpenFile(std::string_view pathView) noexcept {
    PreferenceOpenResult result;
    try {
        const std::string path(pathView);
        bool readable = true;  // whether a failure may fall back to reading the file as it is
        auto fail = [&](const std::string& why) {
            result.store.reset();
            result.error = "preferences: cannot open " + (path.empty() ? std::string("the store") : Shown(path)) + ": " + Shown(why);
            std::string copyError;
            std::error_code ec;
            if (readable && !path.empty() && std::filesystem::is_regular_file(path, ec)) {
                if (auto copy = ReadOnlyCopy(path, copyError)) {
                    result.store = std::move(copy);
                    result.warning = "preferences: cannot save to " + path + " (" + why +
                                     "); playing with the values read from it, and nothing is saved";
                    result.error.clear();
                }
            }
            return std::move(result);
        };
        if (path.empty()) return fail("no file name was given");

        std::string error;
        if (!prefs_files::EnsureDirectory(prefs_files::ParentDirectory(path), error)) return fail(error);

        auto impl = std::make_unique<Impl>();
        impl->path = path;
        const std::string lockPath = path + ".lock";
        bool heldElsewhere = false;
        if (!impl->lock.Acquire(lockPath, error, heldElsewhere)) {
            readable = !heldElsewhere;
            if (heldElsewhere)
                return fail("it is in use by another running copy of the game (" + lockPath +
                            " is locked). Close the other copy or start this one with a different --profile.");
            return fail(error);
        }

        // At most one recovery: a file moved aside is replaced by a new, empty one.
        bool recovered = false;
        FileState state = FileState::Unreadable;
        for (;;) {
            if (!prefs_files::EnsurePrivateFile(path, error)) return fail(error);
            if (!impl->Connect(path.c_str(), true, error)) return fail(error);
            // Closing the last connection normally folds the write-ahead log
            // into the database; a file that is not ours must be kept as found.
            sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Verdict found = Examine(impl->db);
            state = found.state;
            if (state == FileState::Ours || state == FileState::Empty) {
                sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
                break;
            }
            impl->Close();
            readable = state != FileState::Newer;
            if (state == FileState::Newer) return fail(found.detail + "; it was left untouched");
            if (state == FileState::Unreadable) return fail(found.detail);
            if (recovered) return fail("the new store is unusable too (" + found.detail + ")");

            const std::string movedTo = prefs_files::MoveAside(path, error);
            if (movedTo.empty()) return fail(found.detail + ", and " + error);
            const char* what = state == FileState::Foreign ? " is not a preference store of this game ("
                                                           : " could not be read as a preference store (";
            LogError("preferences: " + path + what + found.detail + "); moved it to " + movedTo +
                     " and started a fresh store");
            recovered = true;
        }

        if (!impl->Prepare(state == FileState::Empty, true, error)) return fail(error);
        std::string cannotWrite;
        if (!impl->CanWrite(cannotWrite))
            result.warning = "preferences: cannot save to " + path + " (" + cannotWrite +
                             "); playing with the values read from it, and changes last only until the game quits";
        result.store.reset(new PreferenceStore(std::move(impl)));
        result.error.clear();
        return result;
    } catch (...) {
        result.store.reset();
        result.error = "preferences: cannot open the store: out of memory";
        return result;
    }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        int value = defaultValue;
        if (const Impl::Unsaved* u = impl_->FindUnsaved(key))
            return u->type == kTypeInt && u->i >= INT_MIN && u->i <= INT_MAX ? static_cast<int>(u->i) : defaultValue;
        if (const Impl::Row* row = impl_->Read(key, kTypeInt))
            if (row->valueType == SQLITE_INTEGER && row->i >= INT_MIN && row->i <= INT_MAX) value = static_cast<int>(row->i);
        return value;
    } catch (...) {
        return defaultValue;
    }
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        float value = defaultValue;
        if (const Impl::Unsaved* u = impl_->FindUnsaved(key))
            return u->type == kTypeFloat ? static_cast<float>(u->f) : defaultValue;
        if (const Impl::Row* row = impl_->Read(key, kTypeFloat))
            if (row->valueType == SQLITE_FLOAT || row->valueType == SQLITE_INTEGER) value = static_cast<float>(row->f);
        return value;
    } catch (...) {
        return defaultValue;
    }
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        std::string value(defaultValue);
        if (const Impl::Unsaved* u = impl_->FindUnsaved(key)) return u->type == kTypeString ? u->s : value;
        if (const Impl::Row* row = impl_->Read(key, kTypeString))
            if (row->valueType == SQLITE_TEXT) value = row->s;
        return value;
    } catch (...) {
        return {};
    }
}

void PreferenceStore::SetInt(std::string_view key, int value) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        impl_->Set(key, {std::string(kTypeInt), value, 0, {}}, [&](sqlite3_stmt* st, int index) { return sqlite3_bind_int64(st, index, value); });
    } catch (...) {
    }
}

void PreferenceStore::SetFloat(std::string_view key, float value) noexcept {
    try {
        if (std::isnan(value)) {
            LogError("preferences: refused to save NaN for " + Quoted(key) + "; kept the previous value");
            return;
        }
        std::lock_guard hold(impl_->mutex);
        impl_->Set(key, {std::string(kTypeFloat), 0, value, {}}, [&](sqlite3_stmt* st, int index) { return sqlite3_bind_double(st, index, value); });
    } catch (...) {
    }
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        impl_->Set(key, {std::string(kTypeString), 0, 0, std::string(value)}, [&](sqlite3_stmt* st, int index) { return BindText(st, index, value); });
    } catch (...) {
    }
}

bool PreferenceStore::HasKey(std::string_view key) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        if (const Impl::Unsaved* u = impl_->FindUnsaved(key)) return !u->type.empty();
        return impl_->Has(key);
    } catch (...) {
        return false;
    }
}

void PreferenceStore::DeleteKey(std::string_view key) noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        impl_->Delete(key);
    } catch (...) {
    }
}

void PreferenceStore::DeleteAll() noexcept {
    try {
        std::lock_guard hold(impl_->mutex);
        impl_->DeleteAll();
    } catch (...) {
    }
}

std::string DefaultPreferencesPath() noexcept {
    try {
        // Relative values are invalid for the XDG variables and are ignored.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg && xdg[0] == '/') return std::string(xdg) + "/sortie/prefs.sqlite";
        const char* home = std::getenv("HOME");
        if (home && home[0] != '\0') return std::string(home) + "/.local/share/sortie/prefs.sqlite";
        return {};
    } catch (...) {
        return {};
    }
}

PreferenceOpenResult OpenDefaultPreferences() noexcept {
    const std::string path = DefaultPreferencesPath();
    if (path.empty()) {
        PreferenceOpenResult result;
        result.error = "preferences: cannot find the user data directory: neither XDG_DATA_HOME nor HOME is set";
        return result;
    }
    return PreferenceStore::OpenFile(path);
}

PreferenceOpenResult OpenProfilePreferences(std::string_view profileDir) noexcept {
    if (profileDir.empty()) {
        PreferenceOpenResult result;
        result.error = "preferences: the --profile option needs a directory";
        return result;
    }
    try {
        std::string path(profileDir);
        if (path.back() != '/') path += '/';
        return PreferenceStore::OpenFile(path + "prefs.sqlite");
    } catch (...) {
        PreferenceOpenResult result;
        result.error = "preferences: cannot open the profile: out of memory";
        return result;
    }
}

namespace {
std::mutex g_currentMutex;
std::unique_ptr<PreferenceStore> g_current;
}  // namespace

PreferenceStore& Preferences() noexcept {
    std::lock_guard hold(g_currentMutex);
    if (!g_current) g_current = PreferenceStore::OpenInMemory();
    return *g_current;
}

void InstallPreferences(std::unique_ptr<PreferenceStore> store) noexcept {
    std::unique_ptr<PreferenceStore> previous;
    {
        std::lock_guard hold(g_currentMutex);
        previous = std::move(g_current);
        g_current = std::move(store);
    }
    // `previous` closes here, outside the lock.
}

}  // namespace sortie
