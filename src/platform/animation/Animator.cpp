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
const std::string kNoState;
}

void Animator::OnEnabled() { Engine::Current().Service<AnimationWorld>().Add(this); }
void Animator::OnDisabled() {
    if (auto* world = Engine::Current().FindService<AnimationWorld>()) world->Remove(this);
}

void Animator::EnsureBound() {
    if (controller.get() == bound_) return;
    bound_ = controller.get();
    keepAlive_ = controller;
    Rebind();
}

void Animator::Rebind() {
    bound_ = controller.get();
    keepAlive_ = controller;
    values_.clear();
    state_ = -1;
    stateTime_ = 0;
    fadeFrom_ = -1;
    bones_.clear();
    samples_.clear();
    clipBones_.clear();
    if (!bound_) return;
    for (const AnimatorParameter& p : bound_->parameters) {
        AnimatorParameterValue v;
        v.name = p.name;
        v.kind = p.kind;
        v.number = static_cast<float>(p.defaultValue.value);
        v.integer = static_cast<int>(p.defaultValue.value);
        v.flag = p.defaultValue.value != 0;
        values_.push_back(v);
    }
    // Every clip's bones are found now, so the first play of a clip in the
    // middle of a fight allocates nothing.
    for (const AnimatorState& state : bound_->states) {
        if (state.motion) TrackBones(*state.motion);
        for (const BlendMotion& m : state.blend)
            if (m.motion) TrackBones(*m.motion);
    }
    Enter(bound_->DefaultStateIndex());
}

void Animator::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) LogWarning("Animator on \"" + gameObject().name + "\": " + message);
}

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

void Animator::SetBool(const std::string& name, bool value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Bool)) v->flag = value;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Float)) v->number = value;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (auto* v = Slot(name, AnimatorParameterKind::Int)) v->integer = value;
}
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

bool Animator::HasParameter(const std::string& name) {
    EnsureBound();
    for (const AnimatorParameterValue& v : values_)
        if (v.name == name) return true;
    return false;
}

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

const AnimatorState* Animator::CurrentState() const {
    if (!bound_ || state_ < 0 || static_cast<size_t>(state_) >= bound_->states.size()) return nullptr;
    return &bound_->states[static_cast<size_t>(state_)];
}

const std::string& Animator::currentStateName() {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    return s ? s->name : kNoState;
}

float Animator::normalizedTime() {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    if (!s) return 0;
    return s->Length() > 0 ? static_cast<float>(stateTime_ / s->Length()) : 1.0f;
}

void Animator::Play(const std::string& stateName) {
    EnsureBound();
    int s = bound_ ? bound_->FindState(stateName) : -1;
    if (s < 0) return WarnOnce("state:" + stateName, "no state \"" + stateName + "\" to play");
    Enter(s);
}

void Animator::Enter(int state) {
    state_ = state;
    stateTime_ = 0;
    fadeFrom_ = -1;
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    const AnimatorParameterValue* v = nullptr;
    for (const AnimatorParameterValue& p : values_)
        if (p.name == c.parameter) v = &p;
    if (!v || !ConditionFitsKind(c.mode, v->kind)) return false;  // content checks reject these when loading
    const double value = v->kind == AnimatorParameterKind::Float ? v->number : v->integer;
    switch (c.mode) {
        case AnimatorConditionMode::True: return v->flag;
        case AnimatorConditionMode::False: return !v->flag;
        case AnimatorConditionMode::Greater: return value > c.threshold;
        case AnimatorConditionMode::Less: return value < c.threshold;
        case AnimatorConditionMode::Equals: return v->integer == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEquals: return v->integer != static_cast<int>(c.threshold);
    }
    return false;
}

bool Animator::TransitionReady(const AnimatorTransition& tr) const {
    if (tr.exitTime >= 0) {
        const AnimatorState* s = CurrentState();
        double normalized = s && s->Length() > 0 ? stateTime_ / s->Length() : 1.0;
        if (normalized + 1e-6 < tr.exitTime) return false;
    }
    for (const AnimatorCondition& c : tr.conditions)
        if (!ConditionHolds(c)) return false;
    return true;
}

void Animator::Fire(const AnimatorTransition& tr) {
    for (const AnimatorCondition& c : tr.conditions)
        for (AnimatorParameterValue& v : values_)
            if (v.name == c.parameter && v.kind == AnimatorParameterKind::Trigger) v.flag = false;
    const int from = state_;
    const double fromTime = stateTime_;
    Enter(bound_->FindState(tr.to));
    if (tr.duration > 0 && from >= 0) {
        fadeFrom_ = from;
        fadeFromTime_ = fromTime;
        fadeElapsed_ = 0;
        fadeDuration_ = tr.duration;
    }
}

void Animator::Advance(double dt) {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    if (!s) return;
    const double step = dt * speed * s->speed;
    const double before = stateTime_;
    stateTime_ += step;
    if (fadeFrom_ >= 0) {
        fadeFromTime_ += step;
        fadeElapsed_ += dt * speed;
        if (fadeElapsed_ >= fadeDuration_) fadeFrom_ = -1;
    }
    const int was = state_;
    const std::string& current = s->name;
    bool fired = false;
    for (int pass = 0; pass < 2 && !fired; ++pass) {
        for (const AnimatorTransition& tr : bound_->transitions) {
            const bool any = tr.fromAnyState();
            if ((pass == 0) != any) continue;
            if (any ? (tr.to == current && !tr.canTransitionToSelf) : tr.from != current) continue;
            if (bound_->FindState(tr.to) < 0 || !TransitionReady(tr)) continue;
            Fire(tr);
            fired = true;
            break;
        }
    }
    // Events of the state the frame was spent in; a new state's events
    // start with its next frame (one at time 0 included).
    if (state_ == was) FireEvents(before, stateTime_);
    else FireEvents(before, before + step);
    if (bound_ && (CurrentState() && (CurrentState()->hasMotion() || fadeFrom_ >= 0))) PoseBones();
}

