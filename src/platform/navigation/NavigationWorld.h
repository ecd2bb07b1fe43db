#pragma once
// The navigation service of a game session: it builds the navigation mesh
// from the level's NavMeshSource components, answers path and position
// queries on it, and moves every NavMeshAgent each frame through one crowd
// that keeps agents from walking through each other.
//
// The mesh is built whole when a scene finishes loading, on Rebuild() (at
// once) and on RequestRebuild() (at the next frame update or query,
// whichever comes first, so many requests in one frame cost one build).
// A source that appears or goes away while the scene runs (a level template
// spawned into it, for instance) only rebuilds the tiles under it, at the
// next frame update or query, unless it lies outside the ground built so far.
// The mesh is tiled, 12.8 m a tile with the default settings.
//
// Main thread only.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavigationTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace sortie {

class GameObject;
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSource;

class NavigationWorld : public EngineService {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    int Order() const override { return 10; }
    void FrameUpdate(double dt) override;
    void SceneLoaded() override;

    // --- the mesh ---
    const NavMeshBuildSettings& settings() const { return settings_; }
    // New agent sizes or resolution; the mesh is rebuilt at the next frame.
    void SetSettings(const NavMeshBuildSettings& settings);
    void Rebuild();
    void RequestRebuild() { rebuildPending_ = true; }
    // A whole build or a source change is waiting.
    bool rebuildPending() const { return rebuildPending_ || sourcesChanged_; }
    // Builds now what is waiting.
    void EnsureBuilt();
    int buildCount() const { return buildCount_; }         // whole builds so far
    // Whether the last whole build took the level's tiles from the mesh cache.
    bool lastBuildFromCache() const { return builder_.lastBuildFromCache(); }
    nav::MeshCache& meshCache() { return meshCache_; }
    int tilesRebuilt() const { return tilesRebuilt_; }     // tiles rebuilt for source changes and carving
    // Tiles that hold walkable ground (0: nowhere to walk).
    int walkableTileCount() const { return builder_.builtTileCount(); }

    // --- queries (see NavMesh.h) ---
    std::optional<Vec3> SamplePosition(Vec3 source, float maxDistance);
    bool CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path);
    NavMeshHit Raycast(Vec3 from, Vec3 to);

    // --- used by the navigation components ---
    void AddSource(NavMeshSource* source);
    void RemoveSource(NavMeshSource* source);
    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    void AddObstacle(NavMeshObstacle* obstacle);
    void RemoveObstacle(NavMeshObstacle* obstacle);
    bool SetAgentDestination(NavMeshAgent& agent, Vec3 target);
    bool WarpAgent(NavMeshAgent& agent, Vec3 position);
    void ResetAgentPath(NavMeshAgent& agent);
    float AgentRemainingDistance(const NavMeshAgent& agent);
    bool AgentRemainingDistanceAtMost(const NavMeshAgent& agent, float distance);
    Vec3 AgentVelocity(const NavMeshAgent& agent) const;
    bool AgentOnMesh(const NavMeshAgent& agent) const;
    NavMeshPath AgentPath(const NavMeshAgent& agent);

    // --- crowd detail ---
    // Agents far from the focus (the object tagged "Player" unless another is
    // named here) steer past each other with fewer velocity samples and look
    // at fewer neighbours: nobody watches them closely, and hundreds of them
    // cost about what a few dozen near ones do. No focus: every agent near.
    void SetFocus(GameObject* focus);
    static constexpr float kFarAgent = 32.0f;   // metres: beyond this an agent turns far
    static constexpr float kNearAgent = 28.0f;  // and within this near again
    bool AgentIsFar(const NavMeshAgent& agent) const;

    // The Detour objects, for tools and measurements.
    dtNavMesh* detourMesh() const { return builder_.mesh(); }
    dtCrowd* crowd() const { return crowd_; }

private:
    struct Scratch;

    void UpdateSources();
    void GatherSources(nav::Geometry& geometry, std::vector<nav::TiledMeshBuilder::Region>* changed);
    void RecreateCrowd(int capacity);
    void ResetAvoidanceDiscs();
    void UpdateObstacles();
    bool TryPlace(NavMeshAgent& agent, Vec3 position);
    void Place(NavMeshAgent& agent, uint32_t polyRef, const float* point);
    void Unplace(NavMeshAgent& agent);
    void PlaceWaitingAgents();
    void FollowCodeMoves();
    void SendAgentParameters(NavMeshAgent& agent);
    bool PlanPath(NavMeshAgent& agent, Vec3 target);
    void ReplanAll(bool onlyBrokenPaths);
    void Steer(NavMeshAgent& agent, float dt);
    void Arrive(NavMeshAgent& agent, float remaining);
    void AfterCrowdStep();
    void WriteBack(NavMeshAgent& agent, float dt);
    float MeasurePath(NavMeshAgent& agent);
    bool NearestPoly(Vec3 point, Vec3 halfExtents, uint32_t& ref, Vec3& nearest) const;
    std::vector<nav::CarveVolume> CarvedVolumes() const;

    NavMeshBuildSettings settings_;
    nav::MeshCache meshCache_;
    nav::TiledMeshBuilder builder_;
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    int crowdCapacity_ = 64;
    std::unique_ptr<Scratch> scratch_;
    std::vector<NavMeshSource*> sources_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
    bool rebuildPending_ = false;
    bool sourcesChanged_ = false;
    std::vector<nav::TiledMeshBuilder::Region> removedSources_;
    bool built_ = false;
    int buildCount_ = 0;
    int tilesRebuilt_ = 0;
    uint64_t meshVersion_ = 0;  // counts every change of the mesh
    uint64_t tick_ = 0;
    // The crowd's focus: named by the game, or the "Player" looked for now and then.
    Ref<GameObject> focus_;
    bool focusNamed_ = false;
    uint64_t nextFocusSearch_ = 0;
    std::optional<Vec3> focusAt_;
    void UpdateFocus();
    void UpdateDetail(NavMeshAgent& agent);
    bool haveDirtyCarve_ = false;
    Vec3 dirtyMin_{0}, dirtyMax_{0};
};

}  // namespace sortie
