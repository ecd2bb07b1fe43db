/*
 * Plays the states of an animator controller on the bones below its object. Advance moves the
 * state's clock, tries the transitions, raises clip events and notes what the pose depends on;
 * CatchUpPose writes that pose to the bones, in the same frame or some frames later. Calls that
 * use parameters or states by name begin with EnsureBound, which starts over through Rebind when
 * the controller field has changed. Rebind copies the parameters into values_ and resolves names
 * to indices, so the per-frame work compares numbers.
 */
#include "platform/animation/Animator.h"

#include <algorithm>

#include "platform/animation/AnimationWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(Animator) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("updateInRealTime", &Animator::updateInRealTime)
        .method("SetTrigger", &Animator::SetTrigger)
        .method("ResetTrigger", &Animator::ResetTrigger)
        .method("Play", &Animator::Play);
}

namespace {
// currentStateName returns a reference, so its answer for no state has to outlive the call.
const std::string kNoState;
}

void Animator::OnEnabled() {
    Engine& engine = Engine::Current();
    // The order the session made it in: the same for the same game, unlike
    // the object's slot, which depends on what earlier sessions left behind.
    if (spread_ < 0) spread_ = static_cast<int>(engine.ObjectsMade() % 1024);
    engine.Service<AnimationWorld>().Add(this);
}
void Animator::OnDisabled() {
    // A ragdoll or a tool that takes over the bones finds the pose of the last frame.
    CatchUpPose();
    if (auto* world = Engine::Current().FindService<AnimationWorld>()) world->Remove(this);
}

// The owed pose refers to states by index in the old controller, so it must be written before
// bound_ moves to the new one.
void Animator::EnsureBound() {
    if (controller.get() == bound_) return;
    CatchUpPose();  // of the controller it leaves
    bound_ = controller.get();
    keepAlive_ = controller;
    Rebind();
}

// Starts the animator over, even when the controller is the same: parameters return to their
// defaults, the bones are looked up again and any fade is dropped. Coming from EnsureBound, the
// CatchUpPose here finds nothing owed. warned_ is kept, so a warning already given is not
// repeated.
void Animator::Rebind() {
    CatchUpPose();
    bound_ = controller.get();
    keepAlive_ = controller;
    values_.clear();
    state_ = -1;
    stateTime_ = 0;
    fadeFrom_ = -1;
    boneNames_.clear();
    bones_.clear();
    samples_.clear();
    clipBones_.clear();
    poseOwed_ = false;
    // Runs ahead of the null check so that the lookup tables are emptied when there is no
    // controller.
    ResolveController();
    if (!bound_) return;
    for (const AnimatorParameter& p : bound_->parameters) {
        AnimatorParameterValue v;
        v.name = p.name;
        v.kind = p.kind;
        // The default is stored in all three forms and the kind decides which one is read: 0.5
        // becomes number 0.5, integer 0 and flag true.
        v.number = static_cast<float>(p.defaultValue.value);
        v.integer = static_cast<int>(p.defaultValue.value);
        v.flag = p.defaultValue.value != 0;
        values_.push_back(v);
    }
    // The tables hold indices into values_, so they are built again now that the list is complete.
    ResolveController();
    // Every clip's bones are found now, so the first play of a clip in the
    // middle of a fight allocates nothing.
    for (const AnimatorState& state : bound_->states) {
        if (state.motion) TrackBones(*state.motion);
        for (const BlendMotion& m : state.blend)
            if (m.motion) TrackBones(*m.motion);
    }
    Enter(bound_->DefaultStateIndex());
}

// insert reports true only for a key not seen before. Prefixes such as "state:" and "bone:" keep a
// state and a bone of the same name from silencing each other.
void Animator::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) LogWarning("Animator on \"" + gameObject().name + "\": " + message);
}

