// Enemy_Controller, path movement: a chain of waiting routines that walks
// the navigation agent from waypoint to waypoint, each leg starting the
// next; Stop cuts the chain anywhere.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/kits/waypoints/PathManager.h"
#include "platform/navigation/NavMeshAgent.h"

namespace sortie {

namespace {
constexpr float kPendingCheck = 0.2f;
// A routine held by Pause notices Resume at its next check, up to about 0.2 seconds late.
constexpr float kWaitingCheck = 0.2f;
constexpr float kWalkingStop = 0.5f;
}  // namespace

// ------------------------------------------------------------------ the agent

void Enemy_Controller::SendAgentTo(GameObject* waypoint) {
    NavMeshAgent* a = agent.get();
    // A null waypoint, which ChooseNextWaypoint returns for an empty path, leaves the agent's
    // destination as it was.
    if (a && waypoint && a->enabled()) a->SetDestination(waypoint->transform().position());
}

void Enemy_Controller::PlaceAgentAt(GameObject* waypoint) {
    if (!waypoint) return;
    NavMeshAgent* a = agent.get();
    // An enabled agent is moved through Warp so that its own position goes along with the
    // soldier's; without one the transform is set directly.
    if (a && a->enabled()) a->Warp(waypoint->transform().position());
    else transform().SetPosition(waypoint->transform().position());
}

void Enemy_Controller::LetAgentMove() {
    if (NavMeshAgent* a = agent.get()) {
        a->Resume();
        // The setting is copied over each time movement is released, so a changed updateRotation
        // takes effect at the next Resume or start of a path.
        a->updateRotation = updateRotation;
    }
}

void Enemy_Controller::StopAgent() {
    if (NavMeshAgent* a = agent.get(); a && a->enabled()) a->Stop();
}

// ------------------------------------------------------------------ operations

void Enemy_Controller::StartMove() {
    PathManager* path = walkingPints.get();
    if (!path) {
        LogWarning(gameObject().name + " has no path! Please set Path Container.");
        return;
    }
    // Works on its own list, so reversing or shuffling it leaves the container's order alone.
    waypoints = path->waypoints;
    const int count = WaypointCount();
    if (count == 0) {
        // A container with no waypoints is the same mistake as no container.
        LogWarning(gameObject().name + " has no path! Please set Path Container.");
        return;
    }
    // Reverse can hand over -1 or the waypoint count, and the clamp turns these into the first or
    // last waypoint.
    startPoint = std::clamp(startPoint, 0, count - 1);
    if (reverse) {
        std::reverse(waypoints.begin(), waypoints.end());
        // Keeps startPoint meaning the same place in the reversed list: with 5 waypoints and
        // startPoint 1, the index becomes 3, which is the path's waypoint 1.
        currentPoint = count - 1 - startPoint;
    } else {
        currentPoint = startPoint;
    }
    while (static_cast<int>(events.size()) < count) events.emplace_back();
    // Must precede StartRoutine, as it ends all routines. Since the checks above return earlier, a
    // missing or empty path leaves the current movement running.
    Stop();
    if (loopType == LoopType::AI) StartRoutine("AgentMove", AgentMove());
    else StartRoutine("Move", Move());
}

// Ends combat routines and the pause timer as well as movement, so anything meant to keep running
// has to be started after this call.
void Enemy_Controller::Stop() {
    StopAllRoutines();
    StopAgent();
}

void Enemy_Controller::Pause(float seconds) {
    // Drops the timer of an earlier pause, which would otherwise cut the new one short.
    StopRoutine("Wait");
    waiting = true;
    StopAgent();
    // Zero or less starts no timer, and the pause then lasts until something calls Resume.
    if (seconds > 0) StartRoutine("Wait", Wait(seconds));
}

void Enemy_Controller::Resume() {
    // Cancels the timer too, so that after an early Resume it cannot fire in the middle of a later
    // pause.
    StopRoutine("Wait");
    waiting = false;
    LetAgentMove();
}

Routine Enemy_Controller::Wait(float seconds) {
    co_await WaitSeconds(seconds);
    // Resume stops the "Wait" routine, which is this one, so the call has to stay last.
    Resume();
}

void Enemy_Controller::SetPath(Ref<PathManager> path) {
    Stop();
    walkingPints = path;
    moveToPath = true;
    StartMove();
}

// Turns back toward the waypoint just passed. With 5 waypoints and currentPoint 3, startPoint
// becomes 2 and StartMove maps it to index 2 of the reversed list, the path's waypoint 2.
// Reversing again from there gives 5 - 2 = 3, the path's waypoint 3.
void Enemy_Controller::Reverse() {
    reverse = !reverse;
    if (reverse) {
        startPoint = currentPoint - 1;
    } else {
        std::reverse(waypoints.begin(), waypoints.end());
        startPoint = WaypointCount() - currentPoint;
    }
    moveToPath = true;
    StartMove();
}

void Enemy_Controller::ResetToStart() {
    Stop();
    currentPoint = 0;
    // Uses the container's own first waypoint, whatever the direction. No routine is started, so
    // the soldier stays there until a new movement call.
    if (PathManager* path = walkingPints.get()) PlaceAgentAt(path->Waypoint(0));
}

void Enemy_Controller::GoToWaypoint(int index) {
    // Callers count in the path's order: with 5 waypoints reversed, 1 becomes 3. An index out of
    // range still stops the current movement below.
    if (reverse) index = WaypointCount() - 1 - index;
    Stop();
    if (index < 0 || index >= WaypointCount()) return;
    currentPoint = index;
    PlaceAgentAt(waypoints[static_cast<size_t>(index)].get());
    StartRoutine("NextWaypoint", NextWaypoint());
}

void Enemy_Controller::AgentGoToWaypoint(int index) {
    if (reverse) index = WaypointCount() - 1 - index;
    Stop();
    if (index < 0 || index >= WaypointCount()) return;
    currentPoint = index;
    PlaceAgentAt(waypoints[static_cast<size_t>(index)].get());
    // Goes on with the patrol chain, which pauses for a PausedTime at the waypoint before leaving
    // it.
    StartRoutine("AgentNextWaypoint", AgentNextWaypoint());
}

void Enemy_Controller::ChangeSpeed(float value) {
    NavMeshAgent* a = agent.get();
    if (!a) return;
    // A walker may stop half a unit short and does not brake, while a runner brakes and goes right
    // up to the point. In the other states only the speed changes.
    if (enemyState == EnemyState::Walking) {
        a->stoppingDistance = kWalkingStop;
        a->autoBraking = false;
    } else if (enemyState == EnemyState::Running) {
        a->stoppingDistance = 0;
        a->autoBraking = true;
    }
    a->speed = value;
}

void Enemy_Controller::OnWaypointChange(int index) {
    // Turns the list index back into the path's order, so each waypoint keeps its own actions in
    // both directions.
    if (reverse) index = WaypointCount() - 1 - index;
    if (index < 0 || index >= static_cast<int>(events.size())) return;
    events[static_cast<size_t>(index)].Invoke();
}

void Enemy_Controller::RandomizeWaypoints() {
    PathManager* path = walkingPints.get();
    if (!path) return;
    waypoints = path->waypoints;
    // Shuffles from the back: slot n - 1 is swapped with a random one of the first n slots and
    // then left alone.
    for (int n = WaypointCount(); n >= 2; --n) {
        const int k = Random::Range(0, n);
        std::swap(waypoints[static_cast<size_t>(n - 1)], waypoints[static_cast<size_t>(k)]);
    }
    // The pass starts where the soldier is.
    if (GameObject* here = path->Waypoint(currentPoint)) {
        for (size_t i = 0; i < waypoints.size(); ++i)
            if (waypoints[i].get() == here) {
                // Puts the current waypoint in slot 0. ChooseNextWaypoint goes on from slot 1, so
                // the new pass does not begin by sending the soldier to where it stands.
                std::swap(waypoints[0], waypoints[i]);
                break;
            }
    }
    rndIndex = 0;
}

// ------------------------------------------------------------------ choosing

GameObject* Enemy_Controller::ChooseNextWaypoint(bool backwards) {
    const int count = WaypointCount();
    if (count == 0) return nullptr;
    GameObject* shuffled = nullptr;
    if (backwards) {
        --currentPoint;
    } else if (loopType == LoopType::random) {
        rndIndex = std::min(rndIndex + 1, count - 1);
        shuffled = waypoints[static_cast<size_t>(rndIndex)].get();
        int index = currentPoint;
        // In the random type currentPoint holds the path's index, read from the waypoint's name,
        // because the events and RandomizeWaypoints look it up in that order. If the name cannot
        // be read, currentPoint stays but the agent still goes there.
        if (shuffled && PathManager::ParseWaypointIndex(shuffled->name, index)) currentPoint = index;
        else if (shuffled)
            LogError(gameObject().name + ": waypoint \"" + shuffled->name + "\" is not named \"Waypoint \" and its index");
    } else {
        ++currentPoint;
    }
    // With 4 waypoints, a step forward from 3 gives 4 and is held at 3.
    currentPoint = std::clamp(currentPoint, 0, count - 1);
    // After a shuffle, waypoints[currentPoint] is generally another place, so the shuffled pick
    // itself is returned.
    return shuffled ? shuffled : waypoints[static_cast<size_t>(currentPoint)].get();
}

bool Enemy_Controller::AtEndOfPath() const {
    const int last = WaypointCount() - 1;
    // A random pass can visit the last waypoint midway, so there only rndIndex reaching the last
    // slot counts. Index 0 is an end only on the way back, when repeat is set.
    return (loopType != LoopType::random && currentPoint == last) || rndIndex == last || (repeat && currentPoint == 0);
}

// ------------------------------------------------------------------ routines

Routine Enemy_Controller::WaitForDestination() {
    // Lets the frame finish, so that the destination just set is taken up before the path is
    // examined.
    co_await EndOfFrame();
    while (agent && agent->pathPending()) co_await WaitSeconds(kPendingCheck);
    co_await EndOfFrame();
    for (;;) {
        NavMeshAgent* a = agent.get();
        // Without an agent the wait ends as if the soldier had arrived, and the calling routine
        // carries on.
        if (!a) co_return;
        // Far from the end it is plainly not there, and the path is not measured.
        const bool there = a->RemainingDistanceAtMost(a->stoppingDistance + FLT_MIN) &&
                           a->pathStatus() == NavMeshPathStatus::PathComplete;
        // Being close is not enough: the path must also be complete, so a partial one keeps the
        // loop polling. The tiny addition keeps the limit above zero for runners, whose stopping
        // distance is 0.
        if (there) co_return;
        co_await NextFrame();
    }
}

Routine Enemy_Controller::Move() {
    LetAgentMove();
    if (moveToPath && currentPoint < WaypointCount()) {
        SendAgentTo(waypoints[static_cast<size_t>(currentPoint)].get());
        co_await WaitForDestination();
    }
    // The random type goes through ReachedEnd first because that is where the list is shuffled for
    // its pass.
    if (loopType == LoopType::random) StartRoutine("ReachedEnd", ReachedEnd());
    else if (moveToPath) StartRoutine("NextWaypoint", NextWaypoint());
    else GoToWaypoint(startPoint);
    moveToPath = false;
}

Routine Enemy_Controller::AgentMove() {
    // The reaction delay holds back only the first move after an alert.
    if (isEnemyAert && WaitForAlert) {
        co_await WaitSeconds(AlertTime);
        WaitForAlert = false;
    }
    if (enemyState == EnemyState::Running || enemyState == EnemyState::Shooting) ChangeSpeed(RunningSpeed);
    else if (enemyState == EnemyState::Walking) ChangeSpeed(WalkSpeed);
    LetAgentMove();
    if (moveToPath && currentPoint < WaypointCount()) {
        SendAgentTo(waypoints[static_cast<size_t>(currentPoint)].get());
        if (onStartFiring) {
            Raise(&Enemy_Master::CallEventEnemyEngage);
            isFiring = true;
        }
        co_await WaitForDestination();
    }
    // Saved before the flag is cleared, as the branch below still needs to know whether the
    // soldier walked here.
    const bool fromPath = moveToPath;
    moveToPath = false;
    // The patrol and the attack approach share this routine and part here: an alert soldier enters
    // its cover script, the others continue along the path.
    if (isEnemyAert) {
        if (onStartGoToCover) StartRoutine("WaitInCover", WaitInCover());
        else StartCombatStep();
    } else if (fromPath) {
        StartRoutine("AgentNextWaypoint", AgentNextWaypoint());
    } else {
        AgentGoToWaypoint(startPoint);
    }
}

Routine Enemy_Controller::NextWaypoint() {
    // A waypoint's actions run before the leg that leaves it, so an action that calls Pause is
    // honoured by the waiting loop below.
    OnWaypointChange(currentPoint);
    co_await EndOfFrame();
    while (waiting) co_await WaitSeconds(kWaitingCheck);
    SendAgentTo(ChooseNextWaypoint(loopType == LoopType::pingPong && repeat));
    co_await WaitForDestination();
    if (AtEndOfPath()) StartRoutine("ReachedEnd", ReachedEnd());
    else StartRoutine("NextWaypoint", NextWaypoint());
}

Routine Enemy_Controller::AgentNextWaypoint() {
    OnWaypointChange(currentPoint);
    co_await EndOfFrame();
    Pause(RandomIn(PausedTime));
    while (waiting) co_await WaitSeconds(kWaitingCheck);
    // With EnemyPingPong and 4 waypoints the patrol goes 0, 1, 2, 3, 2, 1, 0, as ReachedEnd flips
    // repeat at 3 and again at 0.
    SendAgentTo(ChooseNextWaypoint(EnemyPingPong && repeat));
    co_await WaitForDestination();
    if (AtEndOfPath()) StartRoutine("ReachedEnd", ReachedEnd());
    else StartRoutine("AgentNextWaypoint", AgentNextWaypoint());
}

Routine Enemy_Controller::ReachedEnd() {
    Log("DesReached");
    const int last = WaypointCount() - 1;
    switch (loopType) {
        case LoopType::none:
            // The last leg leads here and not to NextWaypoint, so the final waypoint's actions
            // have to be invoked here.
            OnWaypointChange(last);
            co_return;
        case LoopType::loop:
            OnWaypointChange(last);
            if (closeLoop) {
                SendAgentTo(waypoints.empty() ? nullptr : waypoints[0].get());
                co_await WaitForDestination();
            } else {
                // An open loop puts the soldier back on the first waypoint in one jump, where a
                // closed one walks there.
                PlaceAgentAt(waypoints.empty() ? nullptr : waypoints[0].get());
            }
            currentPoint = 0;
            break;
        case LoopType::pingPong:
        // Only the direction flips; the routine started below invokes the actions of the end
        // waypoint.
        case LoopType::AI: repeat = !repeat; break;
        case LoopType::random: RandomizeWaypoints(); break;
    }
    if (loopType != LoopType::AI) StartRoutine("NextWaypoint", NextWaypoint());
    else if (isEnemyAert) StartCombatStep();
    else StartRoutine("AgentNextWaypoint", AgentNextWaypoint());
}

}  // namespace sortie
