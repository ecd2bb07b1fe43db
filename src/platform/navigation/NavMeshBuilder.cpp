/*
 * Turns level triangles into a tiled Detour mesh by way of Recast. Build fixes the settings,
 * bounds and grid, marks and sorts the triangles, then takes the tiles from a cache or makes them
 * on several threads. Update and RebuildTiles later redo just the tiles a change can reach, inside
 * the grid Build laid out, so Build has to succeed first. Making a tile reads shared members and
 * writes to storage owned by its thread, while adding tiles to the mesh stays on the calling
 * thread.
 */
#include "platform/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/navigation/NavigationTypes.h"

namespace sortie::nav {

namespace {

// Recast's own allocations are freed by these when a tile step fails half way.
struct TileParts {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    // Runs on each way out of MakeTile, successful or not. Recast's free functions accept null, so
    // parts not yet allocated need no check.
    ~TileParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Boxes that merely touch count as overlapping, so a carve ending exactly on the tile's limit is
// still applied.
bool Overlaps(const float* amin, const float* amax, Vec3 bmin, Vec3 bmax) {
    return amin[0] <= bmax.x && amax[0] >= bmin.x && amin[1] <= bmax.y && amax[1] >= bmin.y && amin[2] <= bmax.z &&
           amax[2] >= bmin.z;
}

// Empty tiles kept around the level, and metres kept above and below it.
constexpr int kMarginTiles = 2;
constexpr float kHeadroom = 40.0f;

// Tile ids have 22 bits for the tile and its polygons; 14 go to the tile.
constexpr long long kMaxTiles = 1 << 14;

// Widens before subtracting, because the difference of two huge floats of opposite sign could
// overflow to infinity.
double spanOf(const float* lo, const float* hi, int axis) { return static_cast<double>(hi[axis]) - lo[axis]; }

// The tile grid over a span (margins included), counted in double: a level
// kilometres wide must get a refusal, not an overflowed count.
bool CountTiles(double spanX, double spanZ, const NavMeshBuildSettings& s, int& tilesX, int& tilesZ,
                std::string& error) {
    // With 64 cells of 0.25 m a tile is 16 m wide, and a span of 100 m needs ceil(6.25) = 7 tiles.
    const double tileWidth = static_cast<double>(s.tileSize) * s.cellSize;
    // Written as !(tileWidth > 0) so that NaN is refused too; a test for <= 0 would let it
    // through.
    if (!std::isfinite(spanX) || !std::isfinite(spanZ) || !(tileWidth > 0)) {
        error = "level geometry is not finite";
        return false;
    }
    // A span of zero still gets one tile, so neither count can be zero after success.
    const double x = std::max(1.0, std::ceil(spanX / tileWidth));
    const double z = std::max(1.0, std::ceil(spanZ / tileWidth));
    if (x * z > static_cast<double>(kMaxTiles)) {
        error = "level too large for the navigation grid (" + std::to_string(static_cast<long long>(x)) + " x " +
                std::to_string(static_cast<long long>(z)) + " tiles of " + FormatFloat(static_cast<float>(tileWidth)) + " m, more than " + std::to_string(kMaxTiles) + ")";
        return false;
    }
    // Both counts are at least 1 and their product is within kMaxTiles, so each fits an int
    // easily.
    tilesX = static_cast<int>(x);
    tilesZ = static_cast<int>(z);
    return true;
}

// The smallest number of bits whose power of two reaches v: 0 for 0 or 1, 3 for 5, and 3 for 8.
// Stopping at 31 keeps the shift within the width of the type.
int CeilLog2(unsigned v) {
    int bits = 0;
    while (bits < 31 && (1u << bits) < v) ++bits;
    return bits;
}

}  // namespace

// ------------------------------------------------------------------ geometry

void Geometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c, bool isWalkable) {
    // Three floats make a vertex, so with 12 floats stored the next vertex has index 4. Taken
    // before the pushes below, which would shift it.
    const int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : {a, b, c}) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
    }
    tris.push_back(base);
    tris.push_back(base + 1);
    tris.push_back(base + 2);
    // One flag per triangle, in step with tris; IndicesValid refuses geometry where the two
    // disagree.
    walkable.push_back(isWalkable ? 1 : 0);
}

