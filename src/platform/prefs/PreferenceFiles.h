#pragma once
// File-system chores behind the preference store: private directories and
// files, the lock that keeps a second copy of the game off a profile, and
// moving a damaged store out of the way. Internal to platform/prefs.
#include <string>

namespace sortie::prefs_files {

// Creates every missing directory of `dir` with mode 0700. Directories that
// already exist are left as they are. False (with `error` set) if a part of
// the path is not a directory or cannot be created.
bool EnsureDirectory(const std::string& dir, std::string& error);

// Creates `path` with mode 0600 if it does not exist; leaves an existing
// file untouched. False (with `error` set) on failure.
bool EnsurePrivateFile(const std::string& path, std::string& error);

// An exclusive advisory lock on a lock file, held for the object's lifetime.
class ProfileLock {
public:
    ProfileLock() = default;
    ~ProfileLock();
    ProfileLock(ProfileLock&& other) noexcept;
    ProfileLock& operator=(ProfileLock&& other) noexcept;
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    // Takes the lock without waiting. On failure `error` says why; when
    // someone else holds it, `heldElsewhere` is set too.
    bool Acquire(const std::string& lockPath, std::string& error, bool& heldElsewhere);
    void Release();

private:
    int fd_ = -1;
};

// Renames the database at `dbPath` (with its -wal and -shm companions, if
// present) to "<dbPath>.broken-YYYYMMDD-HHMMSS", adding "-2", "-3"... if that
// name is taken. Never overwrites anything. Returns the new name of the
// database file, or empty with `error` set.
std::string MoveAside(const std::string& dbPath, std::string& error);

// The directory part of `path` ("." if it has none).
std::string ParentDirectory(const std::string& path);

}  // namespace sortie::prefs_files
