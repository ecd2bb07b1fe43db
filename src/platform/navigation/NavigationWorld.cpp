/*
 * Keeps a walkable mesh in step with the scene's sources and obstacles, answers path queries on it
 * and moves agents across it each frame. Mesh changes are noted as flags and dirty bounds, then
 * applied by the next query or frame. Every agent has two corridors: its planned path in the agent
 * state, and the crowd's own corridor, which holds its position on the mesh. Each step turns the
 * path into a requested velocity, lets the crowd resolve it against neighbours, then moves the
 * path along to the resulting position. Transforms are written once per frame, and a later change
 * to one is read as a move made by other code. The query, the filter and one set of scratch
 * buffers are shared, so a result must be used or copied before the next query.
 */
#include "platform/navigation/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/navigation/AgentState.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSource.h"

namespace sortie {

using nav::FromFloats;
using nav::ToFloats;

namespace {

// How far from an agent (or a path start) the mesh is looked for.
const Vec3 kPlaceHalfExtents{1.0f, 2.0f, 1.0f};
// How far from a destination: a point in the air or inside a wall still
// finds the ground next to it.
const Vec3 kDestinationHalfExtents{5.0f, 10.0f, 5.0f};
// Size of the query's node pool. A search that uses it up still succeeds, but with a route that
// stops short, which FindRoute then reports as PathPartial.
constexpr int kMaxSearchNodes = 8192;
// Long frames are walked in steps of at most this, so agents keep to their path.
constexpr float kMaxStep = 0.05f;
// An arrived agent pushed farther than this walks back.
constexpr float kArriveHold = 0.1f;
// An agent this close to its stopping point is put on it.
constexpr float kSnapDistance = 0.01f;
// Carving obstacles that moved less than this keep their hole.
constexpr float kCarveTolerance = 0.05f;
// Given to the crowd as its largest agent radius; it sizes its own polygon searches and its
// neighbour grid from this.
constexpr float kCrowdPlacementRadius = 1.0f;

// Ignores height, so an agent on a slope or a target slightly above the ground is compared by its
// ground position alone.
float HorizontalDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

std::string Where(Vec3 p) {
    std::string text(1, '(');
    text += FormatFloat(p.x);
    text += ", ";
    text += FormatFloat(p.y);
    text += ", ";
    text += FormatFloat(p.z);
    text += ')';
    return text;
}

// Points are packed as three floats each. Zero or one point gives 0, because the loop starts at
// the second.
float Length(const float* points, int count) {
    float sum = 0;
    for (int i = 1; i < count; ++i) sum += dtVdist(&points[(i - 1) * 3], &points[i * 3]);
    return sum;
}

// Avoidance settings: 0 for agents near the crowd's focus, 1 for far ones.
constexpr unsigned char kNearAvoidance = 0, kFarAvoidance = 1;

// Sizes are raised to a small minimum and speeds to zero, so odd component values still give the
// crowd usable numbers. The neighbour range grows with the radius: 0.5 m gives 6 m near and 3 m
// far. Steer overrides updateFlags later, depending on whether there are neighbours.
dtCrowdAgentParams AgentParams(const NavMeshAgent& a, bool far) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    // A far agent looks half as far for neighbours, so it has fewer of them.
    p.collisionQueryRange = p.radius * (far ? 6.0f : 12.0f);
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = far ? kFarAvoidance : kNearAvoidance;
    p.queryFilterType = 0;
    return p;
}

// Parameters for an obstacle that agents steer around. Speed, acceleration and update flags stay
// zero, so the disc plans no movement of its own; it is there to be seen as a neighbour.
dtCrowdAgentParams DiscParams(float radius, float height) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, radius);
    p.height = std::max(0.1f, height);
    p.collisionQueryRange = p.radius * 2.0f;
    p.pathOptimizationRange = p.radius;
    return p;
}

// Clears the actual, desired and planned velocities together. Leaving one would let the agent
// drift on, or make its neighbours avoid a movement that has ended.
void HoldStill(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
}

}  // namespace

// Working memory for queries, kept in one piece to avoid allocating on each call. Methods that
// share it overwrite each other's results: PlanPath copies polys into the agent's corridor, and
// AgentPath copies the points out, before returning.
struct NavigationWorld::Scratch {
    dtQueryFilter filter;
    dtPolyRef polys[nav::kMaxPathPolys];
    float straight[nav::kMaxPathPolys * 3];
    unsigned char straightFlags[nav::kMaxPathPolys];
    dtPolyRef straightRefs[nav::kMaxPathPolys];
};