// Returns null, after one warning, when the name is unknown or of another kind; setters then
// change nothing and getters give false or 0. The pointer leads into values_ and must not be kept
// across a Rebind.
AnimatorParameterValue* Animator::Slot(const std::string& name, AnimatorParameterKind kind) {
    EnsureBound();
    // A controller has a handful of parameters, set by name every frame: a
    // walk over the animator's own list touches less memory than a hash table
    // (which, with hundreds of animators, is where the time went). The first
    // of two parameters of the same name is the one.
    auto it = std::find_if(values_.begin(), values_.end(), [&](const AnimatorParameterValue& v) { return v.name == name; });
    if (it != values_.end()) {
        AnimatorParameterValue& v = *it;
        if (v.kind == kind) return &v;
        WarnOnce(name, "parameter \"" + name + "\" is a " + EnumName(v.kind) + ", not a " + EnumName(kind));
        return nullptr;
    }
    WarnOnce(name, bound_ ? "no parameter \"" + name + "\"" : "no controller, so no parameter \"" + name + "\"");
    return nullptr;
}

// The setters only store a value; transitions read it in the next Advance.
void Animator::SetBool(const std::string& name, bool value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Bool)) v->flag = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Float)) v->number = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Int)) v->integer = value;
}
// The flag stays up until a transition that names it fires or ResetTrigger clears it. Setting it
// twice before that counts as once.
void Animator::SetTrigger(const std::string& name) {
    if (auto* v = Slot(name, AnimatorParameterKind::Trigger)) v->flag = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (auto* v = Slot(name, AnimatorParameterKind::Trigger)) v->flag = false;
}
bool Animator::GetBool(const std::string& name) {
    auto* v = Slot(name, AnimatorParameterKind::Bool);
    return v && v->flag;
}
float Animator::GetFloat(const std::string& name) {
    auto* v = Slot(name, AnimatorParameterKind::Float);
    return v ? v->number : 0.0f;
}
int Animator::GetInteger(const std::string& name) {
    auto* v = Slot(name, AnimatorParameterKind::Int);
    return v ? v->integer : 0;
}
bool Animator::IsTriggerSet(const std::string& name) {
    auto* v = Slot(name, AnimatorParameterKind::Trigger);
    return v && v->flag;
}

// Asks without a warning, unlike the getters, so it suits controllers that may lack the parameter.
bool Animator::HasParameter(const std::string& name) {
    EnsureBound();
    for (const AnimatorParameterValue& v : values_)
        if (v.name == name) return true;
    return false;
}

// Looks at every entry of the name, whereas Slot settles on the first.
bool Animator::HasParameter(const std::string& name, AnimatorParameterKind kind) {
    EnsureBound();
    for (const AnimatorParameterValue& v : values_)
        if (v.name == name && v.kind == kind) return true;
    return false;
}

const std::vector<AnimatorParameterValue>& Animator::parameters() {
    EnsureBound();
    return values_;
}

// Does not bind the controller itself. Null means no controller, no state entered yet, or an index
// outside the list.
const AnimatorState* Animator::CurrentState() const {
    if (!bound_ || state_ < 0 || static_cast<size_t>(state_) >= bound_->states.size()) return nullptr;
    return &bound_->states[static_cast<size_t>(state_)];
}

const std::string& Animator::currentStateName() {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    return s ? s->name : kNoState;
}

// Keeps counting through loops: 5 seconds in a state of length 2 give 2.5. A state without length
// counts as finished, at 1.
float Animator::normalizedTime() {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    if (!s) return 0;
    return s->Length() > 0 ? static_cast<float>(stateTime_ / s->Length()) : 1.0f;
}

// Switches at once, without a fade, and restarts the state if it is already playing. An unknown
// name leaves the current state running.
void Animator::Play(const std::string& stateName) {
    EnsureBound();
    int s = bound_ ? bound_->FindState(stateName) : -1;
    if (s < 0) return WarnOnce("state:" + stateName, "no state \"" + stateName + "\" to play");
    Enter(s);
}

// Ends any running fade, so Fire sets up its own fade only after calling this.
void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0;
    fadeFrom_ = -1;
}

