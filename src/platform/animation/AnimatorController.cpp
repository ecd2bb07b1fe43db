/*
 * Maps animator controller data to JSON fields, answers index lookups on it and checks that it is
 * consistent. Transitions, conditions and blends refer to states and parameters by name, and the
 * Find methods turn those names into indices by linear search, with -1 for no match. Validate
 * leans on these lookups and on ConditionFitsKind, and reports the first problem as a JSON-style
 * path plus a message. Nothing here changes a controller after its fields are filled in.
 */
#include "platform/animation/AnimatorController.h"
#include "platform/core/Reflection.h"

#include <set>

namespace sortie {

void FieldCodec<AnimatorDefault>::Read(AnimatorDefault& out, const Json& v, LoadContext& ctx, const std::string& path) {
    // A bool and a number share one numeric slot, so true is stored as 1 and false as 0. Any other
    // JSON type, null included, reports an error and leaves the value as it was.
    if (v.is_boolean()) out.value = v.get<bool>() ? 1 : 0;
    else if (v.is_number()) out.value = v.get<double>();
    else ctx.Error(path, "expected " + Describe());
}

SORTIE_REGISTER(AnimatorParameter) {
    t.field("name", &AnimatorParameter::name)
        .field("kind", &AnimatorParameter::kind)
        .field("default", &AnimatorParameter::defaultValue);
}

SORTIE_REGISTER(BlendMotion) {
    t.field("threshold", &BlendMotion::threshold).field("motion", &BlendMotion::motion);
}

// The state's own clip wins, then the first blend entry's clip, then the authored length. A blend
// of clips lasting 1.0 s and 0.6 s therefore counts as 1.0 s whatever the blend value is. The
// result can be 0, since Validate accepts an authored length of 0, so check before dividing by it.
float AnimatorState::Length() const {
    if (motion) return motion->length;
    if (!blend.empty() && blend.front().motion) return blend.front().motion->length;
    return length;
}

SORTIE_REGISTER(AnimatorState) {
    t.field("name", &AnimatorState::name)
        .field("clip", &AnimatorState::clip)
        .field("length", &AnimatorState::length)
        .field("speed", &AnimatorState::speed)
        .field("loop", &AnimatorState::loop)
        .field("motion", &AnimatorState::motion)
        .field("blendParameter", &AnimatorState::blendParameter)
        .field("blend", &AnimatorState::blend);
}

SORTIE_REGISTER(AnimatorCondition) {
    t.field("parameter", &AnimatorCondition::parameter)
        .field("mode", &AnimatorCondition::mode)
        .field("threshold", &AnimatorCondition::threshold);
}

SORTIE_REGISTER(AnimatorTransition) {
    t.field("from", &AnimatorTransition::from)
        .field("to", &AnimatorTransition::to)
        .field("conditions", &AnimatorTransition::conditions)
        .field("exitTime", &AnimatorTransition::exitTime)
        .field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf)
        .field("duration", &AnimatorTransition::duration);
}

SORTIE_REGISTER(AnimatorController) {
    t.field("parameters", &AnimatorController::parameters)
        .field("states", &AnimatorController::states)
        .field("defaultState", &AnimatorController::defaultState)
        .field("transitions", &AnimatorController::transitions);
}

// Floats get no equality test and triggers can only be tested for being set. A new parameter kind
// needs its own case here: without one it reaches the final false, and Validate refuses every
// condition on it.
bool ConditionFitsKind(AnimatorConditionMode mode, AnimatorParameterKind kind) {
    using M = AnimatorConditionMode;
    switch (kind) {
        case AnimatorParameterKind::Bool: return mode == M::True || mode == M::False;
        case AnimatorParameterKind::Trigger: return mode == M::True;
        case AnimatorParameterKind::Float: return mode == M::Greater || mode == M::Less;
        case AnimatorParameterKind::Int: return mode == M::Greater || mode == M::Less || mode == M::Equals || mode == M::NotEquals;
    }
    return false;
}