// A planned route: the polygons, where it ends, and whether that is where
// it was asked to go.
struct Route {
    int count = 0;
    float end[3] = {0, 0, 0};
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

namespace {

// Finds the mesh point nearest the target, then searches for a route to its polygon. Returns
// false, leaving route's count and status untouched, when nothing walkable is near the target or
// no route comes back. The polygons go into polys, which must hold kMaxPathPolys entries.
bool FindRoute(const dtNavMeshQuery& query, const dtQueryFilter& filter, dtPolyRef startRef, const float* startPos,
               Vec3 target, float radius, float height, float cellSize, dtPolyRef* polys, Route& route) {
    float ext[3], center[3], endPos[3];
    ToFloats(kDestinationHalfExtents, ext);
    ToFloats(target, center);
    dtPolyRef endRef = 0;
    if (dtStatusFailed(query.findNearestPoly(center, ext, &filter, &endRef, endPos)) || !endRef) return false;
    int n = 0;
    const dtStatus status = query.findPath(startRef, endRef, startPos, endPos, &filter, polys, &n, nav::kMaxPathPolys);
    if (dtStatusFailed(status) || n == 0) return false;
    // When the destination can't be reached, findPath still succeeds, with a route to the polygon
    // it got closest with. The last polygon therefore tells the two cases apart, and a partial
    // route ends at that polygon's point closest to the destination.
    const bool reached = polys[n - 1] == endRef;
    if (reached) {
        dtVcopy(route.end, endPos);
    } else if (dtStatusFailed(query.closestPointOnPoly(polys[n - 1], endPos, route.end, nullptr))) {
        return false;
    }
    // A destination farther from the mesh than an agent could reach out to
    // is off the mesh: the route only gets near it.
    const Vec3 ground = FromFloats(endPos);
    // With a radius of 0.5 and a cell size of 0.2 the allowance is 0.5 + 0.4 = 0.9 m. A target 1 m
    // beyond the edge of the mesh gives PathPartial even though the route reaches the nearest
    // polygon.
    const bool onMesh = HorizontalDistance(ground, target) <= radius + 2 * cellSize && std::fabs(ground.y - target.y) <= height;
    route.count = n;
    route.status = reached && onMesh ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ life

NavigationWorld::NavigationWorld() : scratch_(std::make_unique<Scratch>()) {
    // Built meshes are kept for the session, and on disk when the session has a cache folder.
    if (const Engine* engine = Engine::CurrentOrNull(); engine && !engine->cacheFolder().empty())
        meshCache_.SetFolder(engine->cacheFolder() + "/navigation");
    // The builder keeps a pointer to the cache, so the cache must stay in place as long as the
    // builder is used.
    builder_.SetCache(&meshCache_);
    scratch_->filter.setIncludeFlags(nav::kWalkFlag);
    scratch_->filter.setExcludeFlags(0);
    // Allocated here but not usable until Rebuild calls init on it; built_ guards the lookups
    // until then.
    query_ = dtAllocNavMeshQuery();
}

NavigationWorld::~NavigationWorld() {
    // Agents can outlive the world, so their pointer back to it is cleared first.
    for (NavMeshAgent* a : agents_) a->world_ = nullptr;
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

void NavigationWorld::SetSettings(const NavMeshBuildSettings& settings) {
    settings_ = settings;
    RequestRebuild();
}

// Differs from EnsureBuilt in one case: changed sources lead to a full rebuild here, where
// EnsureBuilt would first try to update the affected tiles in the existing grid.
void NavigationWorld::SceneLoaded() {
    // A new level gets a grid fitted to it.
    if (rebuildPending_ || sourcesChanged_ || !built_) Rebuild();
}

// Does nothing when the mesh is current, so queries can call it every time. A full rebuild comes
// first because it gathers the sources as well and clears sourcesChanged_.
void NavigationWorld::EnsureBuilt() {
    if (rebuildPending_ || !built_) Rebuild();
    else if (sourcesChanged_) UpdateSources();
}

// Returns the volumes as last recorded, not where the obstacles are now. UpdateObstacles and
// Rebuild must refresh carvedVolume_ before they call this.
std::vector<nav::CarveVolume> NavigationWorld::CarvedVolumes() const {
    std::vector<nav::CarveVolume> out;
    for (const NavMeshObstacle* o : obstacles_)
        if (o->carved_) out.push_back(o->carvedVolume_);
    return out;
}

void NavigationWorld::GatherSources(nav::Geometry& geometry, std::vector<nav::TiledMeshBuilder::Region>* changed) {
    for (NavMeshSource* source : sources_) {
        if (!source->IsLive()) continue;
        const size_t firstVertex = geometry.verts.size();
        std::string error;
        if (!source->AppendTo(geometry, &error)) {
            LogError("Navigation source on \"" + source->gameObject().name + "\" left out: " + error);
            continue;
        }
        // Starts inverted so that the first vertex sets both corners. The lower limit is the
        // negated maximum, since min() for floats is the smallest positive value.
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t i = firstVertex; i + 2 < geometry.verts.size(); i += 3) {
            const Vec3 v = FromFloats(&geometry.verts[i]);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        // A source that added no vertices would leave the box inverted, so it shrinks to the
        // source's position.
        if (firstVertex == geometry.verts.size()) lo = hi = source->transform().position();
        const bool same = source->built_ && lo == source->builtMin_ && hi == source->builtMax_;
        if (changed && !same) {
            if (source->built_) changed->push_back({source->builtMin_, source->builtMax_});
            changed->push_back({lo, hi});
        }
        source->built_ = true;
        source->builtMin_ = lo;
        source->builtMax_ = hi;
    }
}

// Updates the tiles touched by sources that were added, moved or removed. If no bounds changed,
// the mesh and all paths stay as they are.
void NavigationWorld::UpdateSources() {
    sourcesChanged_ = false;
    // Removed sources are no longer in sources_, so their last bounds are the one record of which
    // tiles still contain them.
    std::vector<nav::TiledMeshBuilder::Region> changed = std::move(removedSources_);
    removedSources_.clear();
    nav::Geometry geometry;
    GatherSources(geometry, &changed);
    if (changed.empty()) return;
    int tiles = 0;
    if (!builder_.Update(std::move(geometry), changed, CarvedVolumes(), &tiles)) {
        Rebuild();  // outside the grid built so far
        return;
    }
    tilesRebuilt_ += tiles;
    ++meshVersion_;
    // Agents whose corridors avoid the rebuilt tiles keep their paths; the rest plan again from
    // where they stand.
    ReplanAll(true);
}

// Builds the whole mesh from the current sources and carving obstacles, then sets up the query and
// the crowd on it. Pending flags and dirty regions are dropped at the start, because the full
// build covers them.
void NavigationWorld::Rebuild() {
    rebuildPending_ = false;
    sourcesChanged_ = false;
    removedSources_.clear();
    nav::Geometry geometry;
    GatherSources(geometry, nullptr);
    for (NavMeshObstacle* o : obstacles_) {
        o->carved_ = o->carve;
        if (o->carved_) o->carvedVolume_ = o->Volume();
    }
    haveDirtyCarve_ = false;
    const bool anyGeometry = geometry.TriangleCount() > 0;
    std::string error;
    // A failure is logged only if there was geometry to build from, so a scene with nothing
    // walkable in it stays quiet.
    if (!builder_.Build(std::move(geometry), settings_, CarvedVolumes(), &error) && anyGeometry)
        LogError("Navigation mesh not built: " + error);
    query_->init(builder_.mesh(), kMaxSearchNodes);
    // Set even after a failed build, so queries don't start the same build over and over; a new
    // request or a changed source starts the next one. It must also come before RecreateCrowd,
    // whose placements go through NearestPoly, which refuses everything while built_ is false.
    built_ = true;
    ++buildCount_;
    ++meshVersion_;
    RecreateCrowd(crowdCapacity_);
}

// Replaces the crowd, for a new mesh or a larger capacity, and puts the agents back at their
// transform positions. Paths are planned again to the same destinations; an agent that can't be
// placed or planned loses its path. Obstacle discs are added again by the next UpdateObstacles.
void NavigationWorld::RecreateCrowd(int capacity) {
    // Indices refer to slots of the old crowd. They are cleared before anything is added, or Place
    // would take an agent for already present and reset a slot that isn't its own.
    for (NavMeshAgent* a : agents_) a->state_->crowdIndex = -1;
    for (NavMeshObstacle* o : obstacles_) o->crowdIndex_ = -1;
    dtFreeCrowd(crowd_);
    crowd_ = dtAllocCrowd();
    crowdCapacity_ = capacity;
    if (!crowd_->init(capacity, kCrowdPlacementRadius, builder_.mesh())) {
        LogError("Navigation crowd could not be set up");
        dtFreeCrowd(crowd_);
        // With no crowd, placement fails and FrameUpdate returns early, so agents stand still
        // until a later rebuild succeeds in creating one.
        crowd_ = nullptr;
        return;
    }
    crowd_->getEditableFilter(0)->setIncludeFlags(nav::kWalkFlag);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);
    dtObstacleAvoidanceParams avoid{};
    avoid.velBias = 0.4f;
    avoid.weightDesVel = 2.0f;
    avoid.weightCurVel = 0.75f;
    avoid.weightSide = 0.75f;
    avoid.weightToi = 2.5f;
    avoid.horizTime = 2.5f;
    avoid.gridSize = 33;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(kNearAvoidance, &avoid);
    // Far agents: half the velocity samples (5 directions, 2 rings, 2 refinements).
    dtObstacleAvoidanceParams coarse = avoid;
    coarse.adaptiveDivs = 5;
    coarse.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(kFarAvoidance, &coarse);
    // Everyone back on the new mesh, on their way again.
    for (NavMeshAgent* a : agents_) {
        nav::AgentState& st = *a->state_;
        st.sentSpeed = -1;
        if (!TryPlace(*a, a->transform().position())) {
            st.hasPath = false;
            continue;
        }
        if (st.hasPath && !PlanPath(*a, st.destination)) st.hasPath = false;
    }
}

// ------------------------------------------------------------------ registry

void NavigationWorld::AddSource(NavMeshSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
    // Marks the source as not in the mesh, so the next gathering reports its new bounds alone,
    // with no old box to clear.
    source->built_ = false;
    sourcesChanged_ = true;
}

void NavigationWorld::RemoveSource(NavMeshSource* source) {
    std::erase(sources_, source);
    // Bounds are remembered only for a source that got into the mesh; one removed before any build
    // left nothing behind to clear.
    if (source->built_) removedSources_.push_back({source->builtMin_, source->builtMax_});
    source->built_ = false;
    sourcesChanged_ = true;
}

void NavigationWorld::AddAgent(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) != agents_.end()) return;
    agents_.push_back(agent);
    agent->state_->Restart();
    // Placed at once when there is a mesh, so a destination can be set straight away.
    if (built_ && crowd_ && !rebuildPending()) TryPlace(*agent, agent->transform().position());
}

void NavigationWorld::RemoveAgent(NavMeshAgent* agent) {
    // Frees the crowd slot while its index is still known. Without this the slot would stay taken
    // and others would go on avoiding an agent that is gone.
    Unplace(*agent);
    agent->state_->hasPath = false;
    agent->state_->arrived = false;
    std::erase(agents_, agent);
}

void NavigationWorld::AddObstacle(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) == obstacles_.end()) obstacles_.push_back(obstacle);
    obstacle->carved_ = false;
    obstacle->crowdIndex_ = -1;
}

