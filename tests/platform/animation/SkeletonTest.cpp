/*
 * Checks what an animator does to the objects that serve as bones: it poses them from clip keys,
 * blends and cross-fades clips, and calls methods named by clip events. Swing makes a one-bone
 * clip whose angles are easy to work out by hand, and PitchOf reads the angle back from the bone.
 * Tests fill the fixture's controller first, then call Bind, then step the engine. StepNote
 * collects the event calls. The last test runs two figures side by side, one posed less often, and
 * compares them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

using namespace sortie;

namespace {

// Writes down the clip events it answers.
class StepNote : public Component {
    // The method names registered further down are what lets a clip event reach Footstep and Say
    // by text; an event's stringParameter arrives as the argument of Say.
    SORTIE_TYPE(StepNote)
public:
    std::vector<std::string> notes;
    void Footstep() { notes.push_back("Footstep"); }
    void Say(std::string what) { notes.push_back("Say " + what); }
};

// A clip that swings `bone` about X from `from` to `to` degrees over one
// second (and moves it up by `lift`).
std::shared_ptr<AnimationClip> Swing(const std::string& bone, float from, float to, bool loop = true, float lift = 0) {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->loop = loop;
    BoneTrack t;
    t.bone = bone;
    t.times = {0, 1};
    t.rotations = {{from, 0, 0}, {to, 0, 0}};
    if (lift != 0) t.positions = {{0, 0, 0}, {0, lift, 0}};
    clip->tracks.push_back(t);
    EXPECT_EQ(clip->Validate(), "");
    return clip;
}

float PitchOf(const GameObject& bone) {
    const Quat q = bone.transform().localRotation();
    // Holds only for a turn about X alone, as Swing makes. A turn of 30 degrees has x = sin 15 and
    // w = cos 15, so atan2 gives 15 and doubling gives 30.
    return math::kRad2Deg * 2 * std::atan2(q.x, q.w);
}

struct SkeletonFixture : ::testing::Test {
    Engine engine;
    GameObject* body = nullptr;
    GameObject* leg = nullptr;
    Animator* animator = nullptr;
    std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();

    void SetUp() override {
        LogSink::Instance().Clear();
        body = engine.New("Soldier");
        GameObject* hips = engine.New("Hips", body);
        leg = engine.New("LegL", hips);  // a bone two levels down
        animator = body->Add<Animator>();
    }
    // The reference points into the states vector, so the next AddState may leave it dangling.
    // Finish with one state before adding another.
    AnimatorState& AddState(const std::string& name) {
        AnimatorState s;
        s.name = name;
        controller->states.push_back(s);
        return controller->states.back();
    }
    // Call this once the states and transitions are in place. A failed ASSERT leaves just this
    // function, not the test that called it.
    void Bind() {
        ASSERT_EQ(controller->Validate(), "");
        animator->controller = controller;
    }
};

}  // namespace

SORTIE_REGISTER(StepNote) { t.method("Footstep", &StepNote::Footstep).method("Say", &StepNote::Say); }

TEST_F(SkeletonFixture, AClipPosesItsBonesBetweenKeys) {
    AddState("Walk").motion = Swing("LegL", -30, 30, true, 0.2f);
    Bind();
    // Halfway from -30 to 30 is 0, and half of the 0.2 lift is 0.1. A frame turns the bone by 1.2
    // degrees, so the tolerance of half a degree would catch an animator one frame off.
    engine.Run(25, 0.02);  // half a second in
    EXPECT_NEAR(PitchOf(*leg), 0, 0.5f);
    EXPECT_NEAR(leg->transform().localPosition().y, 0.1f, 0.005f);
    // -30 + 60 * 0.9 = 24; at 1.1 s the second pass is 0.1 s old, giving -30 + 6 = -24.
    engine.Run(20, 0.02);  // 0.9 s
    EXPECT_NEAR(PitchOf(*leg), 24, 0.5f);
    engine.Run(10, 0.02);  // 1.1 s: the loop started over
    EXPECT_NEAR(PitchOf(*leg), -24, 0.5f);
}

TEST_F(SkeletonFixture, BlendAndCrossFadeWeighTheirClips) {
    controller->parameters.push_back([] { AnimatorParameter p; p.name = "Forwards"; p.kind = AnimatorParameterKind::Float; return p; }());
    controller->parameters.push_back([] { AnimatorParameter p; p.name = "Crouching"; p.kind = AnimatorParameterKind::Bool; return p; }());
    AnimatorState& move = AddState("Move");
    move.blendParameter = "Forwards";
    move.blend = {{}, {}};
    move.blend[0].threshold = 0;
    // The clips in this test hold one angle from start to end, so the measured pitch depends on
    // the weights and not on the time played.
    move.blend[0].motion = Swing("LegL", 0, 0);
    move.blend[1].threshold = 4;
    move.blend[1].motion = Swing("LegL", 40, 40);
    AddState("Crouch").motion = Swing("LegL", 90, 90);
    AnimatorTransition down;
    down.from = "Move";
    down.to = "Crouch";
    down.conditions = {{"Crouching", AnimatorConditionMode::True, 0}};
    down.duration = 0.2f;
    controller->transitions.push_back(down);
    Bind();

    struct Case { float forwards; float pitch; };
    // Forwards 1 lies a quarter of the way from threshold 0 to 4, so the pitch is 40 / 4 = 10. At
    // 9, past the last threshold, it stays at the last clip's 40.
    for (Case c : {Case{0, 0}, Case{1, 10}, Case{3, 30}, Case{4, 40}, Case{9, 40}}) {
        SCOPED_TRACE(c.forwards);
        animator->SetFloat("Forwards", c.forwards);
        engine.Step(0.02);
        EXPECT_NEAR(PitchOf(*leg), c.pitch, 0.5f);
    }
    // From 40 degrees toward the crouch's 90 over 0.2 s: half way at 0.1 s.
    animator->SetBool("Crouching", true);
    engine.Step(0.02);  // the transition fires in this frame
    // Five frames are 0.1 s of the 0.2 s fade: 40 + 50 * 0.5 = 65. The firing frame isn't counted;
    // a frame is worth 5 degrees, more than the tolerance.
    engine.Run(5, 0.02);
    EXPECT_NEAR(PitchOf(*leg), 65, 1.5f);
    engine.Run(10, 0.02);
    EXPECT_NEAR(PitchOf(*leg), 90, 0.5f);
}

TEST_F(SkeletonFixture, ClipEventsCallTheNamedMethodOncePerPass) {
    auto* note = body->Add<StepNote>();
    auto clip = Swing("LegL", 0, 10);
    clip->events = {{}, {}, {}};
    clip->events[0].time = 0;
    clip->events[0].function = "Footstep";
    clip->events[1].time = 0.5f;
    clip->events[1].function = "Say";
    clip->events[1].stringParameter = "halfway";
    clip->events[2].time = 0.7f;
    clip->events[2].function = "NobodyAnswers";
    ASSERT_EQ(clip->Validate(), "");
    AddState("Walk").motion = clip;
    Bind();
    engine.Run(49, 0.02);  // just short of one whole pass (the event at 1 s is the next pass's 0)
    EXPECT_EQ(note->notes, (std::vector<std::string>{"Footstep", "Say halfway"}));
    engine.Run(52, 0.02);  // a second pass, and into the third
    EXPECT_EQ(note->notes, (std::vector<std::string>{"Footstep", "Say halfway", "Footstep", "Say halfway", "Footstep"}));
    // The event at 0.7 s has come up in two passes by now, yet the warning is logged once.
    EXPECT_EQ(LogSink::Instance().Count("Animator on \"Soldier\": no component answers the clip event \"NobodyAnswers\""), 1);
    // A long hitch still calls each event once per pass it covered.
    engine.Run(18, 0.02);  // 2.4 s
    note->notes.clear();
    engine.Step(0.3);       // past 2.5
    engine.Step(0.32);      // past 3.0, into the next pass
    EXPECT_EQ(note->notes, (std::vector<std::string>{"Say halfway", "Footstep"}));
}

TEST_F(SkeletonFixture, AMissingBoneIsNamedOnceAndTheRestStillMove) {
    auto clip = Swing("LegL", 0, 40);
    // A copy of the first track under a bone name that doesn't exist. LegL itself still reaches 40
    // * 0.6 = 24 degrees after 30 frames.
    clip->tracks.push_back(clip->tracks[0]);
    clip->tracks[1].bone = "Tail";
    ASSERT_EQ(clip->Validate(), "");
    AddState("Walk").motion = clip;
    Bind();
    engine.Run(30, 0.02);
    EXPECT_GT(PitchOf(*leg), 20);
    EXPECT_EQ(LogSink::Instance().Count("Animator on \"Soldier\": no bone \"Tail\" under the animated object"), 1);
}

TEST(AnimationClipData, BadClipsAreRefusedWithWhereTheyWentWrong) {
    struct Case { const char* name; std::function<void(AnimationClip&)> spoil; const char* error; };
    const Case cases[] = {
        {"no length", [](AnimationClip& c) { c.length = 0; }, "/length"},
        {"nameless track", [](AnimationClip& c) { c.tracks[0].bone.clear(); }, "/tracks/0/bone"},
        {"keys back in time", [](AnimationClip& c) { c.tracks[0].times = {0.5f, 0.2f}; }, "/tracks/0/times/1"},
        {"a key short", [](AnimationClip& c) { c.tracks[0].rotations.pop_back(); }, "/tracks/0/rotations"},
        {"event past the end", [](AnimationClip& c) { c.events.push_back({}); c.events[0].function = "F"; c.events[0].time = 2; }, "/events/0/time"},
        {"event without a method", [](AnimationClip& c) { c.events.push_back({}); }, "/events/0/function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = Swing("LegL", 0, 10);
        c.spoil(*clip);
        // rfind from position 0 can match only at the start, so this asks that the message begins
        // with the expected path; the rest of the wording is free.
        EXPECT_EQ(clip->Validate().rfind(c.error, 0), 0u) << clip->Validate();
    }
}

// A figure posed every fourth frame beside one posed every frame, driven
// alike: the same states, events and parameter effects in the same frames,
// and once caught up the very pose the detailed one has.
TEST_F(SkeletonFixture, ACoarseFigureKeepsItsStatesAndEventsAndCatchesUpToTheExactPose) {
    controller->parameters.push_back([] { AnimatorParameter p; p.name = "Forwards"; p.kind = AnimatorParameterKind::Float; return p; }());
    controller->parameters.push_back([] { AnimatorParameter p; p.name = "Fire"; p.kind = AnimatorParameterKind::Trigger; return p; }());
    AnimatorState& move = AddState("Move");
    move.blendParameter = "Forwards";
    move.blend = {{}, {}};
    move.blend[0].motion = Swing("LegL", -10, 10, true, 0.1f);
    move.blend[1].threshold = 4;
    move.blend[1].motion = Swing("LegL", -40, 40, true, 0.3f);
    auto shot = Swing("LegL", 5, 25, false);
    shot->length = 0.3f;
    shot->tracks[0].times = {0, 0.3f};
    shot->events = {{}, {}};
    shot->events[0].function = "Footstep";
    shot->events[1].time = 0.15f;
    shot->events[1].function = "Say";
    shot->events[1].stringParameter = "recoil";
    ASSERT_EQ(shot->Validate(), "");
    AddState("Shoot").motion = shot;
    AnimatorTransition fire;
    fire.from = AnimatorTransition::kAnyState;
    fire.to = "Shoot";
    fire.conditions = {{"Fire", AnimatorConditionMode::True, 0}};
    fire.duration = 0.06f;
    AnimatorTransition back;
    back.from = "Shoot";
    back.to = "Move";
    back.exitTime = 1;
    back.duration = 0.1f;
    controller->transitions = {fire, back};
    Bind();
    auto* nearNote = body->Add<StepNote>();

    GameObject* farBody = engine.New("Far soldier");
    GameObject* farLeg = engine.New("LegL", engine.New("Hips", farBody));
    Animator* far = farBody->Add<Animator>();
    far->controller = controller;
    auto* farNote = farBody->Add<StepNote>();
    far->SetPoseInterval(4);

    // 2 s in all. Fire is set at frames 5, 42, 79 and 116; a shot lasts 18 frames and the fade
    // back 6, so one is over before the next. The last shot has 3 frames left, too few for its
    // event at 9 frames.
    for (int frame = 0; frame < 120; ++frame) {
        SCOPED_TRACE(frame);
        const float forwards = static_cast<float>(frame % 50) * 0.1f;
        for (Animator* a : {animator, far}) {
            a->SetFloat("Forwards", forwards);
            if (frame % 37 == 5) a->SetTrigger("Fire");
        }
        const uint64_t nearPoses = animator->posesWritten(), nearVersion = leg->transform().Version();
        engine.Step(1.0 / 60);
        EXPECT_EQ(far->currentStateName(), animator->currentStateName());
        EXPECT_FLOAT_EQ(far->normalizedTime(), animator->normalizedTime());
        EXPECT_EQ(farNote->notes, nearNote->notes);
        EXPECT_EQ(far->IsTriggerSet("Fire"), animator->IsTriggerSet("Fire"));
        // The detailed figure's bones move every frame.
        EXPECT_EQ(animator->posesWritten(), nearPoses + 1);
        EXPECT_GT(leg->transform().Version(), nearVersion);
        if (frame % 9 == 0) {
            far->CatchUpPose();
            // Equality is exact here, with no tolerance: CatchUpPose has to give the same pose as
            // posing frame by frame, not one close to it.
            EXPECT_EQ(farLeg->transform().localRotation(), leg->transform().localRotation());
            EXPECT_EQ(farLeg->transform().localPosition(), leg->transform().localPosition());
        }
    }
    EXPECT_EQ(nearNote->notes.size(), 7u);  // four shots, two events each but the last's second
    // One pose in four is 30 of the 120 frames; even with one more for each of the 14 catch-ups
    // that makes 44, well under 80.
    EXPECT_LT(far->posesWritten(), animator->posesWritten() * 2 / 3);
    // Back to every frame: the owed pose goes on at once, and from then on each frame's.
    far->SetPoseInterval(1);
    EXPECT_EQ(farLeg->transform().localRotation(), leg->transform().localRotation());
    engine.Step(1.0 / 60);
    EXPECT_EQ(farLeg->transform().localRotation(), leg->transform().localRotation());
    // A disabled figure is left in the pose of its last frame.
    far->SetPoseInterval(4);
    // Two frames are fewer than the interval of four, so a pose can still be owed when the figure
    // is disabled. No step follows, so SetEnabled itself has to bring the bones up to date.
    engine.Run(2, 1.0 / 60);
    far->SetEnabled(false);
    EXPECT_EQ(farLeg->transform().localRotation(), leg->transform().localRotation());
}
