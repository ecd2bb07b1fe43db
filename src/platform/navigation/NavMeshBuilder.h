#pragma once
// Turns the level's walkable geometry (a world-space triangle soup) into a
// tiled navigation mesh for soldier-sized agents. A whole build makes its
// tiles side by side on worker threads and adds them in a fixed order, so
// the mesh is the same however many threads made it; with a cache, an
// unchanged level takes its tiles from there instead. A carving obstacle
// that appears, moves or goes away only costs the tiles under it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/NavMeshCache.h"

class dtNavMesh;

namespace sortie {

// Sizes of the agents the mesh is built for, and the voxel resolution.
// The defaults suit human-sized soldiers on levels of a few hundred metres:
// a 0.2 m grid keeps doorways of 0.9 m open while a 300 m level stays at
// about 550 tiles of 12.8 m.
struct NavMeshBuildSettings {
    float agentRadius = 0.4f;   // metres kept clear of walls
    float agentHeight = 1.8f;   // headroom needed to pass under something
    float maxClimb = 0.4f;      // highest step walked up or down
    float maxSlope = 45.0f;     // steepest walkable ground, degrees
    float cellSize = 0.2f;      // horizontal voxel size
    float cellHeight = 0.05f;   // vertical voxel size: the mesh floats at most this far above the ground
    int tileSize = 64;          // tile width in cells
};

namespace nav {

// Walkable surfaces and solid blockers gathered from the level.
struct Geometry {
    std::vector<float> verts;     // x, y, z per vertex, world space
    std::vector<int> tris;        // three vertex indices per triangle
    std::vector<uint8_t> walkable;  // per triangle: 1 = may be walked on (if flat enough), 0 = blocks only

    void AddTriangle(Vec3 a, Vec3 b, Vec3 c, bool isWalkable);
    // A box of `size` centred on `center` in the space of `localToWorld`.
    void AddBox(const Mat4& localToWorld, Vec3 center, Vec3 size, bool isWalkable);
    size_t TriangleCount() const { return tris.size() / 3; }
};

// A volume cut out of the walkable area (before the agent radius is kept
// clear, so agents pass the obstacle at their radius).
struct CarveVolume {
    bool cylinder = false;
    Vec3 footprint[4];  // box: the four corners of its outline seen from above
    Vec3 center{0};     // cylinder: centre of its base
    float radius = 0;   // cylinder
    float minY = 0, maxY = 0;
    Vec3 boundsMin{0}, boundsMax{0};  // world-space box around the volume

    static CarveVolume Box(const Mat4& localToWorld, Vec3 center, Vec3 size);
    static CarveVolume Cylinder(Vec3 baseCenter, float radius, float height);
    bool SameAs(const CarveVolume& other, float tolerance) const;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Whether a level whose walkable geometry spans lo ... hi fits the tile grid
// Build makes; `error` says why not. Content checks ask before any build.
bool FitsTileGrid(Vec3 lo, Vec3 hi, const NavMeshBuildSettings& settings, std::string& error);

class TiledMeshBuilder {
public:
    TiledMeshBuilder();
    ~TiledMeshBuilder();
    TiledMeshBuilder(const TiledMeshBuilder&) = delete;
    TiledMeshBuilder& operator=(const TiledMeshBuilder&) = delete;

    // Builds every tile. Without any geometry the result is an empty mesh
    // (no tiles), which every query treats as "nowhere to walk".
    bool Build(Geometry geometry, const NavMeshBuildSettings& settings, const std::vector<CarveVolume>& carves,
               std::string* error);
    // Rebuilds the tiles touching the world-space box; returns how many.
    int RebuildTiles(Vec3 boundsMin, Vec3 boundsMax, const std::vector<CarveVolume>& carves);
    // Takes new geometry and rebuilds only the tiles that the `changed`
    // world-space boxes touch. False, changing nothing, when the geometry no
    // longer fits the tile grid (or is empty or malformed): Build then.
    struct Region {
        Vec3 min, max;
    };
    bool Update(Geometry geometry, const std::vector<Region>& changed, const std::vector<CarveVolume>& carves,
                int* rebuiltTiles);

    // Where whole builds look for and keep their tiles (null: always build).
    void SetCache(MeshCache* cache) { cache_ = cache; }
    // Worker threads for a whole build; 0 takes what the machine offers (up to 8).
    void SetBuildThreads(int threads) { buildThreads_ = threads; }
    // Whether the last whole build took its tiles from the cache.
    bool lastBuildFromCache() const { return lastFromCache_; }

    dtNavMesh* mesh() const { return mesh_.get(); }
    int tileCount() const { return tilesX_ * tilesZ_; }
    int builtTileCount() const;  // tiles that hold walkable polygons
    const NavMeshBuildSettings& settings() const { return settings_; }

private:
    struct TileWork;
    bool BuildTile(int tx, int tz, const std::vector<CarveVolume>& carves);
    // Makes one tile's Detour data without touching the mesh (safe on a worker thread).
    bool MakeTile(int tx, int tz, const std::vector<CarveVolume>& carves, TileWork& work, unsigned char*& data,
                  int& size) const;
    bool PlaceTile(int tx, int tz, unsigned char* data, int size);
    bool BuildAllTiles(const std::vector<CarveVolume>& carves, CachedMesh* keep);
    bool PlaceCachedTiles(const CachedMesh& cached);
    bool InitMesh();
    uint64_t KeyOf(const std::vector<CarveVolume>& carves) const;
    void TileBounds(int tx, int tz, float* bmin, float* bmax) const;
    void SortTrianglesIntoTiles();
    void MarkWalkableTriangles();
    bool IndicesValid(const Geometry& geometry) const;
    // Tiles whose area, widened by `reach`, meets the box; false when none does.
    bool TileRange(Vec3 lo, Vec3 hi, float reach, int& x0, int& x1, int& z0, int& z1) const;

    struct Scratch;
    NavMeshBuildSettings settings_;
    Geometry geometry_;
    NavMeshPtr mesh_;
    std::unique_ptr<Scratch> scratch_;
    MeshCache* cache_ = nullptr;
    int buildThreads_ = 0;
    bool lastFromCache_ = false;
    Vec3 meshOrigin_{0};  // what the Detour mesh was set up with
    float tileWidth_ = 0;
    int maxTiles_ = 0, maxPolys_ = 0;
    Vec3 boundsMin_{0}, boundsMax_{0};
    int tilesX_ = 0, tilesZ_ = 0;
    std::vector<std::vector<int>> tileTriangles_;  // triangle indices overlapping each tile and its border
};

}  // namespace nav
}  // namespace sortie