// Turns the names in states, transitions and conditions into indices; -1 stands for a name that
// was not found. The results hold only for the present contents of bound_ and values_.
void Animator::ResolveController() {
    canonicalState_.clear();
    blendParameter_.clear();
    resolved_.clear();
    conditionParameter_.clear();
    if (!bound_) return;
    for (const AnimatorState& s : bound_->states) {
        // States that share a name all map to the same index, so a transition from that name
        // applies to each of them.
        canonicalState_.push_back(bound_->FindState(s.name));
        // GetFloat's slot: the first of the name, and only if it is a Float.
        int slot = -1;
        for (size_t i = 0; i < values_.size(); ++i)
            if (values_[i].name == s.blendParameter) {
                if (values_[i].kind == AnimatorParameterKind::Float) slot = static_cast<int>(i);
                break;
            }
        blendParameter_.push_back(slot);
    }
    for (const AnimatorTransition& tr : bound_->transitions) {
        ResolvedTransition r;
        r.fromAny = tr.fromAnyState();
        r.from = r.fromAny ? -1 : bound_->FindState(tr.from);
        r.to = bound_->FindState(tr.to);
        // The conditions of all transitions lie in one flat list. Transitions with 2, 0 and 1
        // conditions start at 0, 2 and 2.
        r.firstCondition = static_cast<int>(conditionParameter_.size());
        r.conditionCount = static_cast<int>(tr.conditions.size());
        for (const AnimatorCondition& c : tr.conditions) {
            int last = -1;  // of two parameters of the same name, a condition reads the later
            for (size_t i = 0; i < values_.size(); ++i)
                if (values_[i].name == c.parameter) last = static_cast<int>(i);
            conditionParameter_.push_back(last);
        }
        resolved_.push_back(r);
    }
}

// `parameter` is an index into values_, or -1 for a name that was not found, which makes the
// condition false.
bool Animator::ConditionHolds(const AnimatorCondition& c, int parameter) const {
    const AnimatorParameterValue* v = parameter >= 0 ? &values_[static_cast<size_t>(parameter)] : nullptr;
    if (!v || !ConditionFitsKind(c.mode, v->kind)) return false;  // content checks reject these when loading
    const double value = v->kind == AnimatorParameterKind::Float ? v->number : v->integer;
    switch (c.mode) {
        case AnimatorConditionMode::True: return v->flag;
        case AnimatorConditionMode::False: return !v->flag;
        case AnimatorConditionMode::Greater: return value > c.threshold;
        case AnimatorConditionMode::Less: return value < c.threshold;
        // The threshold is cut to a whole number for both equality modes: 2.7 compares as 2.
        case AnimatorConditionMode::Equals: return v->integer == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEquals: return v->integer != static_cast<int>(c.threshold);
    }
    return false;
}

// All conditions must hold, and with none the exit time alone decides. A negative exitTime means
// no waiting.
bool Animator::TransitionReady(const ResolvedTransition& r, const AnimatorTransition& tr) const {
    if (tr.exitTime >= 0) {
        const AnimatorState* s = CurrentState();
        double normalized = s && s->Length() > 0 ? stateTime_ / s->Length() : 1.0;
        // The small allowance absorbs rounding in the summed frame times. The time is not wrapped,
        // so an exit time of 2 waits for two full passes, and one that has been reached stays
        // reached.
        if (normalized + 1e-6 < tr.exitTime) return false;
    }
    for (int k = 0; k < r.conditionCount; ++k)
        if (!ConditionHolds(tr.conditions[static_cast<size_t>(k)], conditionParameter_[static_cast<size_t>(r.firstCondition + k)]))
            return false;
    return true;
}

void Animator::Fire(const AnimatorTransition& tr) {
    // Uses up the triggers this transition asked for, so one SetTrigger cannot fire a second
    // transition in a later frame.
    for (const AnimatorCondition& c : tr.conditions)
        for (AnimatorParameterValue& v : values_)
            if (v.name == c.parameter && v.kind == AnimatorParameterKind::Trigger) v.flag = false;
    // Saved before Enter, which overwrites the state and sets its clock to 0.
    const int from = state_;
    const double fromTime = stateTime_;
    Enter(bound_->FindState(tr.to));
    // Only one outgoing state is remembered. A transition during a fade drops the older state and
    // fades from the one that was coming in.
    if (tr.duration > 0 && from >= 0) {
        fadeFrom_ = from;
        fadeFromTime_ = fromTime;
        fadeElapsed_ = 0;
        fadeDuration_ = tr.duration;
    }
}

