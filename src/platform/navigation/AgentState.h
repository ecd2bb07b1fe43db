#pragma once
// What the navigation world keeps for each agent (engine-internal).
#include <DetourPathCorridor.h>

#include <cstdint>
#include <limits>

#include "platform/core/Math.h"
#include "platform/navigation/NavigationTypes.h"

namespace sortie::nav {

constexpr int kMaxPathPolys = 512;

struct AgentState {
    AgentState() { corridor.init(kMaxPathPolys); }
    // Fresh bookkeeping for an agent that was just switched on.
    void Restart() {
        crowdIndex = -1;
        hasPath = false;
        status = NavMeshPathStatus::PathInvalid;
        arrived = false;
        written = false;
        placeTriedVersion = placeTriedBuild = ~0ull;
        warnedOffMesh = false;
        sentSpeed = -1;
        ++pathVersion;
    }

    int crowdIndex = -1;  // slot in the crowd while the agent is on the mesh
    // The agent's own copy of its planned route (the crowd only moves it).
    dtPathCorridor corridor;
    bool hasPath = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    Vec3 destination{0};
    uint64_t pathVersion = 0;

    // Once within the stopping distance the agent holds still and keeps the
    // distance it arrived at, until something pushes it away.
    bool arrived = false;
    Vec3 arrivedAt{0};
    float arrivedRemaining = 0;

    // Where the world last put the object, to tell when code moved it.
    bool written = false;
    Vec3 lastWritten{0};
    uint64_t lastWorldVersion = 0;

    // Placement attempts are repeated only when something changed.
    uint64_t placeTriedVersion = ~0ull;
    uint64_t placeTriedBuild = ~0ull;
    bool warnedOffMesh = false;

    // Crowd parameters last sent.
    float sentSpeed = -1, sentAcceleration = -1, sentRadius = -1, sentHeight = -1;
    // Far from the crowd's focus: cheaper avoidance (NavigationWorld::SetFocus).
    bool far = false, sentFar = false;

    // The path's length beyond its first corner ahead (NavigationWorld::MeasurePath).
    struct Tail {
        uint64_t path = ~0ull, mesh = ~0ull;
        dtPolyRef ref = 0;
        float corner[3] = {0, 0, 0};
        float length = 0;
    } tail;

    // remainingDistance() is measured at most once per frame and path.
    mutable uint64_t measuredTick = ~0ull;
    mutable uint64_t measuredPath = ~0ull;
    mutable float measured = std::numeric_limits<float>::infinity();
};

}  // namespace sortie::nav
