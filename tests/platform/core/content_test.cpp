/*
 * Checks how scenes and templates written as JSON become objects in the engine. TempContent holds
 * the files for a test, At points an engine at them, and Recorder components log their calls so
 * the order of creation can be compared. Other tests cover references between objects, overrides,
 * background loading, freeing of templates, the exact error lines for bad content and messages
 * sent by method name. Loading is all or nothing: a scene with an error must leave no objects
 * behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "support/TempContent.h"
#include "support/TestComponents.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

EngineConfig At(const TempContent& c) {
    EngineConfig cfg;
    cfg.contentRoot = c.root();
    return cfg;
}

// g_log is a global pointer, so it is set only while the scope lives. Declare the scope before the
// engine: locals die in reverse order, and the log is then still there while the engine is torn
// down.
struct LogScope {
    CallLog log;
    LogScope() { g_log = &log; }
    ~LogScope() { g_log = nullptr; }
};

}  // namespace

TEST(SceneLoad, EveryObjectIsCreatedBeforeAnyGetsItsFirstFrameAndInactiveOnesWait) {
    TempContent content;
    content.Write("scenes/Level.json", R"({"objects": [
        {"id": "a", "name": "A", "components": [{"type": "Recorder", "label": "a", "peer": "b"}]},
        {"id": "b", "name": "B", "components": [{"type": "Recorder", "label": "b"}]},
        {"id": "c", "name": "C", "active": false, "components": [{"type": "Recorder", "label": "c"}]}
    ]})");
    LogScope scope;
    Engine engine(At(content));
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    // Nothing from c is listed because it is inactive; its calls come with SetActive below.
    EXPECT_EQ(scope.log.calls, (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled"}));
    auto* a = engine.FindByName("A")->Find<Recorder>();
    EXPECT_EQ(a->peer.get(), engine.FindByName("B")->Find<Recorder>()) << "a forward reference resolves";
    scope.log.calls.clear();
    engine.Step(0.02);
    EXPECT_EQ(scope.log.calls[0], "a.first");
    EXPECT_EQ(scope.log.calls[1], "b.first");
    scope.log.calls.clear();
    GameObject* c = nullptr;
    engine.ForEachObject([&](GameObject* o) { if (o->name == "C") c = o; }, true);
    ASSERT_NE(c, nullptr);
    c->SetActive(true);
    // SetActive makes both calls before it returns; no step is needed.
    EXPECT_EQ(scope.log.calls, (std::vector<std::string>{"c.created", "c.enabled"}));
}

TEST(SceneLoad, DestroysSceneObjectsButKeepsLongLivedOnes) {
    TempContent content;
    content.Write("scenes/One.json", R"({"objects": [{"name": "Level1"}, {"name": "Manager"}]})");
    content.Write("scenes/Two.json", R"({"objects": [{"name": "Level2"}]})");
    Engine engine(At(content));
    ASSERT_TRUE(engine.LoadSceneNow("One"));
    // Refs show whether the objects still exist; raw pointers couldn't tell after the load.
    Ref<GameObject> level(engine.FindByName("Level1")), manager(engine.FindByName("Manager"));
    engine.KeepAcrossLoads(manager.get());
    // Only asks for the load. The step below carries it out, unlike LoadSceneNow, which is done
    // when it returns.
    engine.LoadScene("Two");
    EXPECT_TRUE(level) << "a scene load waits for the end of the frame";
    engine.Step(0.02);
    EXPECT_FALSE(level);
    EXPECT_TRUE(manager);
    EXPECT_EQ(engine.ActiveSceneName(), "Two");
    EXPECT_NE(engine.FindByName("Level2"), nullptr);
}

namespace {
// A coroutine that keeps references to its caller's op and progress, so both have to outlive it.
// The load starts inside the routine, so op stays empty until the routine first runs; after that
// progress is noted once a frame.
Routine LoadInBackground(std::shared_ptr<AsyncOperation>& op, std::vector<float>& progress) {
    op = Engine::Current().LoadSceneAsync("Two");
    while (!op->isDone) {
        progress.push_back(op->progress);
        co_await NextFrame();
    }
}
}  // namespace

TEST(SceneLoad, BackgroundLoadReportsProgressAndFinishes) {
    TempContent content;
    content.Write("scenes/One.json", R"({"objects": [{"name": "Loader"}]})");
    content.Write("scenes/Two.json", R"({"objects": [{"name": "Level2"}]})");
    Engine engine(At(content));
    ASSERT_TRUE(engine.LoadSceneNow("One"));
    GameObject* keeper = engine.New("Keeper");
    // The routine runs on a component of this object, and a load destroys scene objects that
    // aren't kept, so without this the routine could go with it.
    engine.KeepAcrossLoads(keeper);
    auto* q = keeper->Add<Quiet>();
    std::shared_ptr<AsyncOperation> op;
    std::vector<float> progress;
    q->StartRoutine(LoadInBackground(op, progress));
    engine.Run(5, 0.02);
    ASSERT_TRUE(op && op->isDone);
    EXPECT_TRUE(op->error.empty());
    EXPECT_EQ(engine.ActiveSceneName(), "Two");
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_GE(progress.size(), 1u);
}

// Override keys are the ids inside the template, then the component type, then the field. First
// keeps speed 2 and value 5 from the template; Second gets 7 and 9, which must not leak back into
// what the instances share.
TEST(Template, InstancesWithOverridesShareTheTemplateButNotTheirFields) {
    TempContent content;
    content.Write("resources/Soldier.json", R"({"objects": [
        {"id": "root", "name": "Soldier", "components": [{"type": "Recorder", "label": "s", "speed": 2, "other": "gun"}],
         "children": [{"id": "gun", "name": "Gun", "components": [{"type": "Quiet", "value": 5}]}]}]})");
    content.Write("scenes/Level.json", R"({"objects": [
        {"id": "s1", "template": "Soldier", "name": "First", "position": [1, 0, 0]},
        {"id": "s2", "template": "Soldier", "name": "Second",
         "overrides": {"root": {"components": {"Recorder": {"speed": 7, "waves": [1, 2]}}},
                       "gun": {"components": {"Quiet": {"value": 9}}}}},
        {"id": "boss", "components": [{"type": "Recorder", "label": "boss", "other": "s2/gun"}]}
    ]})");
    Engine engine(At(content));
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    auto* first = engine.FindByName("First")->Find<Recorder>();
    auto* second = engine.FindByName("Second")->Find<Recorder>();
    EXPECT_FLOAT_EQ(first->speed, 2);
    EXPECT_FLOAT_EQ(second->speed, 7);
    EXPECT_EQ(second->waves, (std::vector<int>{1, 2}));
    EXPECT_EQ(first->other->name, "Gun");
    EXPECT_EQ(first->other->transform().parent(), &first->transform()) << "a template's reference stays inside its instance";
    EXPECT_EQ(second->other->Find<Quiet>()->value, 9);
    EXPECT_EQ(first->other->Find<Quiet>()->value, 5);
    // The boss entry has no name, and such an object is called "Object". Its reference s2/gun
    // joins the instance's id and the id inside the template.
    auto* boss = engine.FindByName("Object")->Find<Recorder>();
    EXPECT_EQ(boss->other.get(), second->other.get()) << "the outer file reaches into an instance by path";
    EXPECT_FLOAT_EQ(first->transform().position().x, 1);
}

TEST(Template, SpawnedAtRunTimeIsCreatedTogetherAndPlacedAtThePose) {
    TempContent content;
    content.Write("resources/Pair.json", R"({"objects": [
        {"name": "Root", "components": [{"type": "Recorder", "label": "root", "peer": "child"}],
         "children": [{"name": "Child", "components": [{"type": "Recorder", "id": "child", "label": "child"}]}]}]})");
    LogScope scope;
    Engine engine(At(content));
    std::string error;
    TemplateRef t = engine.content().LoadTemplate("Pair", error);
    ASSERT_TRUE(t) << error;
    GameObject* root = engine.Spawn(t, Vec3(3, 4, 5), math::Identity());
    ASSERT_NE(root, nullptr);
    // All of this happens inside Spawn, before any step, parent ahead of child.
    EXPECT_EQ(scope.log.calls, (std::vector<std::string>{"root.created", "root.enabled", "child.created", "child.enabled"}));
    EXPECT_EQ(root->transform().position(), Vec3(3, 4, 5));
    // Here the id sits on the component and not on its object; a reference can name either.
    EXPECT_EQ(root->Find<Recorder>()->peer->label, "child");
}

TEST(Content, UnreferencedTemplatesAreFreedAfterASceneLoad) {
    TempContent content;
    content.Write("resources/Thing.json", R"({"objects": [{"name": "Thing"}]})");
    content.Write("scenes/Empty.json", R"({"objects": []})");
    Engine engine(At(content));
    std::string error;
    {
        // The braces drop the test's reference before the scene load, so that the load finds the
        // template unreferenced.
        TemplateRef t = engine.content().LoadTemplate("Thing", error);
        EXPECT_EQ(engine.content().CachedTemplates(), 1u);
    }
    ASSERT_TRUE(engine.LoadSceneNow("Empty"));
    EXPECT_EQ(engine.content().CachedTemplates(), 0u);
}

// The expected text is compared with the whole line: the file, the JSON path with indices from
// zero, then the reason. A change of wording in the loader needs a change here as well.
struct BadContentCase {
    const char* name;
    const char* sceneText;
    const char* expected;  // the whole error line
};

// A case reads as its name in the test list, not as the bytes of the record.
void PrintTo(const BadContentCase& c, std::ostream* os) { *os << c.name; }

class BadContent : public ::testing::TestWithParam<BadContentCase> {};

TEST_P(BadContent, FailsTheLoadWithOneClearErrorAndLeavesNothingBehind) {
    TempContent content;
    content.Write("scenes/Bad.json", GetParam().sceneText);
    // Needed by the override case alone, which has to find the template to miss an object in it.
    content.Write("resources/Good.json", R"({"objects": [{"name": "Good", "components": [{"type": "Quiet"}]}]})");
    Engine engine(At(content));
    size_t before = engine.ObjectCount();
    std::string error;
    EXPECT_FALSE(engine.LoadSceneNow("Bad", &error));
    EXPECT_EQ(error, GetParam().expected);
    EXPECT_EQ(engine.ObjectCount(), before) << "a failed load must not half-load";
}

// The last argument turns the name field into the test's name, so names must be unique and fit for
// a test name. In Malformed the text has 13 characters and the parser reports column 14, where it
// ran out of input; that part of the line is the JSON library's own wording.
INSTANTIATE_TEST_SUITE_P(
    Table, BadContent,
    ::testing::Values(
        BadContentCase{"WrongValueType",
                       R"({"objects": [{}, {}, {}, {}, {"components": [{"type": "Quiet"}, {"type": "Recorder", "waves": [1, "two"]}]}]})",
                       "content/scenes/Bad.json: /objects/4/components/1/waves: expected an array of int"},
        BadContentCase{"UnknownType", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
                       "content/scenes/Bad.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadContentCase{"UnknownField", R"({"objects": [{"components": [{"type": "Quiet", "valu": 1}]}]})",
                       "content/scenes/Bad.json: /objects/0/components/0/valu: unknown field \"valu\" of Quiet"},
        BadContentCase{"DanglingReference", R"({"objects": [{"components": [{"type": "Recorder", "other": "ghost"}]}]})",
                       "content/scenes/Bad.json: /objects/0/components/0/other: unknown reference \"ghost\""},
        BadContentCase{"ReferenceOfTheWrongType",
                       R"({"objects": [{"id": "q", "components": [{"type": "Quiet"}]}, {"components": [{"type": "Recorder", "peer": "q"}]}]})",
                       "content/scenes/Bad.json: /objects/1/components/0/peer: object \"q\" has no Recorder"},
        BadContentCase{"MissingTemplate", R"({"objects": [{"template": "Nowhere"}]})",
                       "content/scenes/Bad.json: /objects/0/template: missing template \"Nowhere\" (content/resources/Nowhere.json)"},
        BadContentCase{"ClimbingOutOfTheContentFolder", R"({"objects": [{"template": "../secret"}]})",
                       "content/scenes/Bad.json: /objects/0/template: bad template path \"../secret\""},
        BadContentCase{"Malformed", R"({"objects": [)",
                       "content/scenes/Bad.json: malformed JSON: parse error at line 1, column 14: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        BadContentCase{"DuplicateId", R"({"objects": [{"id": "x"}, {"id": "x"}]})",
                       "content/scenes/Bad.json: /objects/1/id: duplicate id \"x\""},
        BadContentCase{"LayerOutOfRange", R"({"objects": [{"layer": 32}]})",
                       "content/scenes/Bad.json: /objects/0/layer: expected a layer number 0 ... 31"},
        BadContentCase{"OverrideOfAMissingObject", R"({"objects": [{"template": "Good", "overrides": {"nope": {}}}]})",
                       "content/scenes/Bad.json: /objects/0/overrides/nope: the template has no object \"nope\""}),
    [](const ::testing::TestParamInfo<BadContentCase>& i) { return std::string(i.param.name); });

TEST(Content, ErrorInsideATemplateNamesTheTemplateFileAndTheInstance) {
    TempContent content;
    content.Write("resources/Broken.json", R"({"objects": [{"components": [{"type": "Quiet", "value": "x"}]}]})");
    content.Write("scenes/Level.json", R"({"objects": [{"name": "A"}, {"template": "Broken"}]})");
    Engine engine(At(content));
    std::string error;
    // The mistake is in Broken.json but shows up through Level.json, so the line has to name both
    // places: the bad value and the instance that pulled it in.
    EXPECT_FALSE(engine.LoadSceneNow("Level", &error));
    EXPECT_EQ(error,
              "content/resources/Broken.json: /objects/0/components/0/value: expected an int (in the template instance at "
              "content/scenes/Level.json: /objects/1)");
}

TEST(Content, CheckReportsEveryBadFileAndPassesGoodOnes) {
    TempContent content;
    content.Write("scenes/Good.json", R"({"objects": [{"components": [{"type": "Quiet"}]}]})");
    content.Write("scenes/Bad.json", R"({"objects": [{"components": [{"type": "Quiet", "value": 1.5}]}]})");
    // Contains itself, so expanding it would never end; a depth limit turns that into a single
    // error.
    content.Write("resources/Self.json", R"({"objects": [{"template": "Self"}]})");
    std::vector<std::string> errors = CheckContent(content.root());
    // Good.json adds nothing. The template's error comes ahead of the scene's, and the value 1.5
    // isn't rounded to an int but refused.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "content/resources/Self.json: /objects/0/template: templates nested too deeply (a template that contains itself?)"
                         " (in the template instance at content/resources/Self.json: /objects/0)")
        << errors[0];
    EXPECT_EQ(errors[1], "content/scenes/Bad.json: /objects/0/components/0/value: expected an int");
}

TEST(Messages, SendReachesEveryComponentWithTheMethodAndReportsAMissingReceiver) {
    Engine engine;
    GameObject* o = engine.New("Target");
    // Two of the same type on one object, to see that the message goes to both and doesn't stop at
    // the first.
    auto* a = o->Add<Recorder>();
    auto* b = o->Add<Recorder>();
    o->Add<Quiet>();
    o->Send("ApplyDamage", 12.5f);
    EXPECT_FLOAT_EQ(a->lastDamage, 12.5f);
    EXPECT_FLOAT_EQ(b->lastDamage, 12.5f);
    o->Send("ApplyDamage", 3);  // an int converts to the float parameter
    EXPECT_FLOAT_EQ(a->lastDamage, 3.0f);
    LogSink::Instance().Clear();
    // With this option a message nobody answers is not logged; the plain call after it is.
    o->Send("OnDead", {}, SendOptions::DontRequireReceiver);
    EXPECT_TRUE(LogSink::Instance().Entries().empty());
    o->Send("OnDead");
    EXPECT_TRUE(LogSink::Instance().Contains("Message \"OnDead\" has no receiver on \"Target\""));
}

namespace {
// Looks for a Quiet component anywhere in the loaded scenes when created.
class SceneSearcher : public Component {
    SORTIE_TYPE(SceneSearcher)
public:
    bool foundLaterObject = false;
    // The answer is stored at the moment of creation, since a search made after the load would
    // find the object in either case.
    void OnCreated() override { foundLaterObject = FindInScene<Quiet>() != nullptr; }
};
}  // namespace
// Registering is what lets a scene name this type; the empty body is enough, as no field is read
// from the file.
SORTIE_REGISTER(SceneSearcher) {}

TEST(SceneLoad, ObjectsFurtherDownTheFileAreActiveWhenTheFirstIsCreated) {
    TempContent content;
    content.Write("scenes/Level.json", R"({"objects": [
        {"name": "First", "components": [{"type": "SceneSearcher"}]},
        {"name": "Later", "components": [{"type": "Quiet"}]}]})");
    Engine engine(At(content));
    ASSERT_TRUE(engine.LoadSceneNow("Level"));
    // True although Later stands after First in the file: the objects are all in place before the
    // first OnCreated runs.
    EXPECT_TRUE(engine.FindByName("First")->Find<SceneSearcher>()->foundLaterObject);
}
