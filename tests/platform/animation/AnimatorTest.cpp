/*
 * Checks how an Animator moves between the states of its controller. The helpers build a small
 * controller in memory, the fixture puts it on an object in a fresh engine, and a test then sets
 * parameters, steps the engine and reads back the state name. Transitions are taken during a step,
 * so a test sets first and steps afterwards. The last test goes through the content library
 * instead, with controllers written as JSON to a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace sortie;
using Kind = AnimatorParameterKind;
using Mode = AnimatorConditionMode;

namespace {

// The default goes into one double whatever the kind, so Ammo's 3 and an unset Bool's 0 are given
// in the same way.
AnimatorParameter Param(std::string name, Kind kind, double value = 0) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.kind = kind;
    p.defaultValue.value = value;
    return p;
}

AnimatorState State(std::string name, float length = 1, bool loop = true) {
    AnimatorState s;
    s.name = std::move(name);
    s.length = length;
    s.loop = loop;
    return s;
}

// An exit time of 1 lets the state play its whole length first; the default of -1 sets no such
// wait, so the transition is taken as soon as its conditions hold.
AnimatorTransition Transition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                              float exitTime = -1) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.exitTime = exitTime;
    return t;
}

// A soldier-like controller: "Fire" leads from any state to a short "Shoot"
// that returns to "Idle" at its end; "Hit1" has no transition at all.
std::shared_ptr<AnimatorController> SoldierController() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {Param("Fire", Kind::Trigger), Param("Hit1", Kind::Trigger), Param("Crouching", Kind::Bool),
                     Param("Forwards", Kind::Float), Param("Ammo", Kind::Int, 3)};
    // Idle comes first and is the state a freshly bound animator starts in. Shoot alone does not
    // loop, so it has an end to return from.
    c->states = {State("Idle"), State("Shoot", 0.4f, false), State("Crouch"), State("Walk")};
    c->transitions = {Transition("*", "Shoot", {{"Fire", Mode::True, 0}}),
                      Transition("Shoot", "Idle", {}, 1.0f)};
    // EXPECT rather than ASSERT, because an ASSERT needs a function returning void and this one
    // returns the controller.
    EXPECT_EQ(c->Validate(), "");
    return c;
}

struct AnimatorFixture : ::testing::Test {
    Engine engine;
    Animator* animator = nullptr;
    void SetUp() override {
        // The log sink is shared by the whole process; without clearing it, warnings from an
        // earlier test would add to the counts checked here.
        LogSink::Instance().Clear();
        animator = engine.New("Soldier")->Add<Animator>();
        animator->controller = SoldierController();
    }
};

}  // namespace

TEST_F(AnimatorFixture, TriggerIsConsumedByTheTransitionThatFiresOnIt) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->SetTrigger("Fire");
    engine.Step(0.02);
    EXPECT_EQ(animator->currentStateName(), "Shoot");
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));
    // The any-state transition does not restart "Shoot" while in it; the
    // state plays out and returns by its exit time (0.4 s = 20 frames).
    engine.Run(19, 0.02);
    EXPECT_EQ(animator->currentStateName(), "Shoot");
    // The frame that entered Shoot adds nothing to its time: the 19 frames after it make 0.38 s,
    // and this one reaches 0.4 s.
    engine.Step(0.02);
    EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(AnimatorFixture, TriggerWithoutAConsumingTransitionStaysSetUntilReset) {
    animator->SetTrigger("Hit1");
    // Ten frames rather than one, to show that a trigger does not run out by itself.
    engine.Run(10, 0.02);
    EXPECT_TRUE(animator->IsTriggerSet("Hit1"));
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->ResetTrigger("Hit1");
    EXPECT_FALSE(animator->IsTriggerSet("Hit1"));
}

TEST_F(AnimatorFixture, ConditionsCompareParametersByKind) {
    struct Case {
        const char* name;
        AnimatorCondition condition;
        std::function<void(Animator&)> set;
        bool fires;
    };
    const Case cases[] = {
        {"bool true", {"Crouching", Mode::True, 0}, [](Animator& a) { a.SetBool("Crouching", true); }, true},
        {"bool true unset", {"Crouching", Mode::True, 0}, [](Animator&) {}, false},
        {"bool false", {"Crouching", Mode::False, 0}, [](Animator&) {}, true},
        {"float greater", {"Forwards", Mode::Greater, 0.1f}, [](Animator& a) { a.SetFloat("Forwards", 0.5f); }, true},
        {"float not greater", {"Forwards", Mode::Greater, 0.1f}, [](Animator& a) { a.SetFloat("Forwards", 0.1f); }, false},
        {"float less", {"Forwards", Mode::Less, 0.1f}, [](Animator& a) { a.SetFloat("Forwards", -1); }, true},
        {"int default equals", {"Ammo", Mode::Equals, 3}, [](Animator&) {}, true},
        {"int equals", {"Ammo", Mode::Equals, 3}, [](Animator& a) { a.SetInteger("Ammo", 2); }, false},
        {"int not equals", {"Ammo", Mode::NotEquals, 3}, [](Animator& a) { a.SetInteger("Ammo", 2); }, true},
        {"int greater", {"Ammo", Mode::Greater, 3}, [](Animator& a) { a.SetInteger("Ammo", 4); }, true},
        {"int less", {"Ammo", Mode::Less, 3}, [](Animator& a) { a.SetInteger("Ammo", 3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = SoldierController();
        // Fire is not set in these cases, so this added transition is the only way out of Idle.
        controller->transitions.push_back(Transition("Idle", "Walk", {c.condition}));
        ASSERT_EQ(controller->Validate(), "");
        animator->controller = controller;  // a new controller rebinds: defaults, default state
        // Must follow the assignment above, since binding puts the parameters back to their
        // defaults. For "int equals" Ammo goes from 3 to 2 here, so Equals 3 fails and the state
        // stays Idle.
        c.set(*animator);
        engine.Step(0.02);
        EXPECT_EQ(animator->currentStateName(), c.fires ? "Walk" : "Idle");
    }
}

TEST_F(AnimatorFixture, UnknownOrMistypedParameterWarnsOnceAndChangesNothing) {
    animator->SetTrigger("Melee");
    animator->SetTrigger("Melee");
    animator->SetBool("Fire", true);  // "Fire" is a trigger
    EXPECT_FALSE(animator->GetBool("Fire"));
    EXPECT_EQ(LogSink::Instance().Count("Animator on \"Soldier\": no parameter \"Melee\""), 1)
        << "warning text changed or repeated";
    EXPECT_TRUE(LogSink::Instance().Contains("Animator on \"Soldier\": parameter \"Fire\" is a Trigger, not a Bool"));
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));
    EXPECT_FALSE(animator->HasParameter("Melee"));
    EXPECT_TRUE(animator->HasParameter("Fire", Kind::Trigger));
    EXPECT_FALSE(animator->HasParameter("Fire", Kind::Bool));

    // With no controller there is nothing to set or play: the setter warns and the state name
    // stays empty.
    Animator* bare = engine.New("Prop")->Add<Animator>();
    bare->SetFloat("Forwards", 1);
    engine.Step(0.02);
    EXPECT_EQ(bare->currentStateName(), "");
    EXPECT_TRUE(LogSink::Instance().Contains("Animator on \"Prop\": no controller, so no parameter \"Forwards\""));
}

TEST_F(AnimatorFixture, DisabledAnimatorKeepsValuesButDoesNotChangeState) {
    // Two switches are tried in turn: first the component is disabled, then it is enabled on an
    // inactive object. Fire, set at the start, outlasts both and takes effect in the first step
    // with both on.
    animator->SetEnabled(false);
    animator->SetTrigger("Fire");
    engine.Run(5, 0.02);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_TRUE(animator->IsTriggerSet("Fire"));
    animator->gameObject().SetActive(false);
    animator->SetEnabled(true);
    engine.Run(5, 0.02);
    EXPECT_EQ(animator->currentStateName(), "Idle");
    animator->gameObject().SetActive(true);
    engine.Step(0.02);
    EXPECT_EQ(animator->currentStateName(), "Shoot");
}

TEST(AnimatorContent, ControllerLoadsFromItsFileAndBadOnesNameTheProblem) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "sortie_animator_content";
    fs::remove_all(root);
    fs::create_directories(root / "assets/anim");
    // The stream is a temporary that closes at the end of the statement, so the file is fully
    // written before the engine reads it.
    std::ofstream(root / "assets/anim/hostage.json") << R"({
        "type": "AnimatorController",
        "parameters": [{"name": "Idle", "kind": "Bool", "default": true},
                       {"name": "Die", "kind": "Trigger"},
                       {"name": "ThankFull", "kind": "Trigger"}],
        "states": [{"name": "Stand", "clip": "stand"}, {"name": "Dead", "length": 1.5, "loop": false}],
        "transitions": [{"from": "*", "to": "Dead", "conditions": [{"parameter": "Die"}]}]})";
    std::ofstream(root / "assets/anim/typo.json") << R"({
        "type": "AnimatorController",
        "parameters": [{"name": "Speed", "kind": "Float"}],
        "states": [{"name": "Stand"}],
        "transitions": [{"from": "Stand", "to": "Stand", "conditions": [{"parameter": "Speed", "mode": "Equals"}]}]})";

    Engine engine(EngineConfig{.contentRoot = root.string()});
    auto controller = engine.content().Load<AnimatorController>("anim/hostage");
    ASSERT_TRUE(controller);
    Animator* a = engine.New("Hostage")->Add<Animator>();
    a->controller = controller;
    // True before any step: the default from the file is there as soon as the controller is
    // assigned.
    EXPECT_TRUE(a->GetBool("Idle"));
    a->SetTrigger("Die");
    engine.Step(0.02);
    EXPECT_EQ(a->currentStateName(), "Dead");

    std::string error;
    // A float can't be compared with Equals, so the whole controller is refused. The error gives
    // the place as a JSON path with indices from zero.
    EXPECT_EQ(engine.content().LoadAsset("anim/typo", error), nullptr);
    EXPECT_NE(error.find("/transitions/0/conditions/0/mode: Equals does not apply to the Float parameter \"Speed\""),
              std::string::npos)
        << error;
    fs::remove_all(root);
}
