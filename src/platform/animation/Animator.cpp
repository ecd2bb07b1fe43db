#include "platform/animation/Animator.h"

#include "platform/animation/AnimationWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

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
    Enter(bound_->DefaultStateIndex());
}

void Animator::WarnOnce(const std::string& key, const std::string& message) {
    if (warned_.insert(key).second) LogWarning("Animator on \"" + gameObject().name + "\": " + message);
}

AnimatorParameterValue* Animator::Slot(const std::string& name, AnimatorParameterKind kind) {
    EnsureBound();
    for (AnimatorParameterValue& v : values_) {
        if (v.name != name) continue;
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
    return s->length > 0 ? static_cast<float>(stateTime_ / s->length) : 1.0f;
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
        double normalized = s && s->length > 0 ? stateTime_ / s->length : 1.0;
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
    Enter(bound_->FindState(tr.to));
}

void Animator::Advance(double dt) {
    EnsureBound();
    const AnimatorState* s = CurrentState();
    if (!s) return;
    stateTime_ += dt * speed * s->speed;
    const std::string& current = s->name;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& tr : bound_->transitions) {
            const bool any = tr.fromAnyState();
            if ((pass == 0) != any) continue;
            if (any ? (tr.to == current && !tr.canTransitionToSelf) : tr.from != current) continue;
            if (bound_->FindState(tr.to) < 0 || !TransitionReady(tr)) continue;
            Fire(tr);
            return;
        }
    }
}

}  // namespace sortie