// One frame, in this order: clocks, at most one transition, clip events, then the pose. Without a
// current state nothing happens.
void Animator::Advance(double dt) {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    if (!s) return;
    // The state's own speed scales the clocks but not the fade: with dt 0.1, speed 1 and state
    // speed 2, the clocks move 0.2 and the fade 0.1.
    const double step = dt * speed * s->speed;
    const double before = stateTime_;
    stateTime_ += step;
    if (fadeFrom_ >= 0) {
        fadeFromTime_ += step;
        fadeElapsed_ += dt * speed;
        if (fadeElapsed_ >= fadeDuration_) fadeFrom_ = -1;
    }
    const int was = state_;
    // States compared by their first index of the name, as names compare.
    const int current = canonicalState_[static_cast<size_t>(state_)];
    bool fired = false;
    // Transitions from any state are tried in the first pass and those of the current state in the
    // second. Within a pass the order of the list decides, and the first ready one ends the
    // search.
    for (int pass = 0; pass < 2 && !fired; ++pass) {
        for (size_t i = 0; i < resolved_.size(); ++i) {
            const ResolvedTransition& r = resolved_[i];
            const AnimatorTransition& tr = bound_->transitions[i];
            const bool any = r.fromAny;
            if ((pass == 0) != any) continue;
            // Without a target state there is nothing to enter.
            if (r.to < 0) continue;
            // Unless it allows itself as a target, a transition from any state is skipped while
            // its target plays; otherwise a condition that stays true would restart that state
            // every frame.
            if (any ? (r.to == current && !tr.canTransitionToSelf) : r.from != current) continue;
            if (!TransitionReady(r, tr)) continue;
            Fire(tr);
            fired = true;
            break;
        }
    }
    // Events of the state the frame was spent in; a new state's events
    // start with its next frame (one at time 0 included).
    if (state_ == was) FireEvents(before, stateTime_);
    else FireEvents(before, before + step);
    // Read again because a transition, or a receiver of a clip event, may have changed the state
    // since the top.
    const AnimatorState* now = CurrentState();
    if (bound_ && now && (now->hasMotion() || fadeFrom_ >= 0)) {
        // Only the inputs are noted here. When poses are spaced out, a newer note replaces the
        // older one and the clips are sampled just for the pose that is written.
        PoseInputs next = TakePoseInputs();
        // A bone the new pose leaves alone keeps the owed one's: that goes on first.
        if (poseOwed_ && !SameBones(owed_, next)) CatchUpPose();
        owed_ = next;
        poseOwed_ = true;
        if (++framesSincePose_ >= poseInterval_) CatchUpPose();
    }
}

// Writes the pose every `frames` frames, with values below 1 taken as 1; going back to 1 writes
// the owed pose at once. For an interval of 4 and a spread_ of 10 the count starts at 2, so the
// second frame from now poses.
void Animator::SetPoseInterval(int frames) {
    frames = std::max(1, frames);
    if (frames == poseInterval_) return;
    poseInterval_ = frames;
    if (frames == 1) return CatchUpPose();
    // Spread over the crowd so one turned coarse does not pose all in one frame.
    framesSincePose_ = std::max(spread_, 0) % frames;
}

// Does nothing when no pose is owed, so it can be called whenever the bones must be current. It
// also restarts the count toward the next regular pose.
void Animator::CatchUpPose() {
    if (!poseOwed_) return;
    poseOwed_ = false;
    framesSincePose_ = 0;
    ++posesWritten_;
    PoseBones(owed_);
}

// ------------------------------------------------------------------ the skeleton

