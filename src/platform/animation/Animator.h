#pragma once
// Runs an AnimatorController on an object: holds the parameter values game
// code sets and the current state, and is advanced once per frame by the
// AnimationWorld after the components' per-frame calls, so a parameter set
// in a frame is seen by that frame's transitions.
//
// Rules the soldiers and hostages depend on:
// - A transition conditioned on a trigger resets the trigger when it fires.
//   A trigger no transition uses stays set until ResetTrigger.
// - At most one transition fires per frame: transitions from any state
//   first, then those of the current state, each list in authored order.
// - Setting or reading a parameter the controller does not have (or of
//   another kind) logs one warning per name and otherwise does nothing.
// - A disabled animator (or one on an inactive object) keeps its parameter
//   values but neither advances nor changes state.
//
// Skeletons: states with clips pose the bones (child objects found by
// name, anywhere under the animator's object) every frame after the
// transitions, cross-fading over a transition's duration; a bone the clips
// name but the object lacks is warned about once. Clip events of the
// current state call the named method on every other enabled component of
// the animator's object that registers one (never the animator's own) (an event no component answers is
// warned about once); an event at time t fires in the frame in which the
// state's clip time passes t, once per pass of a looping clip.
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

struct AnimatorParameterValue {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Bool;
    float number = 0;  // Float
    int integer = 0;   // Int
    bool flag = false; // Bool and Trigger
};

class Animator : public Component {
    SORTIE_TYPE(Animator)
public:
    AssetRef<AnimatorController> controller;
    float speed = 1;
    // Menus animate while the game is paused: such animators count real time.
    bool updateInRealTime = false;

    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name);
    float GetFloat(const std::string& name);
    int GetInteger(const std::string& name);
    bool IsTriggerSet(const std::string& name);
    bool HasParameter(const std::string& name);
    bool HasParameter(const std::string& name, AnimatorParameterKind kind);
    const std::vector<AnimatorParameterValue>& parameters();

    // Empty without a controller or without states.
    const std::string& currentStateName();
    bool IsInState(const std::string& name) { return currentStateName() == name; }
    // Time in the current state over its length: 1 at the end of the first
    // pass, and on past 1 (a looping state counts its loops).
    float normalizedTime();
    // Jumps to a state at once, from its start; unknown names warn once.
    void Play(const std::string& stateName);
    // Parameters back to their defaults and the default state.
    void Rebind();

    // One frame of `dt` seconds (called by the AnimationWorld).
    void Advance(double dt);
    // Clip events fired so far, for tools and tests.
    int eventsFired() const { return eventsFired_; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Binds to the controller when it was set or replaced.
    void EnsureBound();
    // The value slot of `name` if it exists with `kind`; otherwise warns once.
    AnimatorParameterValue* Slot(const std::string& name, AnimatorParameterKind kind);
    void WarnOnce(const std::string& key, const std::string& message);
    bool ConditionHolds(const AnimatorCondition& condition) const;
    bool TransitionReady(const AnimatorTransition& transition) const;
    void Fire(const AnimatorTransition& transition);
    void Enter(int state);
    const AnimatorState* CurrentState() const;
    // --- the skeleton ---
    struct BoneSample {
        Vec3 position{0};
        Quat rotation{0, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    void PoseBones();
    void SampleState(const AnimatorState& state, double time, float weight);
    void SampleClip(const AnimationClip& clip, double time, float weight);
    int BoneIndex(const std::string& name);
    // The bone of each track of `clip`, looked up once per clip.
    const std::vector<int>& TrackBones(const AnimationClip& clip);
    // The clip whose events count in a state: its own, or the heaviest of its blend.
    const AnimationClip* EventClip(const AnimatorState& state);
    void FireEvents(double before, double after);
    void CallEvent(const AnimationEvent& event);

    std::vector<std::pair<std::string, Ref<GameObject>>> bones_;
    std::vector<BoneSample> samples_;
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> clipBones_;
    std::vector<Component*> receiversScratch_;  // the outermost clip event's receivers, kept between frames
    int eventDepth_ = 0;
    int fadeFrom_ = -1;
    double fadeFromTime_ = 0;
    double fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    int eventsFired_ = 0;

    const AnimatorController* bound_ = nullptr;
    AssetRef<AnimatorController> keepAlive_;
    std::vector<AnimatorParameterValue> values_;
    int state_ = -1;
    double stateTime_ = 0;  // seconds, speed applied
    std::set<std::string> warned_;
};

}  // namespace sortie
