/*
 * Keeps finished navigation tiles under a 64-bit key, in memory and, when a folder is set, in one
 * file per key. Find looks in memory first, then reads the file and remembers what it read; Store
 * writes the file and then remembers the mesh. A file is a fixed header followed by the tiles,
 * with a hash over the tiles that is stored on writing and compared on reading. Trouble with a
 * file is logged rather than returned as an error, and a refused file counts as a miss.
 */
#include "platform/navigation/NavMeshCache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"

namespace sortie::nav {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
constexpr uint32_t kFormat = 1;
constexpr size_t kLevelsKeptInMemory = 4;
// No real level comes near these; a file claiming more is damaged.
constexpr uint32_t kMaxTiles = 1u << 14;
// ReadFile tests both limits before it resizes anything, so a damaged count or length cannot ask
// for a huge allocation. This one is 64 MiB for a single tile.
constexpr uint32_t kMaxTileBytes = 64u << 20;

// Written and read as raw bytes, so the order and width of the fields are the file format.
// Changing them needs a new kFormat, or older files would be misread.
struct FileHeader {
    char magic[8];
    uint32_t format;
    uint32_t tileCount;
    uint64_t key;
    uint64_t payloadHash;
};

// Position and length go in ahead of the bytes, so a tile that moved, or bytes that slid from one
// tile into the next, also alter the sum. The order of the tiles counts too.
uint64_t HashOf(const CachedMesh& mesh) {
    KeyHash h;
    for (const TileBlob& t : mesh.tiles) {
        h.AddValue(t.x);
        h.AddValue(t.z);
        h.AddValue(static_cast<uint32_t>(t.data.size()));
        h.Add(t.data.data(), t.data.size());
    }
    return h.value();
}

}  // namespace

// The pieces run together: adding "ab" then "c" gives the same hash as adding "abc". Callers that
// need the boundary to count must add the length as well, as HashOf does.
void KeyHash::Add(const void* bytes, size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        h_ ^= p[i];
        h_ *= 1099511628211ull;
    }
}

std::string MeshCache::PathOf(uint64_t key) const {
    if (folder_.empty()) return {};
    char name[32];
    // Sixteen hex digits padded with zeros, so key 255 becomes 00000000000000ff.navmesh. That is
    // 24 characters and the terminator, which fits the 32 bytes.
    std::snprintf(name, sizeof name, "%016" PRIx64 ".navmesh", key);
    return (std::filesystem::path(folder_) / name).string();
}

std::shared_ptr<const CachedMesh> MeshCache::Find(uint64_t key) {
    lastSource_ = Source::None;
    if (auto it = memory_.find(key); it != memory_.end()) {
        lastSource_ = Source::Memory;
        return it->second;
    }
    std::shared_ptr<const CachedMesh> found = ReadFile(key);
    if (!found) return nullptr;
    lastSource_ = Source::Disk;
    memory_[key] = found;
    order_.push_back(key);
    return found;
}

void MeshCache::Store(uint64_t key, CachedMesh mesh) {
    auto shared = std::make_shared<const CachedMesh>(std::move(mesh));
    WriteFile(key, *shared);
    // A key enters order_ only when it is new to memory_, so the two stay in step. Storing a known
    // key again replaces its mesh but keeps its place in the queue.
    if (!memory_.count(key)) order_.push_back(key);
    memory_[key] = std::move(shared);
    // Drops the keys added first, however recently they were used. Their files stay on disk, and a
    // caller still holding the shared pointer keeps its tiles.
    while (order_.size() > kLevelsKeptInMemory) {
        memory_.erase(order_.front());
        order_.erase(order_.begin());
    }
}

std::shared_ptr<const CachedMesh> MeshCache::ReadFile(uint64_t key) const {
    const std::string path = PathOf(key);
    if (path.empty()) return nullptr;
    std::error_code ec;
    // A missing file is the normal first-launch case, so it returns null without a warning.
    if (!std::filesystem::exists(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    auto refuse = [&](const char* why) -> std::shared_ptr<const CachedMesh> {
        LogWarning("Navigation cache \"" + path + "\" ignored: " + why + "; the mesh is built again");
        return nullptr;
    };
    FileHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return refuse("cut short");
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return refuse("not a navigation cache");
    if (header.format != kFormat) return refuse("made by another version of the game");
    if (header.key != key) return refuse("made for another level");
    if (header.tileCount > kMaxTiles) return refuse("damaged (too many tiles)");
    auto mesh = std::make_shared<CachedMesh>();
    mesh->tiles.resize(header.tileCount);
    for (TileBlob& t : mesh->tiles) {
        int32_t x = 0, z = 0;
        uint32_t size = 0;
        if (!in.read(reinterpret_cast<char*>(&x), sizeof x) || !in.read(reinterpret_cast<char*>(&z), sizeof z) ||
            !in.read(reinterpret_cast<char*>(&size), sizeof size))
            return refuse("cut short");
        if (size == 0 || size > kMaxTileBytes || x < 0 || z < 0) return refuse("damaged (a tile out of range)");
        t.x = x;
        t.z = z;
        t.data.resize(size);
        if (!in.read(reinterpret_cast<char*>(t.data.data()), static_cast<std::streamsize>(size)))
            return refuse("cut short");
    }
    // The last tile must end exactly where the file does. The hash covers only the tiles that were
    // read, so it would not notice extra bytes.
    if (in.peek() != std::char_traits<char>::eof()) return refuse("damaged (trailing bytes)");
    if (HashOf(*mesh) != header.payloadHash) return refuse("damaged (its check sum does not match)");
    return mesh;
}

void MeshCache::WriteFile(uint64_t key, const CachedMesh& mesh) const {
    const std::string path = PathOf(key);
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Written beside and renamed over, so a reader never sees half a file.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        FileHeader header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.format = kFormat;
        header.tileCount = static_cast<uint32_t>(mesh.tiles.size());
        header.key = key;
        header.payloadHash = HashOf(mesh);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (const TileBlob& t : mesh.tiles) {
            const int32_t x = t.x, z = t.z;
            const uint32_t size = static_cast<uint32_t>(t.data.size());
            out.write(reinterpret_cast<const char*>(&x), sizeof x);
            out.write(reinterpret_cast<const char*>(&z), sizeof z);
            out.write(reinterpret_cast<const char*>(&size), sizeof size);
            out.write(reinterpret_cast<const char*>(t.data.data()), static_cast<std::streamsize>(size));
        }
        // Closing flushes what is still buffered, so the stream is tested only afterwards; a full
        // disk may not show before that. A file that could not be opened ends up in the same
        // branch.
        out.close();
        if (!out) {
            std::filesystem::remove(partial, ec);
            LogWarning("Navigation cache \"" + path + "\" not written; the next launch builds the mesh again");
            return;
        }
    }
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        LogWarning("Navigation cache \"" + path + "\" not written; the next launch builds the mesh again");
    }
}

}  // namespace sortie::nav