int Animator::BoneIndex(const std::string& name) {
    // A bone that was not found stays in the list as null, so later calls return -1 without
    // searching the hierarchy again.
    for (size_t i = 0; i < boneNames_.size(); ++i)
        if (boneNames_[i] == name) return bones_[i] ? static_cast<int>(i) : -1;
    Transform* found = transform().FindDeep(name);
    GameObject* bone = found ? &found->gameObject() : nullptr;
    if (!bone) WarnOnce("bone:" + name, "no bone \"" + name + "\" under the animated object");
    // boneNames_, bones_ and samples_ share one index and must grow together.
    boneNames_.push_back(name);
    bones_.emplace_back(bone);
    samples_.emplace_back();
    return bone ? static_cast<int>(bones_.size() - 1) : -1;
}

// Remembers, per clip, the bone index of each track and which bones it moves. `bones` has one
// entry per track, -1 included, because SampleClip reads it by track number.
const Animator::ClipBones& Animator::FindClipBones(const AnimationClip& clip) {
    for (const ClipBones& c : clipBones_)
        if (c.clip == &clip) return c;
    ClipBones c;
    c.clip = &clip;
    for (const BoneTrack& track : clip.tracks) {
        const int i = BoneIndex(track.bone);
        c.bones.push_back(i);
        if (i < 0) continue;
        // The masks have 64 bits, so a bone from index 64 on cannot be marked. `wide` makes
        // SameBones answer false for such a clip.
        if (i >= 64) {
            c.wide = true;
            continue;
        }
        // Bone 3 sets bit 3, the value 8.
        if (track.movesPosition()) c.positions |= uint64_t{1} << i;
        if (track.movesRotation()) c.rotations |= uint64_t{1} << i;
    }
    clipBones_.push_back(std::move(c));
    return clipBones_.back();
}

// Adds the clip's weighted share to samples_ and leaves the bones alone. PoseBones clears the
// samples beforehand and divides by the summed weights at the end.
void Animator::SampleClip(const AnimationClip& clip, double time, float weight) {
    const float t = clip.LocalTime(time);
    const std::vector<int>& bones = TrackBones(clip);
    KeySpan span;
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
        const BoneTrack& track = clip.tracks[k];
        // Tracks keyed at the same times (most of a clip's) share one search.
        if (k == 0 || !track.timesAsPrevious) span = track.SpanAt(t);
        const int i = bones[k];
        // Skipped only after the span is found, since the next track may reuse it.
        if (i < 0) continue;
        BoneSample& out = samples_[static_cast<size_t>(i)];
        if (track.movesPosition()) {
            out.position += weight * track.PositionAt(span);
            out.positionWeight += weight;
        }
        if (track.movesRotation()) {
            Quat q = track.RotationAt(span);
            // Blend on the same side of the sphere as what is there already.
            if (out.rotationWeight > 0 && glm::dot(out.rotation, q) < 0) q = -q;
            out.rotation += weight * q;
            out.rotationWeight += weight;
        }
    }
}

// `state` must be an element of bound_->states, not a copy, because its index comes from its
// address.
float Animator::BlendValue(const AnimatorState& state) {
    if (state.blend.empty()) return 0;
    const size_t index = static_cast<size_t>(&state - bound_->states.data());
    const int slot = index < blendParameter_.size() ? blendParameter_[index] : -1;
    // Without a usable slot, GetFloat gives the warning and the value 0.
    return slot >= 0 ? values_[static_cast<size_t>(slot)].number : GetFloat(state.blendParameter);
}

// Copies the clocks and blend values, so a pose written frames later is not affected by parameters
// set in between.
Animator::PoseInputs Animator::TakePoseInputs() {
    PoseInputs in;
    const AnimatorState* now = CurrentState();
    in.state = now ? state_ : -1;
    in.time = stateTime_;
    if (fadeFrom_ >= 0 && fadeDuration_ > 0) {
        const AnimatorState& from = bound_->states[static_cast<size_t>(fadeFrom_)];
        in.fadeFrom = fadeFrom_;
        in.fadeFromTime = fadeFromTime_;
        in.fadeFromBlendValue = BlendValue(from);
        // 0.05 seconds into a fade of 0.2 gives 0.25: a quarter of the new state and three
        // quarters of the old.
        in.fadeWeight = static_cast<float>(std::min(1.0, fadeElapsed_ / fadeDuration_));
    }
    if (now) in.blendValue = BlendValue(*now);
    return in;
}

