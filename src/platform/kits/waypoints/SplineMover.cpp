/*
 * Carries an object along a path one leg at a time. StartMove copies the waypoint positions and
 * sets up the first leg. From then on OnFrame gives Advance the distance for the frame, Advance
 * spends it along the leg's polyline, and Arrive runs the handlers and has ChooseNextLeg set up
 * the next leg. Handlers can call back into the mover, so StartMove and Stop bump `serial_`, which
 * Advance and Arrive compare to notice that their move is over.
 */
#include "platform/kits/waypoints/SplineMover.h"

#include <algorithm>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"

namespace sortie {

namespace {
constexpr int kCurveSamples = 16;  // polyline points per curved leg, for constant speed along it

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the bend. The slope at p1 is (p2 -
// p0) / 2, and the next leg's formula gives the same slope at the shared point, so legs join
// without a kink.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
}  // namespace

SORTIE_REGISTER(SplineMover) {
    t.field("pathContainer", &SplineMover::pathContainer)
        .field("speed", &SplineMover::speed)
        .field("loopType", &SplineMover::loopType)
        .field("interpolation", &SplineMover::interpolation)
        .field("onStart", &SplineMover::onStart)
        .field("moveToPath", &SplineMover::moveToPath)
        .field("startPoint", &SplineMover::startPoint)
        .field("closeLoop", &SplineMover::closeLoop)
        .field("orientToPath", &SplineMover::orientToPath)
        .field("keepUpright", &SplineMover::keepUpright)
        .field("events", &SplineMover::events)
        .method("StartMove", &SplineMover::StartMove)
        .method("Stop", &SplineMover::Stop)
        .method("Pause", &SplineMover::Pause)
        .method("Resume", &SplineMover::Resume);
}

// ------------------------------------------------------------------ control

void SplineMover::OnFirstFrame() {
    if (onStart) StartMove();
}

// Bumps the serial and clears `moving_` before any check, so a failed start also ends the earlier
// move.
void SplineMover::StartMove() {
    ++serial_;
    moving_ = false;
    paused_ = false;
    PathManager* path = pathContainer.get();
    if (!path) {
        LogWarning("Spline mover on \"" + gameObject().name + "\" has no path to follow");
        return;
    }
    path->CollectChildrenIfEmpty();
    if (!path->Positions(points_) || points_.empty()) {
        LogWarning("Spline mover on \"" + gameObject().name + "\": path \"" + path->gameObject().name +
                   "\" has no waypoints or a destroyed one");
        return;
    }
    int start = math::Clamp(startPoint, 0, Count() - 1);
    direction_ = 1;
    moving_ = true;
    if (loopType == SplineLoop::Random) Shuffle(start);
    // The index -1 marks a start off the path, which makes this leg straight. JumpTo places the
    // object at once, but the arrival at `start` is run by the next Advance.
    if (moveToPath) BeginLeg(transform().position(), -1, start);
    else JumpTo(start);
}

void SplineMover::Stop() {
    ++serial_;
    moving_ = false;
    paused_ = false;
}

// Leaves the leg and the serial alone, so the move carries on from the same spot.
void SplineMover::Pause(float seconds) {
    paused_ = true;
    pauseLeft_ = seconds;
}

void SplineMover::Resume() {
    paused_ = false;
    pauseLeft_ = 0;
}

void SplineMover::SetPath(PathManager* path) {
    Stop();
    pathContainer = Ref<PathManager>(path);
    StartMove();
}

ActionList& SplineMover::EventAt(int index) {
    // Pads to the whole path at once: on a path of four, EventAt(1) makes four entries. A
    // reference taken for one waypoint thus survives later calls for the others, where a resize
    // would invalidate it.
    size_t wanted = static_cast<size_t>(std::max({index + 1, 0, pathContainer ? pathContainer->Count() : 0}));
    if (events.size() < wanted) events.resize(wanted);
    return events[static_cast<size_t>(std::max(index, 0))];
}

// ------------------------------------------------------------------ per frame

void SplineMover::OnFrame() {
    if (!moving_) return;
    if (paused_) {
        if (pauseLeft_ <= 0) return;  // until Resume
        pauseLeft_ -= Time::deltaTime();
        if (pauseLeft_ > 0) return;
        // The frame in which the pause runs out still moves, by its full delta time.
        Resume();
    }
    // A negative speed counts as 0; it does not run the path backwards.
    Advance(std::max(0.0f, speed) * Time::deltaTime());
}

// Spends the distance over as many legs as it covers. With 3 units to go and 1 left on the leg, it
// arrives and takes the other 2 into the next leg, so speed stays even across waypoints.
void SplineMover::Advance(float distance) {
    const uint64_t serial = serial_;
    // A lap's worth of arrivals at most, so zero-length legs cannot spin.
    for (int guard = Count() + 2; guard > 0; --guard) {
        // Tested again after each arrival, since the handlers run there may have stopped,
        // restarted, paused or disabled the mover.
        if (!moving_ || paused_ || serial != serial_ || !IsLive()) return;
        float remaining = legLengths_.back() - legTravelled_;
        Vec3 direction(0);
        if (distance < remaining) {
            legTravelled_ += distance;
            transform().SetPosition(PointAlongLeg(legTravelled_, &direction));
            Face(direction);
            return;
        }
        distance -= remaining;
        legTravelled_ = legLengths_.back();
        // A one-point leg comes from JumpTo, which has already placed the object, and
        // PointAlongLeg needs two points.
        if (leg_.size() > 1) {
            transform().SetPosition(PointAlongLeg(legTravelled_, &direction));
            Face(direction);
        }
        Arrive();
    }
}

void SplineMover::Arrive() {
    // Copied before the handlers run, because a restart from one of them overwrites `legTarget_`.
    const int reached = legTarget_;
    const uint64_t serial = serial_;
    currentPoint = reached;
    if (reached >= 0 && static_cast<size_t>(reached) < events.size()) {
        ActionList event = events[static_cast<size_t>(reached)];  // a handler may resize `events`
        event.Invoke();
    }
    // Iterates over a copy, so a listener may add another; the new one is first called at the next
    // arrival.
    std::vector<std::function<void(int)>> listeners = arrivalListeners_;
    for (auto& l : listeners) l(reached);
    if (serial != serial_ || !moving_) return;  // a handler stopped or restarted the move
    // A pause made by a handler does not prevent this, so the next leg is ready when the mover
    // resumes.
    if (!ChooseNextLeg(reached)) moving_ = false;
}

// Sets up the leg that follows waypoint `from`, or returns false when the path ends there.
bool SplineMover::ChooseNextLeg(int from) {
    const int n = Count();
    if (n <= 1) return false;
    const Vec3 here = points_[static_cast<size_t>(from)];
    switch (loopType) {
        case SplineLoop::None:
            if (from + 1 >= n) return false;
            BeginLeg(here, from, from + 1);
            return true;
        case SplineLoop::Loop:
            if (from + 1 < n) BeginLeg(here, from, from + 1);
            else if (Wraps()) BeginLeg(here, from, 0);
            else JumpTo(0);
            return true;
        case SplineLoop::PingPong:
            // With three waypoints, leaving 2 forwards would reach 3, so the direction flips and 1
            // is next. The flipped step is in range because n is at least 2 here.
            if (from + direction_ < 0 || from + direction_ >= n) direction_ = -direction_;
            BeginLeg(here, from, from + direction_);
            return true;
        case SplineLoop::Random:
            // Slot 0 of `order_` is the waypoint the pass started from, so visits begin at slot 1.
            // With n = 3, slots 1 and 2 are visited, then the index reaches 3 and a new pass is
            // shuffled. As the current waypoint goes first, none is visited twice in a row.
            if (++orderIndex_ >= n) {
                Shuffle(from);  // the new pass starts here, so this waypoint counts as visited
                orderIndex_ = 1;
            }
            BeginLeg(here, -1, order_[static_cast<size_t>(orderIndex_)]);
            return true;
    }
    return false;
}

void SplineMover::Shuffle(int first) {
    order_.resize(points_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    // A Fisher-Yates shuffle: slot i swaps with a random slot from 0 to i.
    for (int i = Count() - 1; i > 0; --i) std::swap(order_[static_cast<size_t>(i)], order_[static_cast<size_t>(Random::Range(0, i + 1))]);
    // Brings `first` to the front after the shuffle. It must be a valid waypoint index, or the
    // search returns end() and the swap is undefined.
    std::iter_swap(order_.begin(), std::find(order_.begin(), order_.end(), first));
    orderIndex_ = 0;
}

// ------------------------------------------------------------------ legs

bool SplineMover::Wraps() const {
    return loopType == SplineLoop::Loop && (closeLoop || (pathContainer && pathContainer->closedLoop));
}

Vec3 SplineMover::NeighbourOr(int index, Vec3 fallback) const {
    const int n = Count();
    // The second modulo handles negative indices, as C++ keeps the sign: for n = 4, -1 % 4 is -1,
    // and adding 4 gives 3.
    if (Wraps()) index = ((index % n) + n) % n;
    if (index < 0 || index >= n) return fallback;
    return points_[static_cast<size_t>(index)];
}

// A leg from `from` to waypoint `to`. `fromIndex` is the waypoint the leg
// starts at, or -1 when it starts elsewhere (then it is straight).
void SplineMover::BeginLeg(Vec3 from, int fromIndex, int to) {
    const Vec3 target = points_[static_cast<size_t>(to)];
    legTarget_ = to;
    legTravelled_ = 0;
    leg_.clear();
    legLengths_.clear();
    const int n = Count();
    int step = 0;  // +1 or -1 when `to` is the next waypoint along the path
    if (fromIndex >= 0) {
        // The wrap test covers the closing leg: with n = 4, from 3 to 0, (3 + 1) % 4 is 0. On a
        // two-point loop, 1 to 0 fits both branches and counts as forward.
        if (to == fromIndex + 1 || (Wraps() && to == (fromIndex + 1) % n)) step = 1;
        else if (to == fromIndex - 1) step = -1;
    }
    if (interpolation == SplineCurve::CatmullRom && step != 0) {
        // Missing neighbours are mirrored, so the curve leaves the path's ends straight.
        Vec3 before = NeighbourOr(fromIndex - step, 2.0f * from - target);
        Vec3 after = NeighbourOr(to + step, 2.0f * target - from);
        for (int i = 0; i <= kCurveSamples; ++i)
            leg_.push_back(CatmullRom(before, from, target, after, static_cast<float>(i) / kCurveSamples));
        // Pins the end to the waypoint itself, free of the formula's rounding.
        leg_.back() = target;
    } else {
        leg_ = {from, target};
    }
    float total = 0;
    // Running totals, one per point: a polyline at 0, 3 and 7 along a line gives {0, 3, 7}. They
    // never decrease, which the binary search in PointAlongLeg relies on.
    legLengths_.push_back(0);
    for (size_t i = 1; i < leg_.size(); ++i) {
        total += glm::length(leg_[i] - leg_[i - 1]);
        legLengths_.push_back(total);
    }
}

// Makes a leg of length 0, so the next pass of Advance arrives at `index` without using up
// distance.
void SplineMover::JumpTo(int index) {
    legTarget_ = index;
    legTravelled_ = 0;
    leg_ = {points_[static_cast<size_t>(index)]};
    legLengths_ = {0};
    transform().SetPosition(leg_[0]);
}

// Finds the segment holding `distance` and interpolates within it. For lengths {0, 3, 7} and
// distance 5, i is 2, the span is 4 and t is 0.5. At 7 the search runs off the end and the clamp
// brings i back to 2. Needs at least two points.
Vec3 SplineMover::PointAlongLeg(float distance, Vec3* direction) const {
    auto it = std::upper_bound(legLengths_.begin(), legLengths_.end(), distance);
    size_t i = std::clamp<size_t>(static_cast<size_t>(it - legLengths_.begin()), 1, leg_.size() - 1);
    float span = legLengths_[i] - legLengths_[i - 1];
    // Coinciding points give a span of 0; taking t as 1 avoids the division.
    float t = span > 0 ? (distance - legLengths_[i - 1]) / span : 1.0f;
    if (direction) *direction = leg_[i] - leg_[i - 1];
    return leg_[i - 1] + (leg_[i] - leg_[i - 1]) * math::Clamp01(t);
}

void SplineMover::Face(Vec3 direction) {
    if (!orientToPath) return;
    if (keepUpright) direction.y = 0;
    // A direction with almost no length, such as a vertical one under `keepUpright`, keeps the
    // current rotation, since normalizing a zero vector gives NaN.
    if (glm::length(direction) < 1e-5f) return;
    transform().SetRotation(math::LookRotation(glm::normalize(direction)));
}

}  // namespace sortie
