// Hostages rescued by standing against them, targets and hostages that can
// be shot or blown up, and the off-screen arrows of marked objects.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "mission/HostageController.h"
#include "mission/OffScreenController.h"
#include "platform/animation/Animator.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Time.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/offscreen/OffScreenIndicators.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

struct HostageTest : MissionTest {
    ControllerInScene scene;
    _LevelManager* level = nullptr;

    // A special-task level whose one wave holds `enemies` plain enemies.
    void Level(int enemies, int tasks) {
        level = BuildLevel({enemies}, {enemies});
        level->currentLevel.isSpecialTask = true;
        level->currentLevel.totalSpecialTask = tasks;
        UseLevel(*scene.controller, *level);
        level->SetIntialReference();
    }
    // A bare character without an animator; the flag chooses between one to rescue and one to
    // kill. The flag is set after the component is added to an active object, so tests run one
    // engine step before they use the character.
    HostageController* Character(bool hostage, Vec3 at = {0, 0, 0}) {
        GameObject* o = engine.New(hostage ? "Hostage" : "Target");
        o->tag = hostage ? "Hostage" : "Flesh";
        o->transform().SetPosition(at);
        o->Add<CapsuleCollider>();
        auto* h = o->Add<HostageController>();
        (hostage ? h->isHostage : h->isToKill) = true;
        return h;
    }
    // Contact for `seconds` of physics steps, as the walker reports it.
    void Touch(HostageController& h, double seconds) {
        // Rounded to the nearest step because the division can land just under a whole number, and
        // cutting it off would lose a step. Each call adds one fixed step of contact without
        // moving the engine on, and the loop ends early once the character is no longer waiting.
        const int steps = static_cast<int>(std::lround(seconds / Time::fixedDeltaTime()));
        for (int i = 0; i < steps && h.Waiting(); ++i) h.PlayerEnterToRescue(true);
    }
};

}  // namespace

TEST_F(HostageTest, RescueTimeAddsUpOnlyWhileTouchingAndOnlyOnceTheEnemiesAreDown) {
    Level(3, 1);
    HostageController* h = Character(true);
    engine.Step(0.02);
    // Two of three enemies down leaves one, which is few enough for the rescue to begin; the next
    // test shows that two are too many.
    for (int i = 0; i < 2; ++i) level->EnemyDead(false);  // one enemy left
    Touch(*h, 2.0);
    EXPECT_NEAR(h->tempStay, 2.0f, 0.03f);
    h->PlayerEnterToRescue(false);  // stepped away after 2 s
    // Stepping away clears the time instead of pausing it, so the 2 s already stood are lost and
    // the full 3 s are needed again.
    EXPECT_EQ(h->tempStay, 0);
    EXPECT_FALSE(scene.controller->isMissionComplete);
    Touch(*h, 3.0);
    EXPECT_TRUE(h->HostageRescue);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 0);
    EXPECT_TRUE(scene.controller->isMissionComplete);
    EXPECT_FALSE(scene.controller->isGameOver);
}

TEST_F(HostageTest, WithTwoEnemiesLeftOnlyAHostageThatMayBeSavedFirstGetsCloser) {
    Level(2, 2);
    HostageController* waiting = Character(true);
    HostageController* early = Character(true, {5, 0, 0});
    // This flag lifts the condition on the enemies: with two still alive its contact time grows,
    // while the other hostage's stays at 0.
    early->CanSaveFist = true;
    engine.Step(0.02);
    Touch(*waiting, 1.0);
    Touch(*early, 1.0);
    EXPECT_EQ(waiting->tempStay, 0);
    EXPECT_NEAR(early->tempStay, 1.0f, 0.03f);
}