void Geometry::AddBox(const Mat4& localToWorld, Vec3 center, Vec3 size, bool isWalkable) {
    const Vec3 h = size * 0.5f;
    Vec3 corner[8];
    // Bits 0, 1 and 2 of i choose the positive side in x, y and z, so corner 5 lies at +x, -y, +z.
    // The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        corner[i] = Vec3(localToWorld * Vec4(local, 1));
    }
    // Six faces as corner indices; triangles are taken as two-sided.
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : corner) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
    }
    for (const auto& f : faces) {
        // Splits the face into a fan from its first corner: {0, 1, 3, 2} gives triangles 0-1-3 and
        // 0-3-2. This needs the corners listed in order around the face.
        for (int t : {1, 2}) {
            tris.push_back(base + f[0]);
            tris.push_back(base + f[t]);
            tris.push_back(base + f[t + 1]);
            walkable.push_back(isWalkable ? 1 : 0);
        }
    }
}

CarveVolume CarveVolume::Box(const Mat4& localToWorld, Vec3 center, Vec3 size) {
    CarveVolume v;
    const Vec3 h = size * 0.5f;
    // Starts inside out, so the first corner replaces both limits.
    v.boundsMin = Vec3(std::numeric_limits<float>::max());
    v.boundsMax = Vec3(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        Vec3 w = Vec3(localToWorld * Vec4(local, 1));
        v.boundsMin = glm::min(v.boundsMin, w);
        v.boundsMax = glm::max(v.boundsMax, w);
    }
    // The outline seen from above: the bottom face's corners, in order around it.
    static const int ring[4] = {0, 1, 5, 4};
    // The ring visits (-x,-z), (+x,-z), (+x,+z), (-x,+z). Plain index order 0, 1, 4, 5 would cross
    // over itself and not form a convex outline for rcMarkConvexPolyArea.
    for (int i = 0; i < 4; ++i) {
        const int c = ring[i];
        Vec3 local = center + Vec3((c & 1) ? h.x : -h.x, -h.y, (c & 4) ? h.z : -h.z);
        v.footprint[i] = Vec3(localToWorld * Vec4(local, 1));
    }
    // Taken from all eight transformed corners and not from the bottom face, so the range spans
    // the box whatever its rotation.
    v.minY = v.boundsMin.y;
    v.maxY = v.boundsMax.y;
    return v;
}

// baseCenter is the middle of the bottom disc, not of the whole body, so height is added upwards
// from it.
CarveVolume CarveVolume::Cylinder(Vec3 baseCenter, float radius, float height) {
    CarveVolume v;
    v.cylinder = true;
    v.center = baseCenter;
    v.radius = radius;
    v.minY = baseCenter.y;
    v.maxY = baseCenter.y + height;
    v.boundsMin = Vec3(baseCenter.x - radius, v.minY, baseCenter.z - radius);
    v.boundsMax = Vec3(baseCenter.x + radius, v.maxY, baseCenter.z + radius);
    return v;
}

// The tolerance applies to each axis separately, not to the distance between points. A cylinder's
// centre, radius and height range are not compared themselves, because its bounds follow from
// them.
bool CarveVolume::SameAs(const CarveVolume& o, float tolerance) const {
    if (cylinder != o.cylinder) return false;
    auto near = [tolerance](Vec3 a, Vec3 b) { return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(tolerance))); };
    if (!near(boundsMin, o.boundsMin) || !near(boundsMax, o.boundsMax)) return false;
    for (int i = 0; i < 4; ++i)
        if (!near(footprint[i], o.footprint[i])) return false;
    return true;
}

// The mesh comes from dtAllocNavMesh, so it must go back through Detour's own allocator and not
// through delete.
void NavMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }

// ------------------------------------------------------------------ builder

bool FitsTileGrid(Vec3 lo, Vec3 hi, const NavMeshBuildSettings& s, std::string& error) {
    // Build adds kMarginTiles on both sides, hence the factor of two: four extra tile widths per
    // axis with the present value. Height is not tested here; Build checks that on its own.
    const double margin = 2.0 * kMarginTiles * s.tileSize * s.cellSize;
    int x = 0, z = 0;
    return CountTiles(static_cast<double>(hi.x) - lo.x + margin, static_cast<double>(hi.z) - lo.z + margin, s, x, z,
                      error);
}

struct TiledMeshBuilder::Scratch {
    // Passing false turns off Recast's logging and timers.
    rcContext context{false};
    // Filled in by Build and kept, because later updates need the same border size and cell
    // counts. MakeTile copies it and sets the bounds on the copy.
    rcConfig config{};
    std::vector<unsigned char> triangleAreas;  // per source triangle, after the slope test
};

TiledMeshBuilder::TiledMeshBuilder() : scratch_(std::make_unique<Scratch>()) {}
TiledMeshBuilder::~TiledMeshBuilder() = default;

