#pragma once
// One button's state as game code sees it, frame by frame.
//
// Presses and releases are stamped with the frame in which they arrive and
// become visible from the next frame on: whatever the front end feeds
// between two frames, and whatever a component feeds during a frame, is what
// every reader of the following frame sees, so a reader early in a frame and
// one late in it never disagree. A button changes at most once per frame;
// a press and release that arrive together (a quick tap) show the press for
// one whole frame and the release on the next, so no tap is lost.
//
// Frames are the engine's frame numbers (Clock::frameCount); the state is
// brought up to date lazily by each query.
#include <cstdint>
#include <deque>

namespace sortie {

class EdgeButton {
public:
    // Records a press (true) or release (false) that arrived during frame
    // `arrivedIn` (or, between frames, after it).
    void Feed(bool down, uint64_t arrivedIn) { pending_.push_back({down, arrivedIn}); }

    bool Held(uint64_t frame) { Update(frame); return held_; }
    bool Down(uint64_t frame) { Update(frame); return downFrame_ == frame; }
    bool Up(uint64_t frame) { Update(frame); return upFrame_ == frame; }
    // A press or release still waiting for a later frame.
    bool HasPending() const { return !pending_.empty(); }

private:
    static constexpr uint64_t kNever = ~uint64_t{0};
    struct Change {
        bool down;
        uint64_t arrivedIn;
    };
    void Update(uint64_t frame) {
        while (!pending_.empty() && pending_.front().arrivedIn < frame) {
            const bool down = pending_.front().down;
            if (down == held_) {  // a repeated press or release changes nothing
                pending_.pop_front();
                continue;
            }
            if (lastChange_ == frame) break;  // the rest waits for the next frame
            held_ = down;
            lastChange_ = frame;
            (down ? downFrame_ : upFrame_) = frame;
            pending_.pop_front();
        }
    }

    std::deque<Change> pending_;
    bool held_ = false;
    uint64_t downFrame_ = kNever;
    uint64_t upFrame_ = kNever;
    uint64_t lastChange_ = kNever;
};

}  // namespace sortie
