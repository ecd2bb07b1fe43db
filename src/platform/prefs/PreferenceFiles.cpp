/*
 * Prepares the directory and file for a preference database, locks the profile and renames a
 * rejected database out of the way, using direct POSIX calls. Failures come back as a false or
 * empty result with a readable message in `error`. PreferenceStore::OpenFile creates the parent
 * directory first, because the lock file lives there too, then takes the lock, and only then
 * creates or moves the database. The state kept between calls is the descriptor inside
 * ProfileLock.
 */
#include "platform/prefs/PreferenceFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sortie::prefs_files {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so even a dangling symbolic link counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

// Rename that refuses to replace an existing file. Falls back to a plain
// rename on file systems without the no-replace flag; the caller has
// checked the target is free and holds the profile lock.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These codes mean the flag is unsupported, so control falls through to the check and plain
    // rename; others, such as EEXIST, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        err = errno;
        return false;
    }
#endif
    if (Exists(to)) {
        err = EEXIST;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // Fifteen characters plus the terminator fit easily. Calls within one second give the same
    // text, which MoveAside resolves with a number.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

std::string ParentDirectory(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/prefs" the substring below would be empty, which EnsureDirectory rejects.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool EnsureDirectory(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "empty directory name";
        return false;
    }
    // Walk the path from the top, creating what is missing.
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Starting at pos + 1 skips a leading slash: "/a/b" gives "/a", then npos, which makes
        // `part` the whole path and ends the loop.
        pos = dir.find('/', pos + 1);
        const std::string part = dir.substr(0, pos);
        if (part.empty() || part == "/") continue;
        struct stat st;
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                error = part + " exists but is not a directory";
                return false;
            }
            continue;
        }
        if (errno != ENOENT) {
            error = "cannot look at " + part + ": " + ErrnoText(errno);
            return false;
        }
        // EEXIST is tolerated because another process may create the name after the stat above.
        if (::mkdir(part.c_str(), 0700) == 0) {
            // The umask may have taken bits away; make it exactly owner-only.
            ::chmod(part.c_str(), 0700);
        } else if (errno != EEXIST) {
            error = "cannot create directory " + part + ": " + ErrnoText(errno);
            return false;
        }
    }
    return true;
}

bool EnsurePrivateFile(const std::string& path, std::string& error) {
    // O_EXCL tells a new file from an existing one, so only a file created here has its mode set.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            error = path + " is a directory";
            return false;
        }
        return true;
    }
    error = "cannot create " + path + ": " + ErrnoText(errno);
    return false;
}

ProfileLock::~ProfileLock() { Release(); }

ProfileLock::ProfileLock(ProfileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
    if (this != &other) {
        // Without this the descriptor already held would leak and its lock would stay taken.
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool ProfileLock::Acquire(const std::string& lockPath, std::string& error, bool& heldElsewhere) {
    // flock treats separate opens of one file as rivals, even within a process, so a lock still
    // held here would block its own renewal.
    Release();
    heldElsewhere = false;
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open lock file " + lockPath + ": " + ErrnoText(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        heldElsewhere = err == EWOULDBLOCK;
        error = heldElsewhere ? "lock file " + lockPath + " is held"
                              : "cannot lock " + lockPath + ": " + ErrnoText(err);
        return false;
    }
    fd_ = fd;
    return true;
}

void ProfileLock::Release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor drops the lock
        // Makes a repeated Release, including the destructor's, do nothing. The lock file stays on
        // disk.
        fd_ = -1;
    }
}

std::string MoveAside(const std::string& dbPath, std::string& error) {
    const std::string stamp = dbPath + ".broken-" + TimeStamp();
    for (int n = 1; n <= 100; ++n) {
        const std::string target = n == 1 ? stamp : stamp + "-" + std::to_string(n);
        // A stray log beside a free-looking name would otherwise be paired with the moved
        // database.
        if (Exists(target) || Exists(target + "-wal") || Exists(target + "-shm")) continue;
        int err = 0;
        if (!RenameNoReplace(dbPath, target, err)) {
            // The name was taken after the check, so try the next number.
            if (err == EEXIST) continue;
            error = "cannot move " + dbPath + " to " + target + ": " + ErrnoText(err);
            return {};
        }
        // The write-ahead log belongs to the old file: left behind, it would be
        // replayed into the fresh store. Keep the pair together under the new name.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::string from = dbPath + suffix;
            if (!Exists(from)) continue;
            if (!RenameNoReplace(from, target + suffix, err)) {
                // The database keeps its new name here; the empty result stops OpenFile from
                // creating a fresh store beside the old log.
                error = "moved " + dbPath + " to " + target + " but cannot move " + from + ": " + ErrnoText(err);
                return {};
            }
        }
        return target;
    }
    error = "cannot find a free name to move " + dbPath + " aside";
    return {};
}

}  // namespace sortie::prefs_files
