/*
 * Queues raw device input stamped with the frame it arrived in, and shows it to readers once a
 * later frame runs. Keys go straight into their EdgeButton, while mouse motion, touches and pad
 * axes wait in pending lists. Sync commits motion and touches once per frame, and the mouse and
 * touch getters call it first; pad axes are brought up to date when they are read. Accepted feeds
 * are also passed to the observer, and Feed plays such a record back through the same methods.
 */
#include "platform/input/InputSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/KeyNames.h"

namespace sortie {

// Without a current engine the frame is 0, so motion and touches fed then stay queued: nothing is
// stamped earlier than 0.
uint64_t InputSource::EngineFrame() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->clock().frameCount : 0;
}

InputSource::InputSource(FrameClock clock) : clock_(std::move(clock)) {}

namespace {
// A broken device driver must not put NaN into the aim.
bool Finite(Vec2 v, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y)) return true;
    LogError(std::string("Ignored a ") + what + " that is not a finite number");
    return false;
}
}  // namespace

// Returns null only for an unknown name. The pointer stays good as the map grows, because std::map
// doesn't move its elements and nothing here erases keys.
EdgeButton* InputSource::FindKey(std::string_view name, bool forFeeding) {
    if (auto it = keys_.find(name); it != keys_.end()) return &it->second;
    if (!keys::IsKnown(name)) {
        // Once per name: a misspelt key in a frame loop would flood the log.
        if (reportedNames_.insert(std::string(name)).second)
            LogError("Unknown key name \"" + std::string(name) + "\" (keys are lower case, e.g. \"left shift\", \"mouse 0\")");
        return nullptr;
    }
    // Kept from the first question on, pressed or not, so the name is
    // checked against the key table once rather than on every frame's ask.
    (void)forFeeding;
    return &keys_.emplace(std::string(name), EdgeButton{}).first->second;
}

bool InputSource::SetKey(std::string_view name, bool down) {
    EdgeButton* b = FindKey(name, true);
    if (!b) return false;
    b->Feed(down, frame());
    // Reported only after the name was accepted, so a refused key never reaches a recording.
    Observed({InputFeed::Kind::Key, std::string(name), down, 0, Vec2(0), 0});
    return true;
}

void InputSource::SetMouseButton(int index, bool down) {
    if (index < 0 || index > 4) {
        LogError("Mouse button " + std::to_string(index) + " does not exist (0 ... 4)");
        return;
    }
    // Mouse buttons share the key table, so button 1 and the key "mouse 1" are one state.
    SetKey(keys::MouseButton(index), down);
}

void InputSource::SetMousePosition(Vec2 pixels) {
    if (!Finite(pixels, "mouse position")) return;
    // Where the pointer first appears is no movement (the view must not jump).
    motions_.push_back({frame(), pixels, Vec2(0), !mouseSeen_});
    mouseSeen_ = true;
    fedMousePosition_ = pixels;
    Observed({InputFeed::Kind::MousePosition, {}, false, 0, pixels, 0});
}

// Adds to the fed position, not the committed one, so moves within one frame build on each other.
// From x = 100, two moves of 5 queue 105 and 110, and the next commit reports a delta of 10.
void InputSource::MoveMouse(Vec2 delta) {
    if (!Finite(delta, "mouse movement")) return;
    mouseSeen_ = true;
    fedMousePosition_ += delta;
    motions_.push_back({frame(), fedMousePosition_, Vec2(0)});
    Observed({InputFeed::Kind::MouseMove, {}, false, 0, delta, 0});
}

void InputSource::AddScroll(Vec2 notches) {
    if (!Finite(notches, "scroll")) return;
    // Repeats the fed position so that committing a scroll leaves the pointer where the motion
    // before it put it.
    motions_.push_back({frame(), fedMousePosition_, notches});
    Observed({InputFeed::Kind::Scroll, {}, false, 0, notches, 0});
}

void InputSource::TouchBegan(int id, Vec2 position) {
    if (!Finite(position, "touch position")) return;
    touchEvents_.push_back({frame(), id, TouchPhase::Began, position});
    Observed({InputFeed::Kind::TouchBegan, {}, false, id, position, 0});
}

void InputSource::TouchMoved(int id, Vec2 position) {
    if (!Finite(position, "touch position")) return;
    touchEvents_.push_back({frame(), id, TouchPhase::Moved, position});
    Observed({InputFeed::Kind::TouchMoved, {}, false, id, position, 0});
}