// Picks one or two clips whose weights add up to `weight`. A state's own motion goes before its
// blend list, whose thresholds must ascend.
Animator::PickedClips Animator::PickClips(const AnimatorState& state, float value, float weight) {
    PickedClips p;
    auto add = [&p](const AnimationClip* clip, float w) {
        p.clip[p.count] = clip;
        p.weight[p.count] = w;
        ++p.count;
    };
    if (state.motion) {
        add(state.motion.get(), weight);
        return p;
    }
    if (state.blend.empty()) return p;
    const std::vector<BlendMotion>& b = state.blend;
    if (value <= b.front().threshold || b.size() == 1) add(b.front().motion.get(), weight);
    else if (value >= b.back().threshold) add(b.back().motion.get(), weight);
    else
        for (size_t k = 1; k < b.size(); ++k) {
            if (value > b[k].threshold) continue;
            const float gap = b[k].threshold - b[k - 1].threshold;
            // With thresholds 0, 1 and 3 and a value of 2, the clips at 1 and 3 get half of the
            // weight each.
            const float f = gap > 0 ? (value - b[k - 1].threshold) / gap : 1.0f;
            add(b[k - 1].motion.get(), weight * (1 - f));
            add(b[k].motion.get(), weight * f);
            break;
        }
    return p;
}

void Animator::SampleState(const AnimatorState& state, double time, float value, float weight) {
    const PickedClips p = PickClips(state, value, weight);
    // Both clips of a blend get the same running time, and each wraps it by its own length.
    for (int i = 0; i < p.count; ++i) SampleClip(*p.clip[i], time, p.weight[i]);
}

// True when pose b surely writes all that pose a may write, so a can be dropped unwritten. The
// order of the arguments matters: bones {0, 1} before {0, 1, 2} pass, the reverse does not.
bool Animator::SameBones(const PoseInputs& a, const PoseInputs& b) {
    // A bone's position is written when any clip moving it weighs anything;
    // its rotation surely when one weighs over a millionth (the blended
    // rotation is at least as long as its heaviest part), and perhaps when
    // only lighter ones move it.
    struct Written {
        uint64_t positions = 0, rotations = 0, maybeRotations = 0;
        bool wide = false;
    };
    auto written = [this](const PoseInputs& in) {
        Written w;
        const float weight = in.fadeFrom >= 0 ? in.fadeWeight : 1.0f;
        auto take = [&](const PickedClips& p) {
            for (int i = 0; i < p.count; ++i) {
                // A clip of weight 0 leaves no mark on the bones, though PickClips may still list
                // it.
                if (!(p.weight[i] > 0)) continue;
                const ClipBones& c = FindClipBones(*p.clip[i]);
                w.wide = w.wide || c.wide;
                w.positions |= c.positions;
                (p.weight[i] > 1e-6f ? w.rotations : w.maybeRotations) |= c.rotations;
            }
        };
        if (in.fadeFrom >= 0)
            take(PickClips(bound_->states[static_cast<size_t>(in.fadeFrom)], in.fadeFromBlendValue, 1 - weight));
        if (in.state >= 0) take(PickClips(bound_->states[static_cast<size_t>(in.state)], in.blendValue, weight));
        return w;
    };
    const Written before = written(a), after = written(b);
    // Uncertain rotations count against a but do not help b, so a doubtful case writes the owed
    // pose.
    return !before.wide && !after.wide && (before.positions & ~after.positions) == 0 &&
           ((before.rotations | before.maybeRotations) & ~after.rotations) == 0;
}