void NavigationWorld::RemoveObstacle(NavMeshObstacle* obstacle) {
    auto markDirty = [this](const nav::CarveVolume& v) {
        // Regions are merged into one box until the next obstacle update. Holes at x 0..1 and
        // 10..11 give a dirty range of 0..11, so the tiles between them are rebuilt as well.
        dirtyMin_ = haveDirtyCarve_ ? glm::min(dirtyMin_, v.boundsMin) : v.boundsMin;
        dirtyMax_ = haveDirtyCarve_ ? glm::max(dirtyMax_, v.boundsMax) : v.boundsMax;
        haveDirtyCarve_ = true;
    };
    if (obstacle->carved_) markDirty(obstacle->carvedVolume_);
    obstacle->carved_ = false;
    if (obstacle->crowdIndex_ >= 0 && crowd_) crowd_->removeAgent(obstacle->crowdIndex_);
    obstacle->crowdIndex_ = -1;
    std::erase(obstacles_, obstacle);
}

// ------------------------------------------------------------------ placement

bool NavigationWorld::NearestPoly(Vec3 point, Vec3 halfExtents, uint32_t& ref, Vec3& nearest) const {
    if (!built_) return false;
    float center[3], ext[3], pt[3];
    ToFloats(point, center);
    ToFloats(halfExtents, ext);
    dtPolyRef found = 0;
    // An empty box is not an error to Detour: the call succeeds with a zero reference, so both
    // results are tested.
    if (dtStatusFailed(query_->findNearestPoly(center, ext, &scratch_->filter, &found, pt)) || !found) return false;
    ref = found;
    nearest = FromFloats(pt);
    return true;
}

bool NavigationWorld::TryPlace(NavMeshAgent& agent, Vec3 position) {
    if (!crowd_) return false;
    uint32_t ref = 0;
    Vec3 point;
    if (!NearestPoly(position, kPlaceHalfExtents, ref, point)) return false;
    float p[3];
    ToFloats(point, p);
    Place(agent, ref, p);
    // Place can fail when the crowd is full and can't be enlarged, so the index decides the
    // result.
    return agent.state_->crowdIndex >= 0;
}