TEST_F(HostageTest, AKilledHostageIsOneSpecialDeathAndFailsNothing) {
    Level(3, 2);
    HostageController* hostage = Character(true);
    HostageController* target = Character(false, {4, 0, 0});
    engine.Step(0.02);
    hostage->GetDamage(60);
    EXPECT_TRUE(hostage->isDead);
    // A hostage's death is counted like an enemy's and also closes a special task, so the kills go
    // from 0 to 1 and the tasks from 2 to 1.
    EXPECT_EQ(level->totalEnemeisKilled, 1);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1) << "one open task left: the mission goes on";
    EXPECT_FALSE(scene.controller->isMissionComplete);
    EXPECT_FALSE(scene.controller->isGameOver);
    hostage->GetDamage(60);
    EXPECT_EQ(level->totalEnemeisKilled, 1) << "a dead hostage takes no more damage";
    // Contact after death must not turn into a rescue, which would close a second task.
    hostage->PlayerEnterToRescue(true);
    EXPECT_FALSE(hostage->HostageRescue);

    // The target's death, from a grenade's blast, closes the last task.
    GameObject* grenade = engine.New("Grenade");
    // About 1.1 m from the target's origin and about 4.2 m from the dead hostage's, so both places
    // lie within the 6 m radius. Only the target can still close a task, which takes the count
    // from 1 to 0.
    grenade->transform().SetPosition({4, 0.5f, 1});
    auto* blast = grenade->Add<KitExplosive>();
    blast->damage = 500;
    blast->radius = 6;
    engine.Step(0.02);
    blast->Detonate();
    EXPECT_TRUE(target->isDead);
    EXPECT_TRUE(scene.controller->isMissionComplete);
    EXPECT_FALSE(scene.controller->isGameOver);
}

TEST_F(HostageTest, RescuingOneOfTwoTasksLeavesTheMissionRunning) {
    // One living enemy does not hold up a rescue, so none has to die first. The rescue takes the
    // tasks from 2 to 1 and the target's death from 1 to 0.
    Level(1, 2);
    HostageController* hostage = Character(true);
    HostageController* target = Character(false, {3, 0, 0});
    engine.Step(0.02);
    Touch(*hostage, 3.0);
    EXPECT_TRUE(hostage->HostageRescue);
    EXPECT_FALSE(scene.controller->isMissionComplete);
    KitHit hit = KitHit::Shot(&target->gameObject(), nullptr, 150, {3, 1, 0}, {1, 0, 0}, {0, 1, 0}, nullptr);
    // The damage goes in through the installed kit hook and not through GetDamage, so this covers
    // the path a kit weapon's shot takes. The true result says that the hit was taken.
    EXPECT_TRUE(KitHooksInstalled().Hit(hit)) << "the kit's shot is the target's damage";
    EXPECT_TRUE(scene.controller->isMissionComplete);
}

// ------------------------------------------------------------------ how they move

namespace {

// The level's characters as the game makes them (the content's templates),
// on a floor with a navigation mesh, the level's spawn point 12 m away.
struct CharacterTest : HostageTest {
    // The floor is 1 m thick and centred at -0.5, so its top lies at height 0, where the
    // characters are spawned. The navigation world is rebuilt last because the mesh has to include
    // the floor that was just added.
    CharacterTest() {
        GameObject* floor = engine.New("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->Add<BoxCollider>()->size = {60, 1, 60};
        floor->Add<NavMeshSource>()->size = {60, 1, 60};
        Level(1, 1);
        level->currentLevel.playerPos->transform().SetPosition({0, 0, -12});
        engine.Service<NavigationWorld>().Rebuild();
    }
    // Loads a character's template from the content and puts it into the scene. A template that
    // fails to load is reported as a test failure with the loader's message and gives null, as
    // does an object without a HostageController, so callers should check before use.
    HostageController* Spawned(const std::string& name, Vec3 at = {0, 0, 0}) {
        std::string error;
        TemplateRef tmpl = engine.content().LoadTemplate("Objectives/" + name, error);
        EXPECT_TRUE(tmpl) << error;
        if (!tmpl) return nullptr;
        GameObject* o = engine.Spawn(tmpl, at, Quat(1, 0, 0, 0));
        return o ? o->Find<HostageController>() : nullptr;
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) engine.Step(1.0 / 60);
    }
    // The animator reference is filled at the first frame, so before that this gives a readable
    // word instead of following a null reference.
    static std::string State(HostageController& h) { return h.Anim ? h.Anim->currentStateName() : "no animator"; }
};

}  // namespace

