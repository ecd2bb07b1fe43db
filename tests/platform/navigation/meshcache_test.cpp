/*
 * Checks that navigation tiles come out byte for byte the same whether they are made on one
 * thread, made on several or loaded from a cache, and that a changed level or a damaged file leads
 * to a new build. Build runs one builder over the geometry from Floor and returns copies of its
 * tile data, which the tests compare. A later launch is played by making another MeshCache over
 * the same temporary directory, so what it finds must come from disk. The tests that touch the
 * cache create an Engine first and keep it alive throughout.
 */
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshCache.h"
#include "support/TempDir.h"

using namespace sortie;

namespace {

// A floor with a few walls: several tiles, some of them cut by the walls.
nav::Geometry Floor(float wallShift = 0) {
    nav::Geometry g;
    g.AddBox(Mat4(1), Vec3(0, -0.5f, 0), Vec3(60, 1, 60), true);
    // The wall centres fall at x = -20, -8, 4 and 16. The shift moves the four together, so a
    // shifted level differs in position alone, not in its number of boxes.
    for (int i = 0; i < 4; ++i) g.AddBox(Mat4(1), Vec3(-20 + i * 12 + wallShift, 1, 0), Vec3(1, 2, 30), false);
    return g;
}

// Every tile's Detour data, in tile order, to compare two meshes byte for byte.
std::vector<std::vector<unsigned char>> Tiles(const nav::TiledMeshBuilder& b) {
    std::vector<std::vector<unsigned char>> out;
    const dtNavMesh& m = *b.mesh();
    // getMaxTiles counts slots, not tiles in use, and a free slot has no header. The bytes are
    // copied because the mesh goes away with its builder at the end of Build.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) out.emplace_back(t->data, t->data + t->dataSize);
    return out;
}

std::vector<std::vector<unsigned char>> Build(nav::Geometry g, nav::MeshCache* cache, int threads, bool* fromCache = nullptr) {
    nav::TiledMeshBuilder b;
    b.SetCache(cache);
    b.SetBuildThreads(threads);
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal checks need a function that returns void.
    EXPECT_TRUE(b.Build(std::move(g), NavMeshBuildSettings{}, {}, &error)) << error;
    if (fromCache) *fromCache = b.lastBuildFromCache();
    return Tiles(b);
}

bool Logged(const std::string& part) {
    for (const LogEntry& e : LogSink::Instance().Entries())
        if (e.message.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(NavMeshCache, TilesMadeOnManyThreadsAreTheOnesMadeOnOne) {
    const auto one = Build(Floor(), nullptr, 1);
    // Two empty results would compare equal too, so the mesh must really have tiles, and enough of
    // them to share out among four threads.
    ASSERT_GT(one.size(), 4u);
    EXPECT_EQ(Build(Floor(), nullptr, 4), one);
    EXPECT_EQ(Build(Floor(), nullptr, 0), one);
}

TEST(NavMeshCache, AnUnchangedLevelLoadsItsMeshAndAChangedOneIsBuilt) {
    Engine engine;  // for the log
    sortie::testing::TempDir dir;
    // The first cache lives inside the lambda and is gone before the loop starts, leaving its file
    // behind.
    const auto built = [&] {
        nav::MeshCache cache(dir.Path());
        bool fromCache = true;
        auto tiles = Build(Floor(), &cache, 0, &fromCache);
        EXPECT_FALSE(fromCache);
        return tiles;
    }();
    struct Case {
        const char* what;
        float wallShift;
        bool fromCache;
    };
    // The last case shows that building the moved level did not cost the first level its stored
    // mesh.
    for (const Case& c : {Case{"the same level, next launch", 0, true}, Case{"a wall moved", 0.5f, false},
                          Case{"the level as it was", 0, true}}) {
        nav::MeshCache cache(dir.Path());  // a fresh session: only the disk can answer
        bool fromCache = false;
        const auto tiles = Build(Floor(c.wallShift), &cache, 0, &fromCache);
        EXPECT_EQ(fromCache, c.fromCache) << c.what;
        if (c.fromCache) {
            EXPECT_EQ(tiles, built) << c.what;
            EXPECT_EQ(cache.lastSource(), nav::MeshCache::Source::Disk) << c.what;
            bool again = false;
            Build(Floor(c.wallShift), &cache, 0, &again);  // a restart within the session
            EXPECT_TRUE(again);
            EXPECT_EQ(cache.lastSource(), nav::MeshCache::Source::Memory) << c.what;
        }
    }
}

TEST(NavMeshCache, ADamagedFileIsReportedIgnoredAndReplaced) {
    Engine engine;
    sortie::testing::TempDir dir;
    std::string path;
    const auto built = [&] {
        nav::MeshCache cache(dir.Path());
        auto tiles = Build(Floor(), &cache, 0);
        // Takes the file's path from the directory, so the test need not know how the cache names
        // it.
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) path = e.path().string();
        return tiles;
    }();
    ASSERT_FALSE(path.empty());
    const auto size = std::filesystem::file_size(path);
    struct Damage {
        const char* what;
        std::function<void()> apply;
        const char* message;
    };
    const Damage damages[] = {
        {"cut short", [&] { std::filesystem::resize_file(path, size / 2); }, "cut short"},
        {"a byte flipped", [&] {
             // Opened for both reading and writing, because opening for output alone would empty
             // the file.
             std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites the seventh byte from the end and keeps the length, so the damage shows
             // in the check sum and not in the size.
             f.seekp(static_cast<std::streamoff>(size - 7));
             f.put('\x5a');
         }, "check sum"},
        {"another file", [&] { std::ofstream(path, std::ios::trunc) << "not a mesh at all, but long enough to read"; },
         "not a navigation cache"},
        {"empty", [&] { std::ofstream(path, std::ios::trunc); }, "cut short"},
    };
    // Each round damages the file that the round before it wrote anew, so the order of the cases
    // does not matter.
    for (const Damage& d : damages) {
        d.apply();
        // Two cases expect the same message, so entries from an earlier round must not count for
        // this one.
        LogSink::Instance().Clear();
        nav::MeshCache cache(dir.Path());
        bool fromCache = true;
        EXPECT_EQ(Build(Floor(), &cache, 0, &fromCache), built) << d.what;
        EXPECT_FALSE(fromCache) << d.what;
        EXPECT_TRUE(Logged(d.message)) << d.what;
        EXPECT_EQ(std::filesystem::file_size(path), size) << d.what << ": the build writes a sound file again";
    }
}