// Puts the agent at a mesh point, standing still. An agent already in the crowd keeps its slot and
// is moved within it; otherwise one is added. The path is left alone, so callers must plan again
// or drop it.
void NavigationWorld::Place(NavMeshAgent& agent, uint32_t polyRef, const float* point) {
    nav::AgentState& st = *agent.state_;
    if (st.crowdIndex < 0) {
        const dtCrowdAgentParams params = AgentParams(agent, st.far);
        st.crowdIndex = crowd_->addAgent(point, &params);
        if (st.crowdIndex < 0) {
            // The crowd is full: make room for twice as many (this places
            // every agent again, this one included).
            RecreateCrowd(crowdCapacity_ * 2);
            if (!crowd_ || st.crowdIndex < 0) return;
        } else {
            st.sentSpeed = agent.speed;
            st.sentAcceleration = agent.acceleration;
            st.sentRadius = agent.radius;
            st.sentHeight = agent.height;
        }
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(st.crowdIndex);
    ag->corridor.reset(polyRef, point);
    ag->boundary.reset();
    dtVcopy(ag->npos, point);
    HoldStill(*ag);
    // Neighbours and corners found at the old position mean nothing here. Steer reads nneis to
    // choose whether to avoid others, so a stale count would affect the first step.
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    const float zero[3] = {0, 0, 0};
    crowd_->requestMoveVelocity(st.crowdIndex, zero);
    st.warnedOffMesh = false;
    st.arrived = false;
}

void NavigationWorld::Unplace(NavMeshAgent& agent) {
    nav::AgentState& st = *agent.state_;
    if (st.crowdIndex >= 0 && crowd_) crowd_->removeAgent(st.crowdIndex);
    st.crowdIndex = -1;
    // Stops FollowCodeMoves from comparing the transform with a position written before the agent
    // left the mesh.
    st.written = false;
}

// Being in the crowd is not enough: when the crowd loses an agent's polygon and finds none nearby
// it marks the agent invalid, and that agent then counts as waiting for a place.
bool NavigationWorld::AgentOnMesh(const NavMeshAgent& agent) const {
    const nav::AgentState& st = *agent.state_;
    if (st.crowdIndex < 0 || !crowd_) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(st.crowdIndex);
    return ag && ag->active && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavigationWorld::PlaceWaitingAgents() {
    for (NavMeshAgent* a : agents_) {
        if (AgentOnMesh(*a)) continue;
        nav::AgentState& st = *a->state_;
        const uint64_t version = a->transform().WorldVersion();
        // A search that failed would fail again with the same transform on the same mesh, so it is
        // repeated only once one of the two versions has changed.
        if (version == st.placeTriedVersion && meshVersion_ == st.placeTriedBuild) continue;
        st.placeTriedVersion = version;
        st.placeTriedBuild = meshVersion_;
        TryPlace(*a, a->transform().position());
    }
}

// Notices when something other than WriteBack or WarpAgent moved an agent, by comparing the
// transform's version with the one stored after the last write. The agent is placed at its new
// position and its path planned again from there. This must run before WriteBack, which would
// overwrite the move.
void NavigationWorld::FollowCodeMoves() {
    for (NavMeshAgent* a : agents_) {
        nav::AgentState& st = *a->state_;
        if (!st.written || st.crowdIndex < 0) continue;
        const Transform& t = a->transform();
        if (t.WorldVersion() == st.lastWorldVersion) continue;
        const Vec3 now = t.position();
        st.lastWorldVersion = t.WorldVersion();
        if (glm::length(now - st.lastWritten) <= 1e-4f) continue;  // turned, not moved
        st.lastWritten = now;
        if (!TryPlace(*a, now)) {
            Unplace(*a);  // moved off the mesh: placed again once it is back near it
            st.hasPath = false;
            continue;
        }
        if (st.hasPath && !PlanPath(*a, st.destination)) st.hasPath = false;
    }
}

// ------------------------------------------------------------------ paths

bool NavigationWorld::PlanPath(NavMeshAgent& agent, Vec3 target) {
    nav::AgentState& st = *agent.state_;
    if (!AgentOnMesh(agent)) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(st.crowdIndex);
    // Right after tiles were rebuilt the agent's polygon may be gone.
    if (!query_->isValidPolyRef(ag->corridor.getFirstPoly(), &scratch_->filter)) {
        if (!TryPlace(agent, FromFloats(ag->npos))) return false;
        ag = crowd_->getAgent(st.crowdIndex);
    }
    Route route;
    if (!FindRoute(*query_, scratch_->filter, ag->corridor.getFirstPoly(), ag->npos, target, agent.radius, agent.height,
                   settings_.cellSize, scratch_->polys, route))
        return false;
    st.corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    st.corridor.setCorridor(route.end, scratch_->polys, route.count);
    st.hasPath = true;
    st.status = route.status;
    st.destination = target;
    st.arrived = false;
    ++st.pathVersion;
    return true;
}

// With onlyBrokenPaths, a path whose polygons all still exist is kept, even if the mesh change
// opened a shorter one.
void NavigationWorld::ReplanAll(bool onlyBrokenPaths) {
    for (NavMeshAgent* a : agents_) {
        nav::AgentState& st = *a->state_;
        if (!st.hasPath) continue;
        if (onlyBrokenPaths && st.corridor.isValid(st.corridor.getPathCount(), query_, &scratch_->filter)) continue;
        if (!PlanPath(*a, st.destination)) st.hasPath = false;
    }
}

bool NavigationWorld::SetAgentDestination(NavMeshAgent& agent, Vec3 target) {
    nav::AgentState& st = *agent.state_;
    EnsureBuilt();
    // The agent may have missed its place earlier, for instance because the mesh was built just
    // now, so one more attempt is made before giving up.
    if (!AgentOnMesh(agent)) TryPlace(agent, agent.transform().position());
    if (!AgentOnMesh(agent)) {
        if (!st.warnedOffMesh)
            LogWarning("NavMeshAgent on \"" + agent.gameObject().name +
                       "\" is not on the navigation mesh; its destination is ignored");
        // Limits the message to one until the agent is placed again, as callers may set a
        // destination every frame.
        st.warnedOffMesh = true;
        return false;
    }
    if (!PlanPath(agent, target)) {
        LogWarning("NavMeshAgent on \"" + agent.gameObject().name + "\": nothing walkable near " + Where(target) +
                   "; the destination is ignored");
        return false;
    }
    return true;
}

bool NavigationWorld::WarpAgent(NavMeshAgent& agent, Vec3 position) {
    EnsureBuilt();
    nav::AgentState& st = *agent.state_;
    if (!TryPlace(agent, position)) {
        LogWarning("NavMeshAgent on \"" + agent.gameObject().name + "\" not warped: no navigation mesh near " +
                   Where(position));
        return false;
    }
    // Place keeps the path, but a warp ends it: the old corridor starts where the agent no longer
    // is.
    st.hasPath = false;
    st.arrived = false;
    const dtCrowdAgent* ag = crowd_->getAgent(st.crowdIndex);
    Transform& t = agent.transform();
    // Takes the point on the mesh rather than the requested one. The position and version stored
    // below keep FollowCodeMoves from treating the warp as a move by other code.
    t.SetPosition(FromFloats(ag->npos));
    st.written = true;
    st.lastWritten = t.position();
    st.lastWorldVersion = t.WorldVersion();
    return true;
}

void NavigationWorld::ResetAgentPath(NavMeshAgent& agent) {
    nav::AgentState& st = *agent.state_;
    st.hasPath = false;
    st.arrived = false;
    st.status = NavMeshPathStatus::PathInvalid;
}

// The taut line past a corner depends only on that corner and the polygons
// beyond it, so the length from the first corner ahead to the end is kept
// until the agent passes that corner or the path changes: a frame's
// measurement walks the corridor only as far as the first corner.
float NavigationWorld::MeasurePath(NavMeshAgent& agent) {
    nav::AgentState& st = *agent.state_;
    Scratch& sc = *scratch_;
    const dtPolyRef* path = st.corridor.getPath();
    const int count = st.corridor.getPathCount();
    int n = 0;
    // A limit of two points gives the agent's position and the first corner. If that second point
    // is already the end, the head is the full length. Otherwise a head of 3 m and a stored tail
    // of 7 m give 10 m, and once the agent has walked 0.1 m further, 2.9 + 7 gives 9.9 m.
    query_->findStraightPath(st.corridor.getPos(), st.corridor.getTarget(), path, count, sc.straight, sc.straightFlags,
                             sc.straightRefs, &n, 2);
    const float head = Length(sc.straight, n);
    if (n < 2 || (sc.straightFlags[n - 1] & DT_STRAIGHTPATH_END)) return head;
    float corner[3];
    // Copied out because the next findStraightPath writes over sc.straight.
    dtVcopy(corner, &sc.straight[(n - 1) * 3]);
    const dtPolyRef ref = sc.straightRefs[n - 1];
    nav::AgentState::Tail& tail = st.tail;
    if (tail.path == st.pathVersion && tail.mesh == meshVersion_ && tail.ref == ref &&
        std::memcmp(tail.corner, corner, sizeof corner) == 0)
        return head + tail.length;
    // The corner lies on the portal into `ref`; the line goes on from the
    // polygon before it, as the whole-path measurement would.
    int from = 0;
    while (from < count && path[from] != ref) ++from;
    // With no polygon before the corner to continue from, the whole path is measured in one go and
    // no tail is stored.
    if (from == 0 || from == count) {
        query_->findStraightPath(st.corridor.getPos(), st.corridor.getTarget(), path, count, sc.straight,
                                 sc.straightFlags, sc.straightRefs, &n, nav::kMaxPathPolys);
        return Length(sc.straight, n);
    }
    --from;
    query_->findStraightPath(corner, st.corridor.getTarget(), path + from, count - from, sc.straight, sc.straightFlags,
                             sc.straightRefs, &n, nav::kMaxPathPolys);
    tail.length = Length(sc.straight, n);
    tail.path = st.pathVersion;
    tail.mesh = meshVersion_;
    tail.ref = ref;
    dtVcopy(tail.corner, corner);
    return head + tail.length;
}

// Infinity without a path. After arrival it returns the distance stored then, as long as the agent
// stays within kArriveHold, so a slight push doesn't make an arrived agent look short of its goal.
// Otherwise the path is measured at most once per tick and path version.
float NavigationWorld::AgentRemainingDistance(const NavMeshAgent& constAgent) {
    NavMeshAgent& agent = const_cast<NavMeshAgent&>(constAgent);
    nav::AgentState& st = *agent.state_;
    if (!st.hasPath) return std::numeric_limits<float>::infinity();
    if (st.arrived && AgentOnMesh(agent) &&
        HorizontalDistance(FromFloats(crowd_->getAgent(st.crowdIndex)->npos), st.arrivedAt) <= kArriveHold)
        return st.arrivedRemaining;
    if (st.measuredTick != tick_ || st.measuredPath != st.pathVersion) {
        st.measured = MeasurePath(agent);
        st.measuredTick = tick_;
        st.measuredPath = st.pathVersion;
    }
    return st.measured;
}

bool NavigationWorld::AgentRemainingDistanceAtMost(const NavMeshAgent& constAgent, float distance) {
    NavMeshAgent& agent = const_cast<NavMeshAgent&>(constAgent);
    nav::AgentState& st = *agent.state_;
    // No path is infinitely far; an arrived agent and one measured this
    // frame answer from what is known.
    const bool known = !st.hasPath || st.arrived || (st.measuredTick == tick_ && st.measuredPath == st.pathVersion);
    if (!known && AgentOnMesh(agent)) {
        // The path is no shorter than the straight line to its end (the
        // margin covers the rounding of a path measured along that line).
        const float direct = dtVdist(st.corridor.getPos(), st.corridor.getTarget());
        // For an end 10 m away in a straight line the margin is 0.011 m. A limit of 9.98 is
        // answered false at once, while 9.99 falls inside the margin and has the path measured.
        if (direct > distance + 1e-3f * (1 + direct)) return false;
    }
    return AgentRemainingDistance(agent) <= distance;
}

// Without a path the result is empty and PathInvalid. Otherwise the first corner is the agent's
// current place on the path, so points already passed don't appear.
NavMeshPath NavigationWorld::AgentPath(const NavMeshAgent& agent) {
    NavMeshPath path;
    const nav::AgentState& st = *agent.state_;
    if (!st.hasPath) return path;
    Scratch& sc = *scratch_;
    int n = 0;
    query_->findStraightPath(st.corridor.getPos(), st.corridor.getTarget(), st.corridor.getPath(),
                             st.corridor.getPathCount(), sc.straight, sc.straightFlags, sc.straightRefs, &n,
                             nav::kMaxPathPolys);
    for (int i = 0; i < n; ++i) path.corners.push_back(FromFloats(&sc.straight[i * 3]));
    path.status = st.status;
    return path;
}

Vec3 NavigationWorld::AgentVelocity(const NavMeshAgent& agent) const {
    if (!AgentOnMesh(agent)) return Vec3(0);
    return FromFloats(crowd_->getAgent(agent.state_->crowdIndex)->vel);
}

// ------------------------------------------------------------------ frame

void NavigationWorld::FrameUpdate(double dt) {
    // Raised first, so distances measured in the previous frame are measured again when asked for.
    ++tick_;
    if (rebuildPending_ || sourcesChanged_) EnsureBuilt();
    if (!built_ || !crowd_) return;
    // The order matters: holes are carved before agents are placed, moves by other code are taken
    // over before anything walks, and the focus is known before each agent's detail is chosen.
    UpdateObstacles();
    FollowCodeMoves();
    PlaceWaitingAgents();
    UpdateFocus();
    for (NavMeshAgent* a : agents_) UpdateDetail(*a);
    // With time stopped, the mesh, obstacles and placements are still kept current, but nobody
    // walks and no transform is written.
    if (dt <= 0) return;
    // A frame of 0.12 s gives 0.12 / 0.05 = 2.4, rounded up to 3 steps of 0.04 s. Steering is
    // repeated in each step so that an agent can turn at a corner in the middle of a long frame.
    const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxStep)));
    const float h = static_cast<float>(dt) / static_cast<float>(steps);
    for (int s = 0; s < steps; ++s) {
        for (NavMeshAgent* a : agents_) Steer(*a, h);
        crowd_->update(h, nullptr);
        AfterCrowdStep();
    }
    for (NavMeshAgent* a : agents_) WriteBack(*a, static_cast<float>(dt));
}