bool TiledMeshBuilder::Build(Geometry geometry, const NavMeshBuildSettings& s, const std::vector<CarveVolume>& carves,
                             std::string* error) {
    settings_ = s;
    geometry_ = std::move(geometry);
    mesh_.reset(dtAllocNavMesh());
    tilesX_ = tilesZ_ = 0;
    tileTriangles_.clear();
    // Setting the tile counts to zero makes Update and RebuildTiles return early until a later
    // Build succeeds.
    auto fail = [&](const std::string& message) {
        if (error) *error = message;
        // An empty mesh keeps every query working (and finding nothing).
        mesh_.reset(dtAllocNavMesh());
        dtNavMeshParams empty{};
        empty.tileWidth = empty.tileHeight = 1;
        empty.maxTiles = 1;
        empty.maxPolys = 1;
        mesh_->init(&empty);
        tilesX_ = tilesZ_ = 0;
        return false;
    };
    // Tested before the config is worked out, since the cell sizes are divisors there.
    if (s.cellSize <= 0 || s.cellHeight <= 0 || s.tileSize < 8 || s.agentHeight <= 0 || s.agentRadius < 0)
        return fail("navigation settings out of range (cell sizes and agent height must be positive)");

    Scratch& sc = *scratch_;
    rcConfig& cfg = sc.config;
    cfg = rcConfig{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Metres become whole cells, rounded to the cautious side. With 0.2 m high cells, a height of
    // 1.7 m gives 8.5 and needs 9 cells, while a climb of 0.5 m gives 2.5 and allows 2. The radius
    // rounds up as well, so 0.4 m over 0.3 m cells becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Twelve metres counted in cells, so 48 with cells of 0.25 m.
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Both areas are counted in cells: isolated regions under 64 are dropped, and regions under
    // 400 are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour takes no more than six vertices per polygon, and dtCreateNavMeshData would refuse a
    // larger value.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileSize;
    // Each tile is computed with extra cells around it, so that eroding by the agent radius sees
    // what lies beyond the edge and neighbouring tiles meet. A radius of 2 cells gives a border of
    // 5, and a tile of 64 cells then has a field 74 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;

    if (geometry_.TriangleCount() == 0 || geometry_.verts.empty()) return fail("no walkable geometry in the level");
    // Has to come before the marking, which follows the indices into verts without checking them.
    if (!IndicesValid(geometry_)) return fail("triangle index out of range");
    MarkWalkableTriangles();

    float bmin[3], bmax[3];
    rcCalcBounds(geometry_.verts.data(), static_cast<int>(geometry_.verts.size() / 3), bmin, bmax);
    // Room around the level, so pieces added later usually fit the same grid
    // (empty tiles cost nothing); heights stay within what a span can hold.
    const float margin = kMarginTiles * s.tileSize * s.cellSize;
    // The greatest height a tile can cover, as Recast stores span heights in a limited number of
    // cells.
    const float maxRange = static_cast<float>(RC_SPAN_MAX_HEIGHT - 1) * s.cellHeight;
    // Up to a quarter of the spare height goes below the level, the rest above, both capped. With
    // a maxRange of 1000 m, a level 10 m tall and an agent of 2 m, a quarter of 988 m exceeds
    // kHeadroom, so below is 40 and above is 42.
    const float below = std::clamp((maxRange - (bmax[1] - bmin[1]) - s.agentHeight) * 0.25f, 0.0f, kHeadroom);
    const float above = std::clamp(maxRange - (bmax[1] - bmin[1]) - below, s.agentHeight, kHeadroom + s.agentHeight);
    // For such a level the clamp has already forced above to agentHeight, which would run past the
    // range, so it is refused before the bounds are widened.
    if (bmax[1] - bmin[1] + s.agentHeight > maxRange) return fail("level too tall for the navigation grid");
    bmin[0] -= margin;
    bmin[2] -= margin;
    bmax[0] += margin;
    bmax[2] += margin;
    bmin[1] -= below;
    bmax[1] += above;
    boundsMin_ = Vec3(bmin[0], bmin[1], bmin[2]);
    boundsMax_ = Vec3(bmax[0], bmax[1], bmax[2]);
    std::string tooLarge;
    if (!CountTiles(spanOf(bmin, bmax, 0), spanOf(bmin, bmax, 2), s, tilesX_, tilesZ_, tooLarge)) return fail(tooLarge);
    // The two share 22 bits. A grid of 30 x 20 = 600 tiles takes 10 bits, giving 1024 tile slots
    // and leaving 12 bits, or 4096 polygons per tile. The limit of 14 tile bits leaves at least 8,
    // or 256 polygons.
    const int tileBits = CeilLog2(static_cast<unsigned>(tilesX_ * tilesZ_));
    const int polyBits = 22 - tileBits;

    meshOrigin_ = Vec3(bmin[0], bmin[1], bmin[2]);
    tileWidth_ = cfg.tileSize * cfg.cs;
    maxTiles_ = 1 << tileBits;
    maxPolys_ = 1 << polyBits;
    if (!InitMesh()) return fail("could not set up the navigation mesh");

    // Depends on the tile counts, the bounds and the border size, so it cannot move above them.
    SortTrianglesIntoTiles();
    lastFromCache_ = false;
    const uint64_t key = cache_ ? KeyOf(carves) : 0;
    if (cache_) {
        if (std::shared_ptr<const CachedMesh> cached = cache_->Find(key)) {
            if (PlaceCachedTiles(*cached)) {
                lastFromCache_ = true;
                return true;
            }
            LogWarning("Navigation cache did not fit the level; the mesh is built again");
            // Some cached tiles may have been placed before one failed, so the mesh is started
            // afresh.
            if (!InitMesh()) return fail("could not set up the navigation mesh");
        }
    }
    CachedMesh keep;
    if (!BuildAllTiles(carves, cache_ ? &keep : nullptr)) return fail("a navigation tile could not be built");
    // Reached after all tiles were made and placed, so a failed build is not stored.
    if (cache_) cache_->Store(key, std::move(keep));
    return true;
}

// Starts an empty mesh from the stored origin, tile width and limits, freeing the one held before.
// Build can therefore call it a second time to drop tiles already placed.
bool TiledMeshBuilder::InitMesh() {
    mesh_.reset(dtAllocNavMesh());
    dtNavMeshParams params{};
    params.orig[0] = meshOrigin_.x;
    params.orig[1] = meshOrigin_.y;
    params.orig[2] = meshOrigin_.z;
    params.tileWidth = params.tileHeight = tileWidth_;
    params.maxTiles = maxTiles_;
    params.maxPolys = maxPolys_;
    return mesh_ && !dtStatusFailed(mesh_->init(&params));
}

uint64_t TiledMeshBuilder::KeyOf(const std::vector<CarveVolume>& carves) const {
    // Everything a tile depends on; a new build format changes the first value.
    KeyHash h;
    h.AddValue(uint32_t{1});
    h.AddValue(DT_NAVMESH_VERSION);
    h.Add(geometry_.verts.data(), geometry_.verts.size() * sizeof(float));
    h.Add(geometry_.tris.data(), geometry_.tris.size() * sizeof(int));
    h.Add(geometry_.walkable.data(), geometry_.walkable.size());
    const NavMeshBuildSettings& s = settings_;
    for (float f : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight}) h.AddValue(f);
    h.AddValue(s.tileSize);
    // The upper bound enters for y alone, because TileBounds uses it as the top of a tile; in x
    // and z the limits follow from the origin and the tile width.
    for (float f : {meshOrigin_.x, meshOrigin_.y, meshOrigin_.z, tileWidth_, boundsMax_.y}) h.AddValue(f);
    for (int i : {maxTiles_, maxPolys_, tilesX_, tilesZ_}) h.AddValue(i);
    h.AddValue(static_cast<uint32_t>(carves.size()));
    for (const CarveVolume& v : carves) {
        // Adds the fields one at a time, since hashing the whole struct would also take in padding
        // bytes, whose values are not defined.
        h.AddValue(static_cast<uint8_t>(v.cylinder));
        for (const Vec3& p : v.footprint) h.Add(&p, sizeof p);
        for (float f : {v.center.x, v.center.y, v.center.z, v.radius, v.minY, v.maxY}) h.AddValue(f);
        for (float f : {v.boundsMin.x, v.boundsMin.y, v.boundsMin.z, v.boundsMax.x, v.boundsMax.y, v.boundsMax.z})
            h.AddValue(f);
    }
    return h.value();
}

