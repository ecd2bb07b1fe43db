#pragma once
// Walks its object over the navigation mesh: give it a destination and it
// plans a path, follows it at `speed` (speeding up and slowing down at
// `acceleration`), steers around other agents and obstacles, and stops once
// it is within `stoppingDistance` of the end of its path. Its object's
// position (and, with updateRotation, its heading) is written every frame;
// moving the object from code re-places the agent there and keeps its
// destination.
//
// Paths are planned at once, when the destination is set, so the remaining
// distance can be read straight away; pathPending() stays false.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/navigation/NavigationTypes.h"

namespace sortie {

class NavigationWorld;
namespace nav {
struct AgentState;
}

class NavMeshAgent : public Component {
    SORTIE_TYPE(NavMeshAgent)
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;          // metres per second at full pace
    float acceleration = 8.0f;   // metres per second squared, speeding up and braking
    float angularSpeed = 120.0f; // degrees per second the heading turns toward the velocity
    float stoppingDistance = 0;  // stop this far from the end of the path
    bool autoBraking = true;     // slow down so as to stop at the stopping distance
    bool updateRotation = true;  // turn the object toward its direction of travel
    float radius = 0.4f;         // size kept from other agents
    float height = 1.8f;

    // Plans a path to `target` (the nearest reachable point when it is off
    // the mesh or cut off). False, keeping the current path, when the agent
    // is not on the mesh or nothing walkable is near `target`.
    bool SetDestination(Vec3 target);
    // Where the path leads: the point of the mesh nearest the destination
    // asked for (or, when that cannot be reached, the reachable point nearest
    // it); the agent's own position while it has no path.
    Vec3 destination() const;
    // Metres left along the path; infinite while there is no path.
    float remainingDistance() const;
    // remainingDistance() <= distance, the same answer without measuring
    // the path while its end is plainly farther away (a walker asking every
    // frame whether it has got there).
    bool RemainingDistanceAtMost(float distance) const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;  // PathInvalid while there is no path
    bool hasPath() const;
    // The path left to walk, from the agent's position.
    NavMeshPath path() const;
    Vec3 velocity() const;
    // Places the agent on the mesh at (the point nearest to) `position` at
    // once, dropping its path. False, leaving it where it was, when no mesh
    // is near.
    bool Warp(Vec3 position);
    // Drops the path; the agent brakes to a halt.
    void ResetPath();
    bool isOnNavMesh() const;
    // Far from the crowd's focus (NavigationWorld::SetFocus): nobody watches
    // this agent closely, so it and what it carries may take less care.
    bool isFar() const;
    // A stopped agent brakes to a halt and keeps its path; clearing it walks on.
    bool isStopped() const { return stopped_; }
    void SetStopped(bool stopped) { stopped_ = stopped; }
    void Stop() { SetStopped(true); }
    void Resume() { SetStopped(false); }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class NavigationWorld;
    NavigationWorld* world_ = nullptr;
    bool stopped_ = false;
    std::unique_ptr<nav::AgentState> state_;
};

}  // namespace sortie