void NavigationWorld::SendAgentParameters(NavMeshAgent& a) {
    nav::AgentState& st = *a.state_;
    // Compared with what was last sent, so the crowd is touched only after a component value or
    // the detail level changed.
    if (st.sentSpeed == a.speed && st.sentAcceleration == a.acceleration && st.sentRadius == a.radius &&
        st.sentHeight == a.height && st.sentFar == st.far)
        return;
    // These parameters turn avoidance back on, so Steer calls this before it sets the planning
    // flag.
    const dtCrowdAgentParams params = AgentParams(a, st.far);
    crowd_->updateAgentParameters(st.crowdIndex, &params);
    st.sentFar = st.far;
    st.sentSpeed = a.speed;
    st.sentAcceleration = a.acceleration;
    st.sentRadius = a.radius;
    st.sentHeight = a.height;
}

// Stops the agent but keeps hasPath, so the remaining distance is still a number rather than
// infinity. The position must be final before the call, since later pushes are measured from it.
void NavigationWorld::Arrive(NavMeshAgent& agent, float remaining) {
    nav::AgentState& st = *agent.state_;
    dtCrowdAgent* ag = crowd_->getEditableAgent(st.crowdIndex);
    st.arrived = true;
    st.arrivedAt = FromFloats(ag->npos);
    st.arrivedRemaining = remaining;
    HoldStill(*ag);
    const float zero[3] = {0, 0, 0};
    crowd_->requestMoveVelocity(st.crowdIndex, zero);
}