// What a worker needs of its own: Recast's context and the per-tile lists.
struct TiledMeshBuilder::TileWork {
    rcContext context{false};
    std::vector<int> tris;
    // One area per triangle, so one entry here for three in tris.
    std::vector<unsigned char> areas;
};

bool TiledMeshBuilder::BuildAllTiles(const std::vector<CarveVolume>& carves, CachedMesh* keep) {
    struct Job {
        int x, z;
        unsigned char* data = nullptr;
        int size = 0;
        bool ok = true;
    };
    // Filled completely before a thread starts, so the jobs do not move in memory while workers
    // write results into them. Tiles reached by no triangle get no job.
    std::vector<Job> jobs;
    for (int tz = 0; tz < tilesZ_; ++tz)
        for (int tx = 0; tx < tilesX_; ++tx)
            if (!tileTriangles_[static_cast<size_t>(tz * tilesX_ + tx)].empty()) jobs.push_back({tx, tz});
    // hardware_concurrency may return 0 when the count is unknown; the clamp below then raises it
    // to 1. It also keeps the number of threads from exceeding the number of jobs.
    int threads = buildThreads_ > 0 ? buildThreads_ : static_cast<int>(std::min(8u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, std::max(1, static_cast<int>(jobs.size())));
    std::atomic<size_t> next{0};
    auto work = [&] {
        TileWork w;
        // The atomic counter gives an index to one worker, so no two threads write the same job,
        // and a slow tile does not hold up the rest.
        for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].ok = MakeTile(jobs[i].x, jobs[i].z, carves, w, jobs[i].data, jobs[i].size);
    };
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        // The calling thread takes a share too, so 8 threads means starting 7. The joins below
        // must finish before the results are read.
        for (int i = 0; i < threads - 1; ++i) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
    // Added in tile order, so polygon references do not depend on which thread finished first.
    bool ok = true;
    for (Job& j : jobs) {
        // After a first failure the remaining buffers are freed, as the mesh does not own them
        // yet. dtFree accepts null, so jobs without data pass through as well.
        if (!ok || !j.ok) {
            ok = false;
            dtFree(j.data);
            continue;
        }
        // Success without data means nothing in the tile is walkable.
        if (!j.data) continue;
        // Copied before placing, because the mesh then owns the buffer and writes its polygon
        // links into it.
        if (keep) keep->tiles.push_back({j.x, j.z, std::vector<unsigned char>(j.data, j.data + j.size)});
        if (!PlaceTile(j.x, j.z, j.data, j.size)) ok = false;
    }
    return ok;
}