void InputSource::TouchEnded(int id, Vec2 position) {
    // A lift must not be lost: without a usable position it ends where it was.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return TouchCanceled(id);
    touchEvents_.push_back({frame(), id, TouchPhase::Ended, position});
    Observed({InputFeed::Kind::TouchEnded, {}, false, id, position, 0});
}

void InputSource::TouchCanceled(int id) {
    // The zero position is only a filler; ApplyTouchEvent doesn't read the position of a cancel.
    touchEvents_.push_back({frame(), id, TouchPhase::Canceled, Vec2(0)});
    Observed({InputFeed::Kind::TouchCanceled, {}, false, id, Vec2(0), 0});
}

bool InputSource::SetPadAxis(std::string_view name, float value) {
    if (!keys::IsPadAxis(name)) {
        LogError("Unknown game-pad axis \"" + std::string(name) + "\"");
        return false;
    }
    auto it = padAxes_.find(name);
    if (it == padAxes_.end()) it = padAxes_.emplace(std::string(name), PadValue{}).first;
    // Clamp alone is not enough for NaN, so a value that isn't finite counts as a stick at rest.
    // The observer gets the kept value: 1.7 is recorded as 1.
    const float kept = std::isfinite(value) ? math::Clamp(value, -1.0f, 1.0f) : 0.0f;
    it->second.pending.push_back({frame(), kept});
    Observed({InputFeed::Kind::PadAxis, std::string(name), false, 0, Vec2(0), kept});
    return true;
}

void InputSource::ReleaseAll() {
    // Must come before releasingAll_ is set, which silences Observed for the single releases
    // below. A replay then calls ReleaseAll once instead of releasing everything twice.
    Observed({InputFeed::Kind::ReleaseAll, {}, false, 0, Vec2(0), 0});
    releasingAll_ = true;
    const uint64_t f = frame();
    for (auto& [name, b] : keys_) b.Feed(false, f);
    // Touches that are down end where they are; ones still waiting end after them.
    std::set<int> live;
    for (const Touch& t : touches_)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) live.insert(t.id);
    // Plays the queue forward to learn which fingers will still be down. With finger 1 shown, its
    // end queued and a "began" for finger 2 behind it, only 2 is left to cancel.
    for (const TouchEvent& e : touchEvents_) {
        if (e.phase == TouchPhase::Began) live.insert(e.id);
        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) live.erase(e.id);
    }
    // Ids are collected first because TouchCanceled appends to touchEvents_, which would upset a
    // loop still running over it.
    for (int id : live) TouchCanceled(id);
    for (auto& [name, axis] : padAxes_) axis.pending.push_back({f, 0.0f});
    releasingAll_ = false;
}

// The entry gets the stamp of the frame running now, so a replay has to call this in the matching
// frame.
void InputSource::Feed(const InputFeed& f) {
    switch (f.kind) {
        case InputFeed::Kind::Key: SetKey(f.name, f.down); break;
        case InputFeed::Kind::MousePosition: SetMousePosition(f.value); break;
        case InputFeed::Kind::MouseMove: MoveMouse(f.value); break;
        case InputFeed::Kind::Scroll: AddScroll(f.value); break;
        case InputFeed::Kind::TouchBegan: TouchBegan(f.id, f.value); break;
        case InputFeed::Kind::TouchMoved: TouchMoved(f.id, f.value); break;
        case InputFeed::Kind::TouchEnded: TouchEnded(f.id, f.value); break;
        case InputFeed::Kind::TouchCanceled: TouchCanceled(f.id); break;
        case InputFeed::Kind::PadAxis: SetPadAxis(f.name, f.axis); break;
        case InputFeed::Kind::ReleaseAll: ReleaseAll(); break;
    }
}

// ------------------------------------------------------------------ reading

bool InputSource::Key(std::string_view name) {
    EdgeButton* b = FindKey(name, false);
    return b && b->Held(frame());
}

bool InputSource::KeyDown(std::string_view name) {
    EdgeButton* b = FindKey(name, false);
    return b && b->Down(frame());
}

bool InputSource::KeyUp(std::string_view name) {
    EdgeButton* b = FindKey(name, false);
    return b && b->Up(frame());
}

Vec2 InputSource::mousePosition() {
    Sync();
    return mousePosition_;
}

Vec2 InputSource::mouseDelta() {
    Sync();
    return mouseDelta_;
}

Vec2 InputSource::scrollDelta() {
    Sync();
    return scrollDelta_;
}

