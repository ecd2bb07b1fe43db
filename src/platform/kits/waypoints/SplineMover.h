#pragma once
// Moves its object along a path container's waypoints at a constant speed,
// running an authored action list as it reaches each waypoint. Helicopters
// and ground vehicles fly their approach with it; parachutes their descent.
//
// - Movement happens in the per-frame pass, in game time: a disabled mover
//   (or one on an inactive object) stands still and carries on from the
//   same place when enabled again; a game speed of 0 holds it too.
// - The waypoint positions are read when the move starts; moving a waypoint
//   afterwards takes effect with the next StartMove.
// - With `interpolation` "catmullRom" (the default) the mover passes through
//   every waypoint on a smooth curve, at constant speed along it; with
//   "linear" it goes straight from one to the next. Legs between
//   waypoints that are not neighbours on the path (a random visit order, the
//   first leg with moveToPath) are straight either way.
// - Each arrival at a waypoint runs `events[index]` (index in the container)
//   and then the run-time arrival listeners, exactly once. A handler may
//   stop, restart, pause or disable the mover; the rest of that frame's
//   movement is then dropped. At most one lap of arrivals happens per frame.
// - Loop types at the end of the path:
//     none      stop at the last waypoint;
//     loop      back to the first: along the closing leg when `closeLoop` or
//               the container's `closedLoop` is set, else placed there at once
//               (both count as an arrival at the first waypoint);
//     pingPong  turn back: 0, 1, 2, 1, 0, 1, ... (each end once per turn);
//     random    every waypoint once per pass in shuffled order, starting where
//               the mover is; reshuffled after each pass.
//   A path of one waypoint ends on it whatever the loop type.
#include <functional>
#include <vector>

#include "platform/core/Actions.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/waypoints/PathManager.h"

namespace sortie {

enum class SplineLoop { None, Loop, PingPong, Random };
enum class SplineCurve { Linear, CatmullRom };

class SplineMover : public Component {
    SORTIE_TYPE(SplineMover)
public:
    Ref<PathManager> pathContainer;
    float speed = 5;  // world units per second along the path
    SplineLoop loopType = SplineLoop::None;
    SplineCurve interpolation = SplineCurve::CatmullRom;
    bool onStart = false;     // StartMove on the mover's first frame
    bool moveToPath = false;  // travel from where the object is to the start waypoint first
    int startPoint = 0;       // clamped to the path
    bool closeLoop = false;   // loop type `loop`: travel the leg from the last waypoint to the first
    bool orientToPath = false;
    bool keepUpright = true;  // with orientToPath: turn about the vertical axis only
    std::vector<ActionList> events;  // by waypoint index

    // The waypoint the mover is heading for, or reached last.
    int currentPoint = 0;

    // Starts (or restarts) the path from `startPoint`. Without a path, or
    // with a waypoint that no longer exists, logs a warning and stays still.
    void StartMove();
    // Ends the movement where the object is; StartMove begins anew.
    void Stop();
    // Holds the movement for `seconds` of game time, or until Resume when
    // `seconds` is 0 or less. A later Pause replaces the earlier one.
    void Pause(float seconds = 0);
    void Resume();
    // Stop, follow `path` instead, StartMove.
    void SetPath(PathManager* path);

    bool IsMoving() const { return moving_; }
    bool IsPaused() const { return paused_; }
    // The authored event of a waypoint, for adding run-time listeners; pads
    // `events` up to that index.
    ActionList& EventAt(int index);
    // Called with the waypoint index at every arrival, after its event.
    void AddArrivalListener(std::function<void(int)> listener) { arrivalListeners_.push_back(std::move(listener)); }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    int Count() const { return static_cast<int>(points_.size()); }
    bool Wraps() const;
    Vec3 NeighbourOr(int index, Vec3 fallback) const;
    void BeginLeg(Vec3 from, int fromIndex, int to);
    void JumpTo(int index);
    void Advance(float distance);
    void Arrive();
    bool ChooseNextLeg(int from);
    void Shuffle(int first);
    Vec3 PointAlongLeg(float distance, Vec3* direction) const;
    void Face(Vec3 direction);

    std::vector<Vec3> points_;
    std::vector<Vec3> leg_;          // polyline of the current leg
    std::vector<float> legLengths_;  // cumulative length at each polyline point
    float legTravelled_ = 0;
    int legTarget_ = 0;
    int direction_ = 1;              // pingPong: +1 forward, -1 back
    std::vector<int> order_;         // random: this pass's visit order
    int orderIndex_ = 0;
    bool moving_ = false;
    bool paused_ = false;
    float pauseLeft_ = 0;
    uint64_t serial_ = 0;            // bumped by every start and stop
    std::vector<std::function<void(int)>> arrivalListeners_;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::SplineLoop, {sortie::SplineLoop::None, "none"}, {sortie::SplineLoop::Loop, "loop"},
                  {sortie::SplineLoop::PingPong, "pingPong"}, {sortie::SplineLoop::Random, "random"})
SORTIE_ENUM_NAMES(sortie::SplineCurve, {sortie::SplineCurve::Linear, "linear"}, {sortie::SplineCurve::CatmullRom, "catmullRom"})