bool TiledMeshBuilder::PlaceCachedTiles(const CachedMesh& cached) {
    for (const TileBlob& t : cached.tiles) {
        // A blob shorter than the header could not be read as one below.
        if (t.x >= tilesX_ || t.z >= tilesZ_ || t.data.size() < sizeof(dtMeshHeader)) return false;
        // The mesh frees its tiles itself with Detour's allocator, so it gets its own copy and the
        // cached bytes remain usable for another build.
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.data.size()), DT_ALLOC_PERM));
        if (!data) return false;
        std::memcpy(data, t.data.data(), t.data.size());
        const auto* header = reinterpret_cast<const dtMeshHeader*>(data);
        // addTile places a tile by the coordinates in its header, so these must agree with the
        // blob's. The header's y is the grid's z.
        if (header->x != t.x || header->y != t.z) {
            dtFree(data);
            return false;
        }
        if (!PlaceTile(t.x, t.z, data, static_cast<int>(t.data.size()))) return false;
    }
    return true;
}

bool TiledMeshBuilder::PlaceTile(int tx, int tz, unsigned char* data, int size) {
    // addTile refuses an occupied place, so the old tile goes first. On an empty place the
    // reference is 0, and removeTile then does nothing.
    mesh_->removeTile(mesh_->getTileRefAt(tx, tz, 0), nullptr, nullptr);
    // With DT_TILE_FREE_DATA the mesh takes over the buffer, but not when adding fails, hence the
    // dtFree below. Callers must not touch data after this call in either case.
    if (dtStatusFailed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

bool TiledMeshBuilder::IndicesValid(const Geometry& geometry) const {
    for (int index : geometry.tris)
        if (index < 0 || static_cast<size_t>(index) >= geometry.verts.size() / 3) return false;
    // MarkWalkableTriangles reads walkable by triangle number, so a shorter list would be read
    // past its end.
    return geometry.walkable.size() == geometry.TriangleCount();
}

void TiledMeshBuilder::MarkWalkableTriangles() {
    // Walkable triangles that are too steep become blockers; two-sided, so
    // authored meshes may be wound either way.
    const size_t triCount = geometry_.TriangleCount();
    // The vertical part of a unit normal equals the cosine of the slope. For a maxSlope of 45
    // degrees minUp is about 0.707: a 30 degree ramp has 0.866 and passes, a 60 degree one has 0.5
    // and does not.
    const float minUp = std::cos(settings_.maxSlope * math::kDeg2Rad);
    std::vector<unsigned char>& areas = scratch_->triangleAreas;
    // Triangles left at RC_NULL_AREA are still rasterized by MakeTile, so they block although
    // nobody can walk on them.
    areas.assign(triCount, RC_NULL_AREA);
    for (size_t t = 0; t < triCount; ++t) {
        if (!geometry_.walkable[t]) continue;
        const float* a = &geometry_.verts[static_cast<size_t>(geometry_.tris[t * 3]) * 3];
        const float* b = &geometry_.verts[static_cast<size_t>(geometry_.tris[t * 3 + 1]) * 3];
        const float* c = &geometry_.verts[static_cast<size_t>(geometry_.tris[t * 3 + 2]) * 3];
        Vec3 n = glm::cross(Vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        const float len = glm::length(n);
        // A triangle without area has a zero normal; testing len first avoids the division and
        // leaves it unwalkable.
        if (len > 0 && std::fabs(n.y) / len > minUp) areas[t] = kWalkableArea;
    }
}

bool TiledMeshBuilder::TileRange(Vec3 lo, Vec3 hi, float reach, int& x0, int& x1, int& z0, int& z1) const {
    if (tilesX_ == 0) return false;
    const float width = settings_.tileSize * settings_.cellSize;
    // Without this test the clamps below would pull a box lying wholly outside onto the outermost
    // tiles.
    if (hi.x + reach < boundsMin_.x || lo.x - reach > boundsMin_.x + width * tilesX_ ||
        hi.z + reach < boundsMin_.z || lo.z - reach > boundsMin_.z + width * tilesZ_)
        return false;
    // With 16 m tiles from 0 and a reach of 2 m, a box from x = 15 to 20 widens to 13 to 22 and
    // touches tiles 0 and 1. The clamp handles boxes partly outside the grid.
    x0 = std::clamp(static_cast<int>(std::floor((lo.x - reach - boundsMin_.x) / width)), 0, tilesX_ - 1);
    x1 = std::clamp(static_cast<int>(std::floor((hi.x + reach - boundsMin_.x) / width)), 0, tilesX_ - 1);
    z0 = std::clamp(static_cast<int>(std::floor((lo.z - reach - boundsMin_.z) / width)), 0, tilesZ_ - 1);
    z1 = std::clamp(static_cast<int>(std::floor((hi.z + reach - boundsMin_.z) / width)), 0, tilesZ_ - 1);
    return true;
}

bool TiledMeshBuilder::Update(Geometry geometry, const std::vector<Region>& changed,
                              const std::vector<CarveVolume>& carves, int* rebuiltTiles) {
    if (rebuiltTiles) *rebuiltTiles = 0;
    // The tests up to the move below change nothing in the builder, so after false the old
    // geometry and mesh are still in use and a full Build can follow.
    if (!mesh_ || tilesX_ == 0 || geometry.TriangleCount() == 0 || !IndicesValid(geometry)) return false;
    float bmin[3], bmax[3];
    rcCalcBounds(geometry.verts.data(), static_cast<int>(geometry.verts.size() / 3), bmin, bmax);
    // Tiles keep their place and height range, so the new geometry must fit them.
    const float width = settings_.tileSize * settings_.cellSize;
    // The top is compared with agentHeight to spare, which is the least room Build leaves above a
    // level.
    if (bmin[0] < boundsMin_.x || bmin[1] < boundsMin_.y || bmin[2] < boundsMin_.z ||
        bmax[0] > boundsMin_.x + width * tilesX_ || bmax[2] > boundsMin_.z + width * tilesZ_ ||
        bmax[1] > boundsMax_.y - settings_.agentHeight)
        return false;
    // The area marks and the tile lists are both indexed by triangle number, so they must be
    // redone for the new geometry before a tile is built.
    geometry_ = std::move(geometry);
    MarkWalkableTriangles();
    SortTrianglesIntoTiles();
    // Geometry reaches into neighbouring tiles as far as their borders.
    const float reach = static_cast<float>(scratch_->config.borderSize) * settings_.cellSize;
    // Marking first and building afterwards means that a tile touched by several regions is
    // rebuilt once.
    std::vector<char> dirty(static_cast<size_t>(tilesX_ * tilesZ_), 0);
    for (const Region& r : changed) {
        int x0, x1, z0, z1;
        if (!TileRange(r.min, r.max, reach, x0, x1, z0, z1)) continue;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) dirty[static_cast<size_t>(z * tilesX_ + x)] = 1;
    }
    int rebuilt = 0;
    for (int z = 0; z < tilesZ_; ++z)
        for (int x = 0; x < tilesX_; ++x)
            if (dirty[static_cast<size_t>(z * tilesX_ + x)] && BuildTile(x, z, carves)) ++rebuilt;
    if (rebuiltTiles) *rebuiltTiles = rebuilt;
    return true;
}

void TiledMeshBuilder::TileBounds(int tx, int tz, float* bmin, float* bmax) const {
    const float width = settings_.tileSize * settings_.cellSize;
    // Tile 3 of width 16 m from an origin of -32 runs from 16 to 32. The border is left out,
    // MakeTile adds it, and the height range is the same for all tiles.
    bmin[0] = boundsMin_.x + tx * width;
    bmin[1] = boundsMin_.y;
    bmin[2] = boundsMin_.z + tz * width;
    bmax[0] = bmin[0] + width;
    bmax[1] = boundsMax_.y;
    bmax[2] = bmin[2] + width;
}

void TiledMeshBuilder::SortTrianglesIntoTiles() {
    tileTriangles_.assign(static_cast<size_t>(tilesX_ * tilesZ_), {});
    const float width = settings_.tileSize * settings_.cellSize;
    const float border = static_cast<float>(scratch_->config.borderSize) * settings_.cellSize;
    const size_t count = geometry_.TriangleCount();
    for (size_t t = 0; t < count; ++t) {
        // Holds x and z, since the grid has no layers in height.
        float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float hi[2] = {-lo[0], -lo[1]};
        for (int k = 0; k < 3; ++k) {
            const float* v = &geometry_.verts[static_cast<size_t>(geometry_.tris[t * 3 + k]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // Widened by the border, because a tile also rasterizes what lies just outside it. With 16
        // m tiles from 0 and a border of 1.5 m, a triangle from x = 15 to 15.5 is listed in tiles
        // 0 and 1.
        const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - boundsMin_.x) / width)), 0, tilesX_ - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - boundsMin_.x) / width)), 0, tilesX_ - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - boundsMin_.z) / width)), 0, tilesZ_ - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - boundsMin_.z) / width)), 0, tilesZ_ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) tileTriangles_[static_cast<size_t>(z * tilesX_ + x)].push_back(static_cast<int>(t));
    }
}

