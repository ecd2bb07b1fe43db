#pragma once
// Built navigation tiles kept by the level geometry they came from, so a
// level that has not changed loads its mesh instead of building it again:
// in memory for restarts within a session, and in a cache folder on disk
// for the next launch. The key covers everything a tile depends on (the
// walkable geometry, the build settings, carved obstacles and the format),
// so any change to the level makes a new key and a fresh build.
//
// A cache file that cannot be read (cut short, damaged, another format) is
// reported once, ignored and replaced by the next build; a folder that
// cannot be written only costs the next launch a build.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sortie::nav {

struct TileBlob {
    int x = 0, z = 0;
    std::vector<unsigned char> data;  // Detour tile data, as made by dtCreateNavMeshData
};

struct CachedMesh {
    std::vector<TileBlob> tiles;  // in build order
};

// A 64-bit FNV-1a hash, fed piece by piece.
class KeyHash {
public:
    void Add(const void* bytes, size_t size);
    template <class T>
    void AddValue(const T& v) {
        Add(&v, sizeof v);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ull;
};

class MeshCache {
public:
    // Files go to `folder` (made when needed); empty keeps the cache in memory only.
    explicit MeshCache(std::string folder = {}) : folder_(std::move(folder)) {}
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    const std::string& folder() const { return folder_; }

    // The tiles stored under `key`, from memory or disk; null when there are none.
    std::shared_ptr<const CachedMesh> Find(uint64_t key);
    void Store(uint64_t key, CachedMesh mesh);
    // The file a key is kept in (empty without a folder).
    std::string PathOf(uint64_t key) const;
    // How the last Find was answered, for logs and benchmarks.
    enum class Source { None, Memory, Disk };
    Source lastSource() const { return lastSource_; }

private:
    std::shared_ptr<const CachedMesh> ReadFile(uint64_t key) const;
    void WriteFile(uint64_t key, const CachedMesh& mesh) const;

    std::string folder_;
    std::map<uint64_t, std::shared_ptr<const CachedMesh>> memory_;
    std::vector<uint64_t> order_;  // oldest first, to bound the memory kept
    Source lastSource_ = Source::None;
};

}  // namespace sortie::nav