// On duplicate names the first match wins; Validate refuses duplicates, so in a valid controller
// the index is unambiguous.
int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// With no default named, the first authored state is used. The result is -1 when there are no
// states or the named one does not exist, so test it before indexing.
int AnimatorController::DefaultStateIndex() const {
    if (states.empty()) return -1;
    return defaultState.empty() ? 0 : FindState(defaultState);
}

namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Returns an empty string when the condition is fine. The unknown-name check has to come first,
// because -1 cast to size_t would index far outside the parameters.
std::string CheckCondition(const AnimatorController& c, const AnimatorCondition& cond, const std::string& at) {
    int p = c.FindParameter(cond.parameter);
    if (p < 0) return at + "/parameter: unknown parameter " + Quote(cond.parameter);
    AnimatorParameterKind kind = c.parameters[static_cast<size_t>(p)].kind;
    if (!ConditionFitsKind(cond.mode, kind))
        return at + "/mode: " + std::string(EnumName(cond.mode)) + " does not apply to the " + EnumName(kind) +
               " parameter " + Quote(cond.parameter);
    return {};
}

}  // namespace

// Returns an empty string for a valid controller, otherwise only the first problem in the order
// parameters, states, default state, transitions. A controller with no states passes if it names
// no default and has no transitions.
std::string AnimatorController::Validate() const {
    std::set<std::string> names;
    for (size_t i = 0; i < parameters.size(); ++i) {
        const std::string at = "/parameters/" + std::to_string(i);
        if (parameters[i].name.empty()) return at + "/name: a parameter needs a name";
        if (!names.insert(parameters[i].name).second) return at + "/name: parameter " + Quote(parameters[i].name) + " is declared twice";
    }
    // Cleared so that a state may share its name with a parameter; names must be unique only
    // within each list.
    names.clear();
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string at = "/states/" + std::to_string(i);
        // The any-state marker is reserved, as a transition's source could not otherwise tell it
        // from a state of that name.
        if (states[i].name.empty() || states[i].name == AnimatorTransition::kAnyState)
            return at + "/name: a state needs a name other than \"*\"";
        if (!names.insert(states[i].name).second) return at + "/name: state " + Quote(states[i].name) + " is declared twice";
        if (states[i].length < 0) return at + "/length: expected a length of 0 or more seconds";
        if (!states[i].blend.empty()) {
            const int p = FindParameter(states[i].blendParameter);
            if (p < 0 || parameters[static_cast<size_t>(p)].kind != AnimatorParameterKind::Float)
                return at + "/blendParameter: a blend needs a Float parameter, not " + Quote(states[i].blendParameter);
            for (size_t k = 0; k < states[i].blend.size(); ++k) {
                if (!states[i].blend[k].motion) return at + "/blend/" + std::to_string(k) + "/motion: a blend entry needs a clip";
                // Equal neighbours are allowed: thresholds 0, 2, 2 pass, while 0, 2, 1 fails at
                // entry 2.
                if (k > 0 && states[i].blend[k].threshold < states[i].blend[k - 1].threshold)
                    return at + "/blend/" + std::to_string(k) + "/threshold: thresholds must go up";
            }
        }
    }
    if (!defaultState.empty() && FindState(defaultState) < 0) return "/defaultState: unknown state " + Quote(defaultState);
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& tr = transitions[i];
        const std::string at = "/transitions/" + std::to_string(i);
        if (!tr.fromAnyState() && FindState(tr.from) < 0) return at + "/from: unknown state " + Quote(tr.from);
        if (FindState(tr.to) < 0) return at + "/to: unknown state " + Quote(tr.to);
        if (tr.duration < 0) return at + "/duration: expected 0 or more seconds";
        // A negative exit time means there is none. An exit time of 0 counts as one, so it passes
        // here even without conditions.
        if (tr.conditions.empty() && tr.exitTime < 0)
            return at + ": a transition needs a condition or an exit time, or it would fire every frame";
        for (size_t k = 0; k < tr.conditions.size(); ++k)
            if (std::string bad = CheckCondition(*this, tr.conditions[k], at + "/conditions/" + std::to_string(k)); !bad.empty())
                return bad;
    }
    return {};
}

}  // namespace sortie
