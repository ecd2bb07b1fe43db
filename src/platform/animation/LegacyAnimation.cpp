/*
 * Runs named clips as plain timers: no bones are moved here, only the time and playing flag of
 * each state. While enabled, the component is in the AnimationWorld's list, whose Advance calls
 * move the playing clips on. Calls that play, query or advance clips first copy new entries of
 * `clips` into `states_` and then work on those copies, so changes at run time leave the authored
 * list as it was.
 */
#include "platform/animation/LegacyAnimation.h"

#include <cmath>

#include "platform/animation/AnimationWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(LegacyClip) {
    t.field("name", &LegacyClip::name)
        .field("length", &LegacyClip::length)
        .field("loop", &LegacyClip::loop)
        .field("speed", &LegacyClip::speed);
}

SORTIE_REGISTER(LegacyAnimation) {
    t.field("clips", &LegacyAnimation::clips)
        .field("playAutomatically", &LegacyAnimation::playAutomatically)
        .field("defaultClip", &LegacyAnimation::defaultClip)
        .field("updateInRealTime", &LegacyAnimation::updateInRealTime);
}

namespace {
// Stepped frame times add up with rounding error; a clip counts as finished
// this close to its end so that 100 frames of 0.02 s play exactly 2 s.
constexpr double kEndTolerance = 1e-6;
}  // namespace

void LegacyAnimation::OnEnabled() {
    Engine::Current().Service<AnimationWorld>().Add(this);
    if (playAutomatically) Play();
}

void LegacyAnimation::OnDisabled() {
    // Flags and times are kept while disabled, so a clip cut off here goes on from the same time
    // after enabling, unless playAutomatically starts another.
    if (auto* world = Engine::Current().FindService<AnimationWorld>()) world->Remove(this);
}

void LegacyAnimation::SyncStates() {
    if (syncedClips_ > clips.size()) {  // the list was replaced
        states_.clear();
        syncedClips_ = 0;
    }
    // Only the new tail is copied: with 3 states and 4 clips just the fourth is added, and running
    // states keep their time. The push_back may move the states, which ends the life of pointers
    // handed out earlier.
    for (; syncedClips_ < clips.size(); ++syncedClips_) {
        const LegacyClip& c = clips[syncedClips_];
        AnimationClipState s;
        s.name = c.name;
        s.length = c.length;
        s.loop = c.loop;
        s.speed = c.speed;
        states_.push_back(s);
    }
}

AnimationClipState* LegacyAnimation::Find(const std::string& name, bool warn) {
    SyncStates();
    for (AnimationClipState& s : states_)
        if (s.name == name) return &s;
    // insert reports true only for a name not seen before, so a Play repeated each frame logs
    // once.
    if (warn && warned_.insert(name).second)
        LogWarning("LegacyAnimation on \"" + gameObject().name + "\": no clip \"" + name + "\"");
    return nullptr;
}

// A clip running backwards starts at its end: length 2 at speed -1 goes from 2 down to 0. The
// playing flag is left to the caller.
void LegacyAnimation::Restart(AnimationClipState& s) { s.time = s.speed < 0 ? s.length : 0; }

bool LegacyAnimation::Play(const std::string& name) {
    AnimationClipState* clip = Find(name, true);
    if (!clip) return false;
    // The chosen clip's own time is not touched, so a `time` set by game code before Play is where
    // it starts.
    for (AnimationClipState& s : states_)
        if (&s != clip && s.playing) {
            s.playing = false;
            Restart(s);
        }
    clip->playing = true;
    return true;
}

bool LegacyAnimation::Play() {
    SyncStates();
    // A default name without a matching clip warns and returns false; it does not fall back to the
    // first clip.
    if (!defaultClip.empty()) return Play(defaultClip);
    if (states_.empty()) return false;
    return Play(states_.front().name);
}

void LegacyAnimation::Stop(const std::string& name) {
    if (AnimationClipState* s = Find(name, true)) {
        s->playing = false;
        Restart(*s);
    }
}

void LegacyAnimation::Stop() {
    SyncStates();
    for (AnimationClipState& s : states_) {
        s.playing = false;
        Restart(s);
    }
}

void LegacyAnimation::Rewind(const std::string& name) {
    if (AnimationClipState* s = Find(name, true)) Restart(*s);
}

void LegacyAnimation::Rewind() {
    SyncStates();
    for (AnimationClipState& s : states_) Restart(s);
}

bool LegacyAnimation::IsPlaying(const std::string& name) {
    AnimationClipState* s = Find(name, false);
    return s && s->playing;
}

bool LegacyAnimation::isPlaying() {
    SyncStates();
    for (const AnimationClipState& s : states_)
        if (s.playing) return true;
    return false;
}

AnimationClipState* LegacyAnimation::GetClip(const std::string& name) { return Find(name, false); }

void LegacyAnimation::AddClip(const std::string& name, float length, bool loop) {
    LegacyClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    clips.push_back(c);
    SyncStates();
}

int LegacyAnimation::clipCount() {
    SyncStates();
    return static_cast<int>(states_.size());
}

void LegacyAnimation::Advance(double dt) {
    SyncStates();
    for (AnimationClipState& s : states_) {
        if (!s.playing) continue;
        s.time += dt * s.speed;
        if (s.loop) {
            // fmod keeps the sign of its first argument, so a backwards clip needs the second
            // round: at length 2, -0.5 becomes 1.5, while 2.5 becomes 0.5. Length 0 is skipped
            // because fmod by zero gives NaN.
            if (s.length > 0) s.time = std::fmod(std::fmod(s.time, s.length) + s.length, s.length);
            continue;
        }
        const bool ended = s.speed >= 0 ? s.time + kEndTolerance >= s.length : s.time <= kEndTolerance;
        // Speed 0 holds a clip where it is, even at its end, instead of finishing it.
        if (ended && s.speed != 0) {
            s.playing = false;
            Restart(s);
        }
    }
}

}  // namespace sortie