TEST_F(CharacterTest, ARescuedHostageGetsUpRunsForTheSpawnAndStandsThere) {
    HostageController* h = Spawned("Hostage");
    ASSERT_NE(h, nullptr);
    Run(0.5);
    ASSERT_TRUE(h->Anim) << "the animator on its own object is found at the first frame";
    EXPECT_EQ(State(*h), "Bound");
    level->EnemyDead(false);  // nobody left: the rescue may begin
    Touch(*h, 3.0);
    ASSERT_TRUE(h->HostageRescue);
    Run(0.3);
    EXPECT_EQ(State(*h), "StandUp") << "\"ThankFull\" gets it up";
    Run(1.2);
    EXPECT_EQ(State(*h), "Run");
    // From here the navigation agent moves the hostage, with its collider switched off for the
    // run.
    EXPECT_TRUE(h->gameObject().Find<NavMeshAgent>()->enabled());
    EXPECT_FALSE(h->gameObject().Find<Collider>()->enabled()) << "no longer in anybody's way";
    h->GetDamage(500);
    EXPECT_FALSE(h->isDead) << "counted once: a rescued hostage takes no more hits";
    // The one kill is the EnemyDead call above, so neither the rescue nor the hit of 500 has added
    // another.
    EXPECT_EQ(level->totalEnemeisKilled, 1);
    Run(6);
    // The spawn point is 12 m from where the run began, so at least 9.5 m must have been covered.
    // The wide margin allows for stopping short of the exact point, and the Idle parameter shows
    // that the run is over.
    EXPECT_LT(glm::distance(h->transform().position(), Vec3(0, 0, -12)), 2.5f);
    EXPECT_TRUE(h->Anim->GetBool("Idle"));
    EXPECT_EQ(State(*h), "Stand");
}

TEST_F(CharacterTest, EachCharacterPlaysWhatItsParametersSay) {
    struct Case {
        const char* name;
        const char* waiting;  // once play has started
        const char* done;     // rescued or captured; empty for a target
    };
    // All three passes share one level with a single task, so only the animation states are
    // checked here and not the task count.
    for (const Case& c : {Case{"Hostage", "Bound", "StandUp"}, Case{"General", "Command", "Surrender"},
                          Case{"Target", "Idle", ""}}) {
        SCOPED_TRACE(c.name);
        HostageController* h = Spawned(c.name, {4, 0, 0});
        ASSERT_NE(h, nullptr);
        Run(1);
        ASSERT_TRUE(h->Anim);
        EXPECT_EQ(State(*h), c.waiting);
        EXPECT_EQ(h->Anim->GetBool("Idle"), h->isToKill) << "a target is set idle at its first frame";
        // An empty `done` marks the target, which cannot be rescued, so the contact part is
        // skipped for it.
        if (*c.done) {
            h->CanSaveFist = true;
            // Uses the character's own StayTime, so the test still holds if a template asks for a
            // longer or shorter contact.
            Touch(*h, h->StayTime);
            Run(0.3);
            EXPECT_EQ(State(*h), c.done);
        }
        // A second copy is needed for the death, because a rescued character takes no more hits.
        HostageController* other = Spawned(c.name, {-4, 0, 0});
        Run(0.5);
        other->GetDamage(1000);
        Run(0.3);
        EXPECT_EQ(State(*other), "Death") << "\"Die\" fells it";
        // Both go before the next pass, which spawns its characters at the same two places.
        engine.Destroy(&h->gameObject());
        engine.Destroy(&other->gameObject());
        engine.Step(1.0 / 60);
    }
    // Every clip's bones are the character's own and every parameter set is its controller's.
    for (const LogEntry& e : LogSink::Instance().Entries())
        EXPECT_EQ(e.message.find("Animator on"), std::string::npos) << e.message;
}

// ------------------------------------------------------------------ markers

namespace {

struct MarkerTest : MissionTest {
    ControllerInScene scene;
    OffScreenIndicators* indicators = nullptr;
    Camera* camera = nullptr;

