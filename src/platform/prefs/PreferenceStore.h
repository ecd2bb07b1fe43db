#pragma once
// Persistent preference store: every piece of state the game keeps between
// runs (settings, unlocked missions, best times, save slots) is a key holding
// an int, a float or a string.
//
// A key has the type it was last written with. Reading it as another type,
// or reading a key that is absent, yields the default passed by the caller.
//
// File stores are SQLite databases. Every Set and Delete is committed before
// the call returns, so a killed process loses nothing it was told was saved,
// and a power cut can lose only the last moments, never damage the file.
// A file that turns out to be damaged or to belong to another program is
// moved aside (never deleted) and replaced by a fresh store. A lock file
// beside the database keeps a second copy of the game off the same profile.
// While the game has the store open it holds the file exclusively, so outside
// tools (the sqlite3 shell, say) can look at it only once the game has closed it.
//
// No call throws. Errors go to the game log; reads then yield the default.
// A store may be used from several threads; each call is serialised.
#include <memory>
#include <string>
#include <string_view>

namespace sortie {

class PreferenceStore;

// What opening a file store gives back: the store, or why there is none.
struct PreferenceOpenResult {
    std::unique_ptr<PreferenceStore> store;  // null when the open failed
    std::string error;                       // one line for the log; empty on success
    // Set when the store opened but cannot be saved to (a read-only profile,
    // a full disk): the game plays with the values it read, keeps changes
    // until it quits, and should tell the player so at start.
    std::string warning;

    explicit operator bool() const noexcept { return store != nullptr; }
};

class PreferenceStore {
public:
    // Opens (creating if needed, with owner-only permissions) the store at
    // `path`. Missing parent directories are created too. Fails with a clear
    // message if another copy of the game holds the store, or if the file
    // cannot be read, written or recovered.
    static PreferenceOpenResult OpenFile(std::string_view path) noexcept;

    // A store that lives only as long as the object: for tests, headless runs
    // and as the fallback when no file store could be opened.
    static std::unique_ptr<PreferenceStore> OpenInMemory() noexcept;

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) noexcept;
    float GetFloat(std::string_view key, float defaultValue = 0) noexcept;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") noexcept;

    void SetInt(std::string_view key, int value) noexcept;
    // NaN is refused (logged, the previous value is kept): a NaN setting
    // would break the game on every later start.
    void SetFloat(std::string_view key, float value) noexcept;
    void SetString(std::string_view key, std::string_view value) noexcept;

    bool HasKey(std::string_view key) noexcept;
    void DeleteKey(std::string_view key) noexcept;
    void DeleteAll() noexcept;

    // The database file, or empty for an in-memory store.
    const std::string& Path() const noexcept;

private:
    struct Impl;
    explicit PreferenceStore(std::unique_ptr<Impl> impl) noexcept;
    static std::unique_ptr<PreferenceStore> ReadOnlyCopy(const std::string& path, std::string& error);
    std::unique_ptr<Impl> impl_;
};

// $XDG_DATA_HOME/sortie/prefs.sqlite, or $HOME/.local/share/sortie/prefs.sqlite
// when XDG_DATA_HOME is unset, empty or relative. Empty if neither is usable.
std::string DefaultPreferencesPath() noexcept;

// Opens the store at DefaultPreferencesPath().
PreferenceOpenResult OpenDefaultPreferences() noexcept;

// Opens DIR/prefs.sqlite for the player's `--profile DIR` option, creating
// DIR if it does not exist.
PreferenceOpenResult OpenProfilePreferences(std::string_view profileDir) noexcept;

// The session's current store. Until one is installed this is an in-memory
// store, so code that reads settings works with no file at all.
// Install from the main thread, before other threads use Preferences().
PreferenceStore& Preferences() noexcept;

// Makes `store` the current store, closing the previous one. Passing null
// goes back to a fresh in-memory store.
void InstallPreferences(std::unique_ptr<PreferenceStore> store) noexcept;

}  // namespace sortie