// The reference shows the live list, which the first Sync of a later frame rewrites; copy a touch
// to keep it longer.
const std::vector<Touch>& InputSource::touches() {
    Sync();
    return touches_;
}

const Touch* InputSource::FindTouch(int id) {
    Sync();
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

float InputSource::PadAxis(std::string_view name) {
    if (!keys::IsPadAxis(name)) {
        if (reportedNames_.insert(std::string(name)).second)
            LogError("Unknown game-pad axis \"" + std::string(name) + "\"");
        return 0;
    }
    auto it = padAxes_.find(name);
    if (it == padAxes_.end()) return 0;
    PadValue& axis = it->second;
    const uint64_t f = frame();
    // Stamps never decrease as long as the clock doesn't run back, so the first entry from this
    // frame on splits the list. With 0.2 and 0.5 fed in frame 4 and 0.9 in frame 5, a read in
    // frame 5 gives 0.5 and keeps 0.9 for frame 6.
    auto ready = std::find_if(axis.pending.begin(), axis.pending.end(), [f](const auto& p) { return p.first >= f; });
    if (ready != axis.pending.begin()) {
        axis.value = std::prev(ready)->second;
        axis.pending.erase(axis.pending.begin(), ready);
    }
    return axis.value;
}

// ------------------------------------------------------------------ frame commit

void InputSource::Sync() {
    const uint64_t f = frame();
    // A second commit in the same frame would zero the deltas and turn a new touch Stationary, so
    // later readers would miss them. The start value of syncedFrame_ lets frame 0 through.
    if (f == syncedFrame_) return;
    syncedFrame_ = f;
    CommitMotion(f);
    CommitTouches(f);
}

void InputSource::CommitMotion(uint64_t f) {
    Vec2 before = mousePosition_;
    scrollDelta_ = Vec2(0);
    size_t applied = 0;
    for (; applied < motions_.size() && motions_[applied].arrivedIn < f; ++applied) {
        // Measures the delta from the first placement on. Placed at x = 300 and moved to 310
        // before the same commit, the mouse reports 10, not 310.
        if (motions_[applied].placement) before = motions_[applied].position;
        mousePosition_ = motions_[applied].position;
        scrollDelta_ += motions_[applied].scroll;
    }
    motions_.erase(motions_.begin(), motions_.begin() + static_cast<long>(applied));
    mouseDelta_ = mousePosition_ - before;
}

void InputSource::CommitTouches(uint64_t f) {
    // Touches shown as ended last frame are gone now; the rest rest.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0);
    }
    std::set<int> began, waiting;
    std::vector<TouchEvent> kept;
    for (const TouchEvent& e : touchEvents_) {
        // The order of the tests matters: an event behind a waiting one of the same finger must
        // not be applied. A tap fed in frame 4 shows Began in frame 5 and Ended in frame 6, and is
        // gone in frame 7.
        if (e.arrivedIn >= f || waiting.count(e.id) || !ApplyTouchEvent(e, f, began)) {
            if (e.arrivedIn < f) waiting.insert(e.id);  // later events of this finger keep their order
            kept.push_back(e);
        }
    }
    touchEvents_ = std::move(kept);
}

// True means the event is finished with, whether applied or dropped; false keeps it queued.
bool InputSource::ApplyTouchEvent(const TouchEvent& e, uint64_t, std::set<int>& began) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
    const bool ended = it != touches_.end() && (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled);
    switch (e.phase) {
        case TouchPhase::Began:
            if (ended) return false;  // the same finger id again: after this frame shows the lift
            if (it == touches_.end()) {
                touches_.push_back({e.id, e.position, Vec2(0), e.position, TouchPhase::Began});
                began.insert(e.id);
                return true;
            }
            [[fallthrough]];  // a second "began" for a finger that is down: treat as a move
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (it == touches_.end() || ended) return true;  // a move of a finger we never saw go down
            // Adds up all moves of the frame, since CommitTouches zeroed the delta: from 10 to 14
            // to 20 gives 4 + 6 = 10.
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            // A finger that came down in this commit keeps Began even if it also moved, or readers
            // would never see it land.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (it == touches_.end() || ended) return true;
            if (began.count(e.id)) return false;  // a tap: show the touch down for a whole frame first
            // A canceled touch stays at its last position.
            if (e.phase == TouchPhase::Ended) {
                it->deltaPosition += e.position - it->position;
                it->position = e.position;
            }
            it->phase = e.phase;
            return true;
    }
    return true;
}

}  // namespace sortie