    // The indicators get their camera and kinds while the object is inactive, because
    // OffScreenController looks through the kinds as it starts: its message about a missing
    // picture is already logged before the first engine step.
    MarkerTest() {
        GameObject* eye = engine.New("Camera");
        camera = eye->Add<Camera>();
        eye->tag = "MainCamera";
        GameObject* o = engine.New("OffScreenController");
        o->SetActive(false);
        indicators = o->Add<OffScreenIndicators>();
        indicators->camera = camera;
        // The position in this list is the kind number that markers refer to: 0 for Hostage, 1 for
        // Bomb and 2 for Target. Only the last is red, so an icon's colour shows whether it was
        // given that kind.
        for (const char* name : {"Hostage", "Bomb", "Target"}) {
            IndicatorKind k;
            k.name = name;
            k.onScreenColor = name == std::string("Target") ? Color::Red() : Color::Green();
            indicators->kinds.push_back(k);
        }
        o->Add<OffScreenController>();
        o->SetActive(true);
    }
    // Makes an object with a minimap icon and an arrow of the given kind, inactive until both are
    // set up. The arrow is not tracked yet on return; it takes an engine step for the icon to show
    // first.
    GameObject* Marked(const std::string& name, Vec3 at, int kind) {
        GameObject* o = engine.New(name);
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->Add<MinimapItem>();
        o->Add<OffScreenObject>()->offScreenIndex = kind;
        o->SetActive(true);
        return o;
    }
};

}  // namespace

TEST_F(MarkerTest, AnIconThatShowsGetsItsArrowAndTheArrowGoesOnceWithIt) {
    EXPECT_TRUE(LogSink::Instance().Contains(
        "OffScreenController: marker kind 0 (\"Hostage\") has no arrow picture; its arrows are drawn plain"));
    // The camera is left at its default position and direction, from which +Z is in view and -Z is
    // behind.
    GameObject* ahead = Marked("Ahead", {0, 1, 20}, 0);
    GameObject* behind = Marked("Behind", {0, 1, -20}, 0);
    EXPECT_FALSE(indicators->Has(ahead)) << "not before the icon's first frame";
    engine.Step(0.02);
    ASSERT_TRUE(indicators->Has(ahead));
    ASSERT_TRUE(indicators->Has(behind));
    EXPECT_EQ(behind->Find<MinimapItem>()->iconColor, Color::Green()) << "the icon takes its kind's colour";
    // Marks are worked out by Refresh, so it has to run before onScreen is read.
    indicators->Refresh();
    ASSERT_NE(indicators->MarkOf(behind), nullptr);
    EXPECT_FALSE(indicators->MarkOf(behind)->onScreen) << "out of view: an arrow at the edge";
    EXPECT_TRUE(indicators->MarkOf(ahead)->onScreen);

    // Removed at death (by the kits), and only once however often it is asked.
    behind->Find<OffScreenObject>()->RemoveObjectFromScreenAfterDead();
    EXPECT_FALSE(indicators->Has(behind));
    EXPECT_TRUE(behind->Find<OffScreenObject>()->isRemoved);
    indicators->Add(behind, 0);  // even if something else tracks it again...
    behind->Find<OffScreenObject>()->RemoveObjectFromScreenAfterDead();
    EXPECT_TRUE(indicators->Has(behind)) << "...a second unmarking does nothing";

    // The icon removed at once takes the arrow with it; so does destruction.
    ahead->Find<MinimapItem>()->DestroyItem();
    EXPECT_FALSE(indicators->Has(ahead));
    GameObject* third = Marked("Third", {5, 1, 5}, 1);
    engine.Step(0.02);
    ASSERT_TRUE(indicators->Has(third));
    engine.Destroy(third);
    engine.Step(0.02);
    // The one left is `behind`, which was added again by hand above; the arrows of `ahead` and
    // `third` are gone.
    EXPECT_EQ(indicators->TrackedCount(), 1);
}

TEST_F(MarkerTest, ASpecialKitEnemyIsAlwaysOfTheSpecialKind) {
    GameObject* o = engine.New("Special");
    o->SetActive(false);
    o->transform().SetPosition({0, 1, 10});
    o->Add<KitEnemyHealth>()->isSpecialEnemy = true;
    o->Add<MinimapItem>();
    // Kind 0 is set on purpose, so the test can see the special enemy flag override it at
    // start-up. Without the override the icon would be green.
    o->Add<OffScreenObject>()->offScreenIndex = 0;
    o->SetActive(true);
    engine.Step(0.02);
    EXPECT_EQ(o->Find<OffScreenObject>()->offScreenIndex, OffScreenController::kSpecialEnemyKind);
    EXPECT_EQ(o->Find<MinimapItem>()->iconColor, Color::Red());
    // The death is reported through the kit's hook, and the arrow must be gone at once, without
    // another engine step.
    KitHooksInstalled().EnemyDied(*o, true);
    EXPECT_FALSE(indicators->Has(o)) << "the arrow goes at its death";
}