// Works on the geometry kept from the last Build or Update. Tiles are made from scratch, so carves
// has to be the full current list: a volume left out disappears from the rebuilt tiles.
int TiledMeshBuilder::RebuildTiles(Vec3 lo, Vec3 hi, const std::vector<CarveVolume>& carves) {
    if (!mesh_) return 0;
    // A carve reaches into the neighbouring tiles' borders too.
    const float reach = static_cast<float>(scratch_->config.borderSize) * settings_.cellSize;
    int x0, x1, z0, z1;
    if (!TileRange(lo, hi, reach, x0, x1, z0, z1)) return 0;
    int rebuilt = 0;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (BuildTile(x, z, carves)) ++rebuilt;
    return rebuilt;
}

bool TiledMeshBuilder::BuildTile(int tx, int tz, const std::vector<CarveVolume>& carves) {
    // Kept between calls so that its lists reuse their memory.
    static thread_local TileWork work;
    unsigned char* data = nullptr;
    int size = 0;
    if (!MakeTile(tx, tz, carves, work, data, size)) {
        // A tile that could not be made is taken out, so agents do not walk on ground that is out
        // of date.
        mesh_->removeTile(mesh_->getTileRefAt(tx, tz, 0), nullptr, nullptr);
        return false;
    }
    if (!data) {
        // Nothing walkable is left here, for instance after a carve covered it all, so the old
        // tile must go. This counts as a successful rebuild.
        mesh_->removeTile(mesh_->getTileRefAt(tx, tz, 0), nullptr, nullptr);
        return true;
    }
    return PlaceTile(tx, tz, data, size);
}

