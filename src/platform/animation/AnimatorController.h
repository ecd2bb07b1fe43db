#pragma once
// An authored state machine that drives a character's animation
// (content/assets/<path>.json):
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "Crouching", "kind": "Bool"},
//                   {"name": "Forwards", "kind": "Float", "default": 0},
//                   {"name": "Fire", "kind": "Trigger"}],
//    "states": [{"name": "Idle", "clip": "idle", "length": 2, "loop": true},
//               {"name": "Shoot", "length": 0.4, "loop": false}],
//    "defaultState": "Idle",
//    "transitions": [
//      {"from": "*", "to": "Shoot", "conditions": [{"parameter": "Fire"}]},
//      {"from": "Shoot", "to": "Idle", "exitTime": 1},
//      {"from": "Idle", "to": "Walk",
//       "conditions": [{"parameter": "Forwards", "mode": "Greater", "threshold": 0.1}]}]}
//
// Conditions by parameter kind:
//   Bool     "mode": "True" (the default) or "False"
//   Trigger  no mode (or "True"): the trigger is set
//   Float    "Greater" or "Less" than "threshold"
//   Int      "Greater", "Less", "Equals" or "NotEquals" "threshold"
// A transition "from": "*" may leave any state. Every transition needs a
// condition or an exit time.
//
// Skeletons: a state plays a clip ("motion": "soldier/Walk", an
// AnimationClip asset) or blends clips by a Float parameter
//   {"name": "Move", "blendParameter": "Forwards",
//    "blend": [{"threshold": 0, "motion": "soldier/Idle"}, {"threshold": 1, "motion": "soldier/Walk"},
//              {"threshold": 4, "motion": "soldier/Run"}]}
// (the two clips either side of the value, weighted by how close it is).
// A transition with a "duration" cross-fades the bones from the state it
// leaves over that many seconds. A state with a clip lasts as long as the
// clip (its "length" then only serves states without one).
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Asset.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

enum class AnimatorParameterKind { Bool, Float, Int, Trigger };
enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEquals };

// A parameter's starting value; content writes it as a bool or a number.
struct AnimatorDefault {
    double value = 0;
};

template <>
struct FieldCodec<AnimatorDefault> {
    static std::string Describe() { return "a bool or a number"; }
    static void Read(AnimatorDefault& out, const Json& v, LoadContext& ctx, const std::string& path);
};

struct AnimatorParameter {
    SORTIE_TYPE(AnimatorParameter)
public:
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    AnimatorDefault defaultValue;
};

struct BlendMotion {
    SORTIE_TYPE(BlendMotion)
public:
    float threshold = 0;
    AssetRef<AnimationClip> motion;
};

struct AnimatorState {
    SORTIE_TYPE(AnimatorState)
public:
    std::string name;
    std::string clip;  // a name for tools; may be empty
    float length = 1;  // seconds at speed 1, for a state without a clip
    float speed = 1;
    bool loop = true;
    AssetRef<AnimationClip> motion;
    std::string blendParameter;      // a Float parameter
    std::vector<BlendMotion> blend;  // by rising threshold

    bool hasMotion() const { return motion || !blend.empty(); }
    // Seconds of one pass: the clip's when it has one.
    float Length() const;
};

struct AnimatorCondition {
    SORTIE_TYPE(AnimatorCondition)
public:
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    float threshold = 0;
};

struct AnimatorTransition {
    SORTIE_TYPE(AnimatorTransition)
public:
    static constexpr const char* kAnyState = "*";
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Normalized time of the source state from which the transition may
    // fire (1 = the end of its first pass); negative: no exit time.
    float exitTime = -1;
    // Only for "from": "*": whether it may fire while already in `to`.
    bool canTransitionToSelf = false;
    // Seconds over which the bones cross-fade into the new state.
    float duration = 0;

    bool fromAnyState() const { return from == kAnyState; }
};

class AnimatorController : public Asset {
    SORTIE_TYPE(AnimatorController)
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    std::string Validate() const override;
    int FindParameter(const std::string& name) const;
    int FindState(const std::string& name) const;
    int DefaultStateIndex() const;  // -1 without states
};

// Whether `mode` can be used on a parameter of `kind`.
bool ConditionFitsKind(AnimatorConditionMode mode, AnimatorParameterKind kind);

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::AnimatorParameterKind, {sortie::AnimatorParameterKind::Bool, "Bool"},
                  {sortie::AnimatorParameterKind::Float, "Float"}, {sortie::AnimatorParameterKind::Int, "Int"},
                  {sortie::AnimatorParameterKind::Trigger, "Trigger"})
SORTIE_ENUM_NAMES(sortie::AnimatorConditionMode, {sortie::AnimatorConditionMode::True, "True"},
                  {sortie::AnimatorConditionMode::False, "False"}, {sortie::AnimatorConditionMode::Greater, "Greater"},
                  {sortie::AnimatorConditionMode::Less, "Less"}, {sortie::AnimatorConditionMode::Equals, "Equals"},
                  {sortie::AnimatorConditionMode::NotEquals, "NotEquals"})
