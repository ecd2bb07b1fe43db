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
//
// Level of detail: a figure nobody looks at closely may have its bones
// posed only every few frames (SetPoseInterval). Its state, clip times,
// transitions and events still go every frame exactly as at full detail;
// only the writing of the pose waits. The pose a skipped frame owes is kept
// (what the frame would have sampled, blend values included), so
// CatchUpPose puts on the bones exactly what posing every frame would have
// left there; it is caught up as well when the animator is disabled and
// when the interval goes back to 1.
#include <cstdint>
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

    // Bones posed every `frames`th frame (1, the default: every frame).
    void SetPoseInterval(int frames);
    int poseInterval() const { return poseInterval_; }
    // Puts the pose of the last frame on the bones if it was skipped.
    void CatchUpPose();
    // Frames whose pose was written to the bones, for tools and tests.
    uint64_t posesWritten() const { return posesWritten_; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    // Binds to the controller when it was set or replaced.
    void EnsureBound();
    // The value slot of `name` if it exists with `kind`; otherwise warns once.
    AnimatorParameterValue* Slot(const std::string& name, AnimatorParameterKind kind);
    void WarnOnce(const std::string& key, const std::string& message);
    void Fire(const AnimatorTransition& transition);
    void Enter(int state);
    const AnimatorState* CurrentState() const;
    // --- the skeleton ---
    struct BoneSample {
        Vec3 position{0};
        Quat rotation{0, 0, 0, 0};
        float positionWeight = 0, rotationWeight = 0;
    };
    // Everything a frame's pose is made from, taken when the frame advances.
    struct PoseInputs {
        int state = -1;
        double time = 0;
        float blendValue = 0;
        int fadeFrom = -1;
        double fadeFromTime = 0;
        float fadeFromBlendValue = 0;
        float fadeWeight = 1;  // of the current state
    };
    // The controller resolved to indices once per binding, so a frame's
    // transitions compare numbers instead of names.
    struct ResolvedTransition {
        bool fromAny = false;
        int from = -1;  // the first state of that name (-1: none)
        int to = -1;
        int firstCondition = 0;
        int conditionCount = 0;
    };
    // The clips a state samples at a blend value, with their weights.
    struct PickedClips {
        const AnimationClip* clip[2] = {nullptr, nullptr};
        float weight[2] = {0, 0};
        int count = 0;
    };
    static PickedClips PickClips(const AnimatorState& state, float blendValue, float weight);
    // Whether the pose of `b` writes every bone the pose of `a` writes, so
    // that nothing of the earlier is left on the bones once `b` is on them.
    bool SameBones(const PoseInputs& a, const PoseInputs& b);
    void ResolveController();
    bool ConditionHolds(const AnimatorCondition& condition, int parameter) const;
    bool TransitionReady(const ResolvedTransition& transition, const AnimatorTransition& authored) const;
    float BlendValue(const AnimatorState& state);
    PoseInputs TakePoseInputs();
    void PoseBones(const PoseInputs& in);
    void SampleState(const AnimatorState& state, double time, float blendValue, float weight);
    void SampleClip(const AnimationClip& clip, double time, float weight);
    int BoneIndex(const std::string& name);
    // The bone of each track of `clip`, looked up once per clip.
    struct ClipBones {
        const AnimationClip* clip = nullptr;
        std::vector<int> bones;  // by track; -1: a bone the object lacks
        // Bit i: the clip moves bone i's position / rotation (bones past 64: `wide`).
        uint64_t positions = 0, rotations = 0;
        bool wide = false;
    };
    const ClipBones& FindClipBones(const AnimationClip& clip);
    const std::vector<int>& TrackBones(const AnimationClip& clip) { return FindClipBones(clip).bones; }
    // The clip whose events count in a state: its own, or the heaviest of its blend.
    const AnimationClip* EventClip(const AnimatorState& state);
    void FireEvents(double before, double after);
    void CallEvent(const AnimationEvent& event);

    // Bones by index: the names only for finding them, the references walked every pose.
    std::vector<std::string> boneNames_;
    std::vector<Ref<GameObject>> bones_;
    std::vector<BoneSample> samples_;
    std::vector<ClipBones> clipBones_;
    std::vector<Component*> receiversScratch_;  // the outermost clip event's receivers, kept between frames
    int eventDepth_ = 0;
    int fadeFrom_ = -1;
    double fadeFromTime_ = 0;
    double fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    int eventsFired_ = 0;
    int poseInterval_ = 1;
    int framesSincePose_ = 0;
    int spread_ = -1;  // where in a coarse posing cycle this one starts; set when first enabled
    bool poseOwed_ = false;
    PoseInputs owed_;
    uint64_t posesWritten_ = 0;
    std::vector<int> canonicalState_;        // by state: the first state of its name
    std::vector<int> blendParameter_;        // by state: the value slot of its blend parameter (-1: looked up by name)
    std::vector<ResolvedTransition> resolved_;
    std::vector<int> conditionParameter_;    // by condition, in transition order: the last value slot of its name

    const AnimatorController* bound_ = nullptr;
    AssetRef<AnimatorController> keepAlive_;
    std::vector<AnimatorParameterValue> values_;
    int state_ = -1;
    double stateTime_ = 0;  // seconds, speed applied
    std::set<std::string> warned_;
};

}  // namespace sortie