bool TiledMeshBuilder::MakeTile(int tx, int tz, const std::vector<CarveVolume>& carves, TileWork& sc,
                                unsigned char*& data, int& dataSize) const {
    // True with data still null means there is nothing to walk on, and false means a step failed.
    // When data is set, it belongs to the caller until PlaceTile takes it.
    data = nullptr;
    dataSize = 0;
    rcContext* ctx = &sc.context;
    // A copy, because the bounds differ per tile and other threads may be reading the shared
    // config.
    rcConfig cfg = scratch_->config;

    const std::vector<int>& triangles = tileTriangles_[static_cast<size_t>(tz * tilesX_ + tx)];
    if (triangles.empty()) return true;
    float tileMin[3], tileMax[3];
    TileBounds(tx, tz, tileMin, tileMax);
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Grows in x and z to match cfg.width and cfg.height, which already include the border on both
    // sides.
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    TileParts parts;
    parts.solid = rcAllocHeightfield();
    if (!parts.solid || !rcCreateHeightfield(ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    sc.tris.clear();
    sc.areas.clear();
    for (int t : triangles) {
        // Gathers just the indices; they still refer to the full vertex list, which is passed
        // whole.
        for (int k = 0; k < 3; ++k) sc.tris.push_back(geometry_.tris[static_cast<size_t>(t) * 3 + k]);
        sc.areas.push_back(scratch_->triangleAreas[static_cast<size_t>(t)]);
    }
    if (!rcRasterizeTriangles(ctx, geometry_.verts.data(), static_cast<int>(geometry_.verts.size() / 3), sc.tris.data(),
                              sc.areas.data(), static_cast<int>(sc.areas.size()), *parts.solid, cfg.walkableClimb))
        return false;
    // This filter can make spans walkable again, such as a kerb no higher than the climb, so it
    // runs before the two that take spans away. After the ledge filter it would undo part of that
    // work.
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
        return false;
    // Later steps use the compact form, so the large field is released early. Setting it to null
    // keeps the TileParts destructor from freeing it twice.
    rcFreeHeightField(parts.solid);
    parts.solid = nullptr;

    // Carve before keeping the agent radius clear, so agents keep their
    // radius from the obstacle as they do from walls.
    for (const CarveVolume& v : carves) {
        if (!Overlaps(cfg.bmin, cfg.bmax, v.boundsMin, v.boundsMax)) continue;
        // Starts one climb lower, so that floor slightly beneath the obstacle's base is carved
        // too. A base at 1.0 with a climb of 0.4 is marked from 0.6.
        const float hmin = v.minY - settings_.maxClimb;
        if (v.cylinder) {
            float pos[3] = {v.center.x, hmin, v.center.z};
            // Recast wants a height above pos, so it is measured from the lowered base and the top
            // stays at maxY.
            rcMarkCylinderArea(ctx, pos, v.radius, v.maxY - hmin, RC_NULL_AREA, *parts.compact);
        } else {
            float outline[12];
            for (int i = 0; i < 4; ++i) {
                outline[i * 3] = v.footprint[i].x;
                outline[i * 3 + 1] = v.footprint[i].y;
                outline[i * 3 + 2] = v.footprint[i].z;
            }
            // The outline counts in x and z alone; hmin and maxY set the vertical range.
            rcMarkConvexPolyArea(ctx, outline, 4, hmin, v.maxY, RC_NULL_AREA, *parts.compact);
        }
    }
    if (!rcErodeWalkableArea(ctx, cfg.walkableRadius, *parts.compact)) return false;
    // rcBuildRegions grows its regions from this distance field, so the field has to exist first.
    if (!rcBuildDistanceField(ctx, *parts.compact)) return false;
    if (!rcBuildRegions(ctx, *parts.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    parts.contours = rcAllocContourSet();
    if (!parts.contours ||
        !rcBuildContours(ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours))
        return false;
    if (parts.contours->nconts == 0) return true;  // nothing walkable in this tile
    parts.polys = rcAllocPolyMesh();
    if (!parts.polys || !rcBuildPolyMesh(ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys)) return false;
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(ctx, *parts.polys, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail))
        return false;
    if (parts.polys->npolys == 0) return true;
    if (parts.polys->nverts >= 0xffff) return false;  // tile vertices are 16-bit

    // Detour's standard query filter skips polygons without a matching flag, so an area other than
    // kWalkableArea is left out of paths.
    for (int i = 0; i < parts.polys->npolys; ++i)
        parts.polys->flags[i] = parts.polys->areas[i] == kWalkableArea ? kWalkFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = settings_.agentHeight;
    params.walkableRadius = settings_.agentRadius;
    params.walkableClimb = settings_.maxClimb;
    params.tileX = tx;
    // Detour's second tile axis is the world's z.
    params.tileY = tz;
    params.tileLayer = 0;
    // The polygon mesh has the border already trimmed off, whereas cfg.bmin and cfg.bmax still
    // include it.
    rcVcopy(params.bmin, parts.polys->bmin);
    rcVcopy(params.bmax, parts.polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    // The buffer comes from Detour's allocator, so it must be released with dtFree or handed to a
    // mesh.
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        data = nullptr;
        return false;
    }
    return true;
}

int TiledMeshBuilder::builtTileCount() const {
    if (!mesh_) return 0;
    // The const reference selects the public getTile; the non-const one is private to dtNavMesh.
    const dtNavMesh& m = *mesh_;
    int count = 0;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) ++count;
    return count;
}

}  // namespace sortie::nav