// Chooses the velocity for one step. An agent that is off the mesh, stopped, without a path or
// holding at its goal gets no new movement. Otherwise it heads for the next corner, slows down if
// it brakes, and is put exactly on its stopping point when the step would reach it.
void NavigationWorld::Steer(NavMeshAgent& agent, float dt) {
    if (!AgentOnMesh(agent)) return;
    nav::AgentState& st = *agent.state_;
    SendAgentParameters(agent);
    dtCrowdAgent* ag = crowd_->getEditableAgent(st.crowdIndex);
    // The path already keeps to the walkable area, so velocity planning is
    // only needed with others about; against the mesh edges alone it would
    // brake agents whose destination lies at a wall.
    const unsigned char planning = ag->nneis > 0 ? DT_CROWD_OBSTACLE_AVOIDANCE : 0;
    if (ag->params.updateFlags != planning) {
        dtCrowdAgentParams params = ag->params;
        params.updateFlags = planning;
        crowd_->updateAgentParameters(st.crowdIndex, &params);
    }
    const float zero[3] = {0, 0, 0};
    const Vec3 pos = FromFloats(ag->npos);
    if (!st.hasPath || agent.isStopped()) {
        crowd_->requestMoveVelocity(st.crowdIndex, zero);
        return;
    }
    if (st.arrived) {
        if (HorizontalDistance(pos, st.arrivedAt) <= kArriveHold) {
            crowd_->requestMoveVelocity(st.crowdIndex, zero);
            return;
        }
        st.arrived = false;  // pushed away: walk back
    }

    float corners[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef refs[DT_CROWDAGENT_MAX_CORNERS];
    const int n = st.corridor.findCorners(corners, flags, refs, DT_CROWDAGENT_MAX_CORNERS, query_, &scratch_->filter);
    // Corners practically at the agent's position are left out, so an empty list means it stands
    // at the end of its path.
    if (n == 0) {
        Arrive(agent, 0);
        return;
    }
    // Sums the legs to the corners in view. If the last one isn't the end, this is a lower bound
    // on the distance still to go.
    float remaining = dtVdist(st.corridor.getPos(), corners);
    for (int i = 1; i < n; ++i) remaining += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
    bool exact = (flags[n - 1] & DT_STRAIGHTPATH_END) != 0;
    const float stop = std::max(0.0f, agent.stoppingDistance);
    // The small minimum keeps the braking distance below from dividing by zero.
    const float accel = std::max(agent.acceleration, 1e-3f);
    const float pace = std::max(agent.speed, 0.0f);
    // The lower bound is good enough while it exceeds the stopping distance plus the braking
    // distance. At 3.5 m/s and 8 m/s² braking takes 12.25 / 16, about 0.77 m, so with no stopping
    // distance the full measurement starts at that range.
    if (!exact && remaining <= stop + pace * pace / (2 * accel)) {
        remaining = MeasurePath(agent);  // the end is near but past the corners in view
        exact = true;
    }
    if (exact && remaining <= stop) {
        Arrive(agent, remaining);
        return;
    }
    float want = pace;
    // The highest speed from which the agent can still stop in the distance left. With 0.5 m to go
    // at 8 m/s² that is the root of 8, about 2.83 m/s, which lowers a pace of 3.5.
    if (agent.autoBraking && exact) want = std::min(want, std::sqrt(2 * accel * (remaining - stop)));
    const bool endInSight = n == 1 && (flags[0] & DT_STRAIGHTPATH_END);
    // The farthest the agent may get in this step, using its present velocity if that is higher
    // than the wanted one: 3.5 m/s over 0.04 s is 0.14 m. Without this it could step past the
    // point and turn back.
    const float reach = std::max(kSnapDistance, std::max(want, dtVlen(ag->vel)) * dt);
    if (endInSight && remaining - stop <= reach) {
        // Reaches its stopping point within this step: put it there exactly.
        const Vec3 end = FromFloats(corners);
        const Vec3 from = FromFloats(st.corridor.getPos());
        // Share of the line measured back from the end. With 0.5 m remaining and a stopping
        // distance of 0.4, it is 0.8, so the agent is put 0.1 m ahead, 0.4 m short of the end.
        const float along = remaining > 0 ? stop / remaining : 0;
        float point[3];
        ToFloats(end + (from - end) * along, point);
        // Moving the corridor first keeps the point on the mesh; the position is then taken from
        // it, and the path follows. Arrive comes last because it stores that position.
        ag->corridor.movePosition(point, query_, &scratch_->filter);
        dtVcopy(ag->npos, ag->corridor.getPos());
        st.corridor.movePosition(ag->npos, query_, &scratch_->filter);
        Arrive(agent, stop);
        return;
    }
    Vec3 dir = FromFloats(corners) - pos;
    dir.y = 0;
    const float len = glm::length(dir);
    // The corner is straight above or below the agent, so there is no horizontal direction, and
    // dividing by the length would give a useless velocity.
    if (len < 1e-5f) {
        crowd_->requestMoveVelocity(st.crowdIndex, zero);
        return;
    }
    float vel[3];
    ToFloats(dir * (want / len), vel);
    crowd_->requestMoveVelocity(st.crowdIndex, vel);
}

// Avoidance and collisions may have taken the agent elsewhere than Steer asked, so each path is
// moved to the real position. That also drops the polygons already passed.
void NavigationWorld::AfterCrowdStep() {
    for (NavMeshAgent* a : agents_) {
        nav::AgentState& st = *a->state_;
        if (!st.hasPath || !AgentOnMesh(*a)) continue;
        st.corridor.movePosition(crowd_->getAgent(st.crowdIndex)->npos, query_, &scratch_->filter);
    }
    // The crowd pushes overlapping agents apart, discs included, so these go back to their
    // obstacles before the next step.
    ResetAvoidanceDiscs();
}

// Copies the result of all steps to the transform, so dt here is the whole frame, which gives the
// turn its full angle.
void NavigationWorld::WriteBack(NavMeshAgent& agent, float dt) {
    if (!AgentOnMesh(agent)) return;
    nav::AgentState& st = *agent.state_;
    const dtCrowdAgent* ag = crowd_->getAgent(st.crowdIndex);
    Transform& t = agent.transform();
    const Vec3 pos = FromFloats(ag->npos);
    // An agent that didn't move leaves its transform untouched, so its version doesn't change for
    // nothing.
    if (!st.written || pos != st.lastWritten) t.SetPosition(pos);
    if (agent.updateRotation) {
        Vec3 heading = FromFloats(ag->vel);
        heading.y = 0;
        // Below 5 cm/s the direction of travel is mostly jitter, so the agent keeps facing the way
        // it did.
        if (glm::length(heading) > 0.05f) {
            const Quat now = t.rotation();
            const Quat next = math::RotateTowards(now, math::LookRotation(heading), agent.angularSpeed * dt);
            if (next != now) t.SetRotation(next);
        }
    }
    st.written = true;
    // Stored after both setters, and read back from the transform, so that neither the turn nor
    // any rounding in the setter looks like a move by other code in the next frame.
    st.lastWritten = t.position();
    st.lastWorldVersion = t.WorldVersion();
}

// ------------------------------------------------------------------ obstacles

void NavigationWorld::UpdateObstacles() {
    auto markDirty = [this](const nav::CarveVolume& v) {
        dirtyMin_ = haveDirtyCarve_ ? glm::min(dirtyMin_, v.boundsMin) : v.boundsMin;
        dirtyMax_ = haveDirtyCarve_ ? glm::max(dirtyMax_, v.boundsMax) : v.boundsMax;
        haveDirtyCarve_ = true;
    };
    for (NavMeshObstacle* o : obstacles_) {
        if (o->carve) {
            if (o->crowdIndex_ >= 0) crowd_->removeAgent(o->crowdIndex_);
            o->crowdIndex_ = -1;
            const nav::CarveVolume v = o->Volume();
            // Compared with the volume that was carved, not with last frame's, so slow movement
            // adds up: at 0.02 m per frame the hole is cut again on the third frame, at 0.06 m.
            if (o->carved_ && v.SameAs(o->carvedVolume_, kCarveTolerance)) continue;
            // Both places are marked, the old one to be filled and the new one to be cut.
            if (o->carved_) markDirty(o->carvedVolume_);
            markDirty(v);
            o->carvedVolume_ = v;
            o->carved_ = true;
            continue;
        }
        if (o->carved_) markDirty(o->carvedVolume_);
        o->carved_ = false;
        if (o->crowdIndex_ < 0) {
            uint32_t ref = 0;
            Vec3 point;
            // An obstacle away from the mesh gets no disc yet. Its index stays negative, so each
            // frame tries again, as it also does when the crowd has no free slot.
            if (!NearestPoly(o->AvoidanceCenter(), kPlaceHalfExtents, ref, point)) continue;
            float p[3];
            ToFloats(point, p);
            const dtCrowdAgentParams params = DiscParams(o->AvoidanceRadius(), o->Volume().maxY - o->Volume().minY);
            o->crowdIndex_ = crowd_->addAgent(p, &params);
        }
    }
    // Also covers holes left by obstacles removed since the last frame, as RemoveObstacle only
    // marks their bounds.
    if (haveDirtyCarve_) {
        haveDirtyCarve_ = false;
        tilesRebuilt_ += builder_.RebuildTiles(dirtyMin_, dirtyMax_, CarvedVolumes());
        ++meshVersion_;
        ReplanAll(true);
    }
    ResetAvoidanceDiscs();
}

// Moves each disc to the mesh point nearest its obstacle, which also makes it follow an obstacle
// that moves. It is left with no velocity, so agents plan around a standing shape.
void NavigationWorld::ResetAvoidanceDiscs() {
    const float zero[3] = {0, 0, 0};
    for (NavMeshObstacle* o : obstacles_) {
        if (o->crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(o->crowdIndex_);
        uint32_t ref = 0;
        Vec3 point;
        if (!ag || !NearestPoly(o->AvoidanceCenter(), kPlaceHalfExtents, ref, point)) continue;
        float p[3];
        ToFloats(point, p);
        ag->corridor.reset(ref, p);
        dtVcopy(ag->npos, p);
        HoldStill(*ag);
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        crowd_->requestMoveVelocity(o->crowdIndex_, zero);
    }
}

// ------------------------------------------------------------------ queries

std::optional<Vec3> NavigationWorld::SamplePosition(Vec3 source, float maxDistance) {
    EnsureBuilt();
    // Written as a negated comparison so that NaN is refused along with negative distances. The
    // sum is not finite as soon as one coordinate is infinite or NaN, so a single test covers all
    // three.
    if (!(maxDistance >= 0) || !std::isfinite(source.x + source.y + source.z)) return std::nullopt;
    uint32_t ref = 0;
    Vec3 point;
    if (!NearestPoly(source, Vec3(maxDistance), ref, point)) return std::nullopt;
    // The search covers a box, whose corners lie beyond the distance. For 2 m, a point 1.9 m off
    // along both x and z is inside the box but 2.69 m away, and is refused.
    if (glm::length(point - source) > maxDistance) return std::nullopt;
    return point;
}

// Returns true for a partial path too, so callers must look at the status. On false the path is
// empty and PathInvalid, because it is cleared first. No agent is involved: the sizes come from
// the build settings.
bool NavigationWorld::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
    path.Clear();
    EnsureBuilt();
    uint32_t startRef = 0;
    Vec3 start;
    if (!NearestPoly(from, kPlaceHalfExtents, startRef, start)) return false;
    float startPos[3];
    ToFloats(start, startPos);
    Route route;
    Scratch& sc = *scratch_;
    if (!FindRoute(*query_, sc.filter, startRef, startPos, to, settings_.agentRadius, settings_.agentHeight,
                   settings_.cellSize, sc.polys, route))
        return false;
    int n = 0;
    query_->findStraightPath(startPos, route.end, sc.polys, route.count, sc.straight, sc.straightFlags, sc.straightRefs,
                             &n, nav::kMaxPathPolys);
    for (int i = 0; i < n; ++i) path.corners.push_back(FromFloats(&sc.straight[i * 3]));
    path.status = route.status;
    return true;
}

NavMeshHit NavigationWorld::Raycast(Vec3 from, Vec3 to) {
    EnsureBuilt();
    NavMeshHit hit;
    hit.position = from;
    uint32_t startRef = 0;
    Vec3 start;
    if (!NearestPoly(from, kPlaceHalfExtents, startRef, start)) {
        hit.hit = true;  // a start off the mesh is blocked at once
        return hit;
    }
    float startPos[3], endPos[3], normal[3] = {0, 0, 0};
    ToFloats(start, startPos);
    ToFloats(to, endPos);
    float t = 0;
    int visited = 0;
    Scratch& sc = *scratch_;
    if (dtStatusFailed(query_->raycast(startRef, startPos, endPos, &sc.filter, &t, normal, sc.polys, &visited,
                                       nav::kMaxPathPolys))) {
        hit.hit = true;
        hit.position = start;
        return hit;
    }
    // The parameter is the fraction of the way to the end, and a very large value when no edge was
    // met. A value of 0.25 on a 10 m walk stops after 2.5 m; clamping to 1 makes an unblocked walk
    // end at the end point.
    hit.hit = t <= 1.0f;
    const float f = std::min(t, 1.0f);
    float at[3];
    dtVlerp(at, startPos, endPos, f);
    // The walk is done in the horizontal plane, so the interpolated height would cut through
    // hills. The last polygon visited supplies the height of the surface instead.
    if (visited > 0) query_->getPolyHeight(sc.polys[visited - 1], at, &at[1]);
    hit.position = FromFloats(at);
    hit.normal = hit.hit ? FromFloats(normal) : Vec3(0);
    hit.distance = HorizontalDistance(hit.position, start);
    return hit;
}

// ------------------------------------------------------------------ crowd detail

void NavigationWorld::SetFocus(GameObject* focus) {
    focus_ = focus;
    // Passing null hands the choice back to the search for the player. While a focus is named,
    // UpdateFocus doesn't search, even if that object is no longer there.
    focusNamed_ = focus != nullptr;
}

void NavigationWorld::UpdateFocus() {
    GameObject* f = focus_.get();
    if (!f && !focusNamed_ && tick_ >= nextFocusSearch_) {
        // A scene without a player is searched about once a second, not every frame.
        nextFocusSearch_ = tick_ + 60;
        Engine::Current().ForEachObject([&](GameObject* o) {
            if (!f && o->tag == "Player") f = o;
        });
        focus_ = f;
    }
    // An inactive focus counts as none for this frame but stays stored, so it is used again as
    // soon as it is active.
    if (f && !f->activeInHierarchy()) f = nullptr;
    focusAt_ = f ? std::optional<Vec3>(f->transform().position()) : std::nullopt;
}

// Without a focus every agent gets the near detail. Between kNearAgent and kFarAgent an agent
// keeps its present level, so one walking along the limit doesn't switch back and forth and have
// its parameters sent again each time.
void NavigationWorld::UpdateDetail(NavMeshAgent& agent) {
    nav::AgentState& st = *agent.state_;
    if (!focusAt_) {
        st.far = false;
        return;
    }
    const float d = HorizontalDistance(agent.transform().position(), *focusAt_);
    if (st.far && d < kNearAgent) st.far = false;
    else if (!st.far && d > kFarAgent) st.far = true;
}

bool NavigationWorld::AgentIsFar(const NavMeshAgent& agent) const { return agent.state_->far; }

}  // namespace sortie