// ------------------------------------------------------------------ the skeleton

int Animator::BoneIndex(const std::string& name) {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].first == name) return bones_[i].second ? static_cast<int>(i) : -1;
    Transform* found = transform().FindDeep(name);
    GameObject* bone = found ? &found->gameObject() : nullptr;
    if (!bone) WarnOnce("bone:" + name, "no bone \"" + name + "\" under the animated object");
    bones_.emplace_back(name, bone);
    samples_.emplace_back();
    return bone ? static_cast<int>(bones_.size() - 1) : -1;
}

const std::vector<int>& Animator::TrackBones(const AnimationClip& clip) {
    for (const auto& [c, bones] : clipBones_)
        if (c == &clip) return bones;
    std::vector<int> bones;
    for (const BoneTrack& track : clip.tracks) bones.push_back(BoneIndex(track.bone));
    clipBones_.emplace_back(&clip, std::move(bones));
    return clipBones_.back().second;
}

void Animator::SampleClip(const AnimationClip& clip, double time, float weight) {
    const float t = clip.LocalTime(time);
    const std::vector<int>& bones = TrackBones(clip);
    for (size_t k = 0; k < clip.tracks.size(); ++k) {
        const BoneTrack& track = clip.tracks[k];
        const int i = bones[k];
        if (i < 0) continue;
        BoneSample& out = samples_[static_cast<size_t>(i)];
        if (track.movesPosition()) {
            out.position += weight * track.PositionAt(t);
            out.positionWeight += weight;
        }
        if (track.movesRotation()) {
            Quat q = track.RotationAt(t);
            // Blend on the same side of the sphere as what is there already.
            if (out.rotationWeight > 0 && glm::dot(out.rotation, q) < 0) q = -q;
            out.rotation += weight * q;
            out.rotationWeight += weight;
        }
    }
}

void Animator::SampleState(const AnimatorState& state, double time, float weight) {
    if (state.motion) return SampleClip(*state.motion, time, weight);
    if (state.blend.empty()) return;
    const float value = GetFloat(state.blendParameter);
    const std::vector<BlendMotion>& b = state.blend;
    if (value <= b.front().threshold || b.size() == 1) return SampleClip(*b.front().motion, time, weight);
    if (value >= b.back().threshold) return SampleClip(*b.back().motion, time, weight);
    for (size_t k = 1; k < b.size(); ++k) {
        if (value > b[k].threshold) continue;
        const float gap = b[k].threshold - b[k - 1].threshold;
        const float f = gap > 0 ? (value - b[k - 1].threshold) / gap : 1.0f;
        SampleClip(*b[k - 1].motion, time, weight * (1 - f));
        SampleClip(*b[k].motion, time, weight * f);
        return;
    }
}

void Animator::PoseBones() {
    for (BoneSample& s : samples_) s = BoneSample{};
    const AnimatorState* now = CurrentState();
    float weight = 1;
    if (fadeFrom_ >= 0 && fadeDuration_ > 0) {
        weight = static_cast<float>(std::min(1.0, fadeElapsed_ / fadeDuration_));
        SampleState(bound_->states[static_cast<size_t>(fadeFrom_)], fadeFromTime_, 1 - weight);
    }
    if (now) SampleState(*now, stateTime_, weight);
    for (size_t i = 0; i < bones_.size(); ++i) {
        GameObject* bone = bones_[i].second.get();
        const BoneSample& s = samples_[i];
        if (!bone) continue;
        Transform& t = bone->transform();
        if (s.positionWeight > 0) t.SetLocalPosition(s.position / s.positionWeight);
        if (s.rotationWeight > 0 && glm::length(s.rotation) > 1e-6f) t.SetLocalRotation(glm::normalize(s.rotation));
    }
}

// ------------------------------------------------------------------ clip events

const AnimationClip* Animator::EventClip(const AnimatorState& state) {
    if (state.motion) return state.motion.get();
    if (state.blend.empty()) return nullptr;
    const float value = GetFloat(state.blendParameter);
    const BlendMotion* best = &state.blend.front();
    for (const BlendMotion& m : state.blend)
        if (std::abs(m.threshold - value) < std::abs(best->threshold - value)) best = &m;
    return best->motion.get();
}

void Animator::FireEvents(double before, double after) {
    const AnimatorState* s = CurrentState();
    const AnimationClip* clip = s ? EventClip(*s) : nullptr;
    if (!clip || clip->events.empty() || after <= before || clip->length <= 0) return;
    // Each pass of the clip that the frame touched, in order.
    const double len = clip->length;
    double passStart = clip->loop ? std::floor(before / len) * len : 0;
    for (; passStart <= after; passStart += len) {
        for (const AnimationEvent& e : clip->events) {
            const double at = passStart + e.time;
            const bool first = before == 0 && at == 0;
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
    for (const auto& c : gameObject().Components())
        if (c.get() != this && c->enabled() && !c->IsDestroyRequested() && c->Type() && c->Type()->FindMethod(e.function))
            receivers.push_back(c.get());
    if (receivers.empty())
        return WarnOnce("event:" + e.function, "no component answers the clip event \"" + e.function + "\"");
    for (Component* c : receivers) {
        const MethodInfo* m = c->Type()->FindMethod(e.function);
        MessageArg arg;
        switch (m->arg) {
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