void Animator::PoseBones(const PoseInputs& in) {
    if (!bound_) return;
    // Sampling adds up, so what the last pose left must go first.
    for (BoneSample& s : samples_) s = BoneSample{};
    const float weight = in.fadeFrom >= 0 ? in.fadeWeight : 1.0f;
    if (in.fadeFrom >= 0)
        SampleState(bound_->states[static_cast<size_t>(in.fadeFrom)], in.fadeFromTime, in.fadeFromBlendValue, 1 - weight);
    if (in.state >= 0) SampleState(bound_->states[static_cast<size_t>(in.state)], in.time, in.blendValue, weight);
    for (size_t i = 0; i < bones_.size(); ++i) {
        GameObject* bone = bones_[i].get();
        const BoneSample& s = samples_[i];
        if (!bone) continue;
        Transform& t = bone->transform();
        // Dividing by the weight gives a bone that only one clip moves its full value: position 2
        // at weight 0.25 is stored as 0.5 and comes out as 2. Bones with no weight keep their
        // pose.
        if (s.positionWeight > 0) t.SetLocalPosition(s.position / s.positionWeight);
        // A sum of almost no length has no direction to normalize, so the bone then keeps its
        // rotation.
        if (s.rotationWeight > 0 && glm::length(s.rotation) > 1e-6f) t.SetLocalRotation(glm::normalize(s.rotation));
    }
}

// ------------------------------------------------------------------ clip events

const AnimationClip* Animator::EventClip(const AnimatorState& state) {
    // One clip speaks for the whole state, so a blend does not raise the events of two clips at
    // once. In a blend it is the clip with the nearest threshold, and a tie goes to the earlier
    // one.
    if (state.motion) return state.motion.get();
    if (state.blend.empty()) return nullptr;
    const float value = BlendValue(state);
    const BlendMotion* best = &state.blend.front();
    for (const BlendMotion& m : state.blend)
        if (std::abs(m.threshold - value) < std::abs(best->threshold - value)) best = &m;
    return best->motion.get();
}

void Animator::FireEvents(double before, double after) {
    const AnimatorState* s = CurrentState();
    const AnimationClip* clip = s ? EventClip(*s) : nullptr;
    // A clock that stood still or ran backwards raises nothing.
    if (!clip || clip->events.empty() || after <= before || clip->length <= 0) return;
    // Each pass of the clip that the frame touched, in order.
    const double len = clip->length;
    // Starts with the pass that `before` lies in. For a looping clip of length 1 with an event at
    // 0.1, a frame from 0.95 to 1.15 finds it in the second pass, at 1.1.
    double passStart = clip->loop ? std::floor(before / len) * len : 0;
    for (; passStart <= after; passStart += len) {
        for (const AnimationEvent& e : clip->events) {
            const double at = passStart + e.time;
            const bool first = before == 0 && at == 0;
            // The start of the frame is excluded and its end included, so an event on the border
            // of two frames is raised once. `first` lets an event at time 0 through when the clock
            // starts.
            if ((at > before || first) && at <= after) CallEvent(e);
        }
        if (!clip->loop) break;
    }
}

void Animator::CallEvent(const AnimationEvent& e) {
    ++eventsFired_;
    // The kept list serves the outermost event; one raised from inside a
    // receiver gets its own, so the walk below is never emptied under it.
    std::vector<Component*> nested;
    std::vector<Component*>& receivers = eventDepth_ == 0 ? receiversScratch_ : nested;
    receivers.clear();
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(eventDepth_);
    // The receivers are gathered before the first call, so a receiver that adds a component does
    // not disturb this walk.
    for (const auto& c : gameObject().Components())
        if (c.get() != this && c->enabled() && !c->IsDestroyRequested() && c->Type() && c->Type()->FindMethod(e.function))
            receivers.push_back(c.get());
    if (receivers.empty())
        return WarnOnce("event:" + e.function, "no component answers the clip event \"" + e.function + "\"");
    for (Component* c : receivers) {
        // Looked up for each receiver's own type, since two components may answer the same name
        // with different argument kinds.
        const MethodInfo* m = c->Type()->FindMethod(e.function);
        MessageArg arg;
        switch (m->arg) {
            // Events have no bool parameter, so the int one stands in: 0 is false, anything else
            // true.
            case ArgKind::Bool: arg = e.intParameter != 0; break;
            case ArgKind::Int: arg = e.intParameter; break;
            case ArgKind::Float: arg = e.floatParameter; break;
            case ArgKind::String: arg = e.stringParameter; break;
            case ArgKind::None:
            case ArgKind::Object: break;
        }
        m->call(c, arg);
    }
}

}  // namespace sortie
