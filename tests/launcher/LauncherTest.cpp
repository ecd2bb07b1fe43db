/*
 * Runs the launcher, its projectiles and its damage components inside a real engine and checks the
 * outcome of firing them. Each test gets a fresh content folder and an engine that loads from it,
 * builds its objects in code, advances time in fixed steps of 0.02 s and then looks at counters,
 * tags and positions. Projectiles and effects are found again by the tag their template carries,
 * so the tags in the written JSON and the searches in the tests must agree. Two small components
 * record damage and deaths that would otherwise leave no trace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "launcher/WS_Damage.h"
#include "launcher/WS_Explosion.h"
#include "launcher/WS_WeaponLauncher.h"
#include "mission/MissionSoldiers.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TemplateInfo.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/physics/Physics.h"
#include "platform/core/Reflection.h"

using namespace sortie;

namespace {

// A throw-away content folder with the few templates these tests fire.
class LauncherContent {
public:
    // The process id keeps test programs that run at the same time out of each other's folder.
    // Whatever an earlier run left under the same name is removed before the templates are
    // written.
    LauncherContent() : root_(std::filesystem::temp_directory_path() / ("sortie_launcher_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root_);
        Write("scenes/Empty.json", R"({"objects": []})");
        // Zero speed holds a shell at the muzzle it left, so a test can tell from its position
        // which muzzle fired it. The lifetime of 9 s outlasts the firing tests, so earlier shells
        // are still there to be counted.
        Write("resources/T/Shell.json",
              R"({"objects": [{"name": "Shell", "tag": "Missile", "components": [{"type": "WS_MoverBullet", "Lifetime": 9, "Speed": 0, "SpeedMax": 0}]}]})");
        Write("resources/T/Dud.json", R"({"objects": [{"name": "Dud", "components": []}]})");
        // The root here is itself an instance of another template and states no tag of its own,
        // which the root tag test relies on.
        Write("resources/T/Wrapped.json", R"({"objects": [{"template": "T/Shell"}]})");
        Write("resources/T/Spark.json", R"({"objects": [{"name": "Spark", "tag": "Spark", "components": []}]})");
    }
    ~LauncherContent() { std::filesystem::remove_all(root_); }
    std::string root() const { return root_.string(); }

private:
    // Creates the folders on the way to the file. The stream is a temporary that closes at the end
    // of its statement, so the text is on disk before an engine reads it.
    void Write(const std::string& path, const std::string& text) {
        const auto p = root_ / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path root_;
};

// Stands in for a soldier's or a nest's body part: counts what reaches it.
class CountingPart : public Component, public MissionBodyPart {
    SORTIE_TYPE(CountingPart)
public:
    int hits = 0;
    float total = 0;
    bool lastWasExplosion = false;
    void ApplyDamage(float damage, Vec3, Vec3, GameObject*, bool, bool isExplosion) override {
        ++hits;
        total += damage;
        lastWasExplosion = isExplosion;
    }
    float DamageMultiplier() const override { return 1; }
};

// Counts the "OnDead" message.
class DeathListener : public Component {
    SORTIE_TYPE(DeathListener)
public:
    int deaths = 0;
    void OnDead() { ++deaths; }
};

}  // namespace

SORTIE_REGISTER(CountingPart) {}
SORTIE_REGISTER(DeathListener) { t.method("OnDead", &DeathListener::OnDead); }

class LauncherTest : public ::testing::Test {
protected:
    // Must stay declared before the engine: members are built in this order, and the engine's
    // configuration asks for the folder's path. Destruction runs the other way round, so the
    // folder outlives the engine that reads from it.
    LauncherContent content;
    Engine engine{EngineConfig{.contentRoot = content.root()}};

    // The log is one shared instance, so messages from an earlier test would spoil a test that
    // counts them.
    void SetUp() override { LogSink::Instance().Clear(); }

    // A failed load is recorded with the loader's own message and the empty reference is returned.
    // ASSERT_TRUE is no option here, because it can be used only in functions that return void.
    TemplateRef Load(const std::string& path) {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate(path, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    WS_WeaponLauncher* MakeLauncher(const std::string& missile = "T/Shell") {
        GameObject* o = engine.New("Launcher");
        auto* l = o->Add<WS_WeaponLauncher>();
        l->Missile = Load(missile);
        return l;
    }
    // Shells already marked for destruction can still turn up in the tag search, so they are left
    // out of the count.
    int Shells() const {
        int n = 0;
        for (GameObject* o : engine.FindAllWithTag("Missile"))
            if (!o->IsDestroyRequested()) ++n;
        return n;
    }
    GameObject* Box(const std::string& name, Vec3 at, const std::string& tag = "Untagged") {
        GameObject* o = engine.New(name);
        o->tag = tag;
        o->transform().SetPosition(at);
        o->Add<BoxCollider>();
        return o;
    }
    // Steps in units of 0.02 s, so 0.1 s makes 5 steps. The small tolerance keeps rounding in the
    // running sum from adding one step too many.
    void StepFor(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) engine.Step(0.02);
    }
};

TEST_F(LauncherTest, TheRateLimitAcceptsAShotOnlyAfterMoreThanTwiceTheFireRate) {
    // (gap after a shot, accepted) with the default rate of 0.1 s.
    const std::pair<float, bool> cases[] = {{0.16f, false}, {0.24f, true}};
    for (auto [gap, accepted] : cases) {
        SCOPED_TRACE(gap);
        WS_WeaponLauncher* l = MakeLauncher();
        StepFor(0.5f);
        l->Shoot();
        ASSERT_EQ(l->shotsFired(), 1);
        StepFor(gap);
        l->Shoot();
        EXPECT_EQ(l->shotsFired(), accepted ? 2 : 1);
        Destroy(&l->gameObject());
    }
}

TEST_F(LauncherTest, AnEmptyLauncherReloadsOnlyWhileActive) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "not active");
        WS_WeaponLauncher* l = MakeLauncher();
        l->Ammo = 1;
        l->AmmoMax = 3;
        l->OnActive = active;
        StepFor(0.5f);
        l->Shoot();
        // Longer than the 0.2 s rate limit, so the second shot is refused for want of rounds and
        // not for coming too soon.
        StepFor(0.3f);
        l->Shoot();
        EXPECT_EQ(l->shotsFired(), 1) << "no rounds left";
        EXPECT_EQ(l->Reloading, active);
        // An active launcher is refilled to AmmoMax by now: 1 round, 0 after the shot, then 3. An
        // inactive one stays at 0, so the next shot is refused as well.
        StepFor(1.1f);
        EXPECT_EQ(l->Ammo, active ? 3 : 0);
        l->Shoot();
        EXPECT_EQ(l->shotsFired(), active ? 2 : 1);
        Destroy(&l->gameObject());
    }
}

TEST_F(LauncherTest, ManyProjectilesPerShotAndMuzzlePointsInTurn) {
    WS_WeaponLauncher* l = MakeLauncher();
    l->NumBullet = 3;
    l->Spread = 0;
    l->Ammo = 5;
    GameObject* left = engine.New("Left", &l->gameObject());
    left->transform().SetLocalPosition(Vec3(-1, 0, 0));
    GameObject* right = engine.New("Right", &l->gameObject());
    right->transform().SetLocalPosition(Vec3(1, 0, 0));
    l->MissileOuter = {left, right};
    StepFor(0.5f);
    l->Shoot();
    engine.Step(0.02);
    EXPECT_EQ(Shells(), 3);
    EXPECT_EQ(l->Ammo, 4) << "one shot, one round";
    for (GameObject* shell : engine.FindAllWithTag("Missile")) {
        EXPECT_NEAR(shell->transform().position().x, -1, 1e-4f) << "the first shot leaves the first muzzle";
        EXPECT_NEAR(glm::dot(shell->transform().forward(), Vec3(0, 0, 1)), 1, 1e-4f) << "all on the same line";
    }
    StepFor(0.3f);
    l->Shoot();
    engine.Step(0.02);
    // The three shells of the first shot are still standing at x = -1, so only those on the right
    // are counted.
    int fromRight = 0;
    for (GameObject* shell : engine.FindAllWithTag("Missile"))
        if (shell->transform().position().x > 0.5f) ++fromRight;
    EXPECT_EQ(fromRight, 3) << "the second shot leaves the second";
}

TEST_F(LauncherTest, ALauncherWithoutAMissileSaysSoOnceAndFiresNothing) {
    GameObject* o = engine.New("Empty");
    auto* l = o->Add<WS_WeaponLauncher>();
    StepFor(0.5f);
    l->Shoot();
    StepFor(0.3f);
    l->Shoot();
    EXPECT_EQ(Shells(), 0);
    EXPECT_EQ(LogSink::Instance().Count("WS_WeaponLauncher \"Empty\" has no Missile template; its shots fire nothing"), 1);
}

TEST_F(LauncherTest, LocksOnAfterTheLockTimeAndLetsGoWhenTheTargetLeavesTheCone) {
    WS_WeaponLauncher* l = MakeLauncher();
    l->OnActive = true;
    l->Seeker = true;
    l->TimeToLock = 0.5f;
    GameObject* enemy = Box("Heli", Vec3(0, 0, 30), "Enemy");
    StepFor(0.3f);
    EXPECT_FALSE(l->target) << "not yet";
    StepFor(0.4f);
    EXPECT_EQ(l->target.get(), enemy);
    // At 90 degrees to the launcher's forward direction, which is +z. A single step is enough to
    // lose the lock.
    enemy->transform().SetPosition(Vec3(30, 0, 0));  // off to the side
    engine.Step(0.02);
    EXPECT_FALSE(l->target);
    enemy->transform().SetPosition(Vec3(0, 0, 30));
    // 0.3 s is short of the 0.5 s lock time, so a lock at this point would mean that time from
    // before the loss had been carried over.
    StepFor(0.3f);
    EXPECT_FALSE(l->target) << "a new lock waits the lock time again";
    StepFor(0.4f);
    EXPECT_EQ(l->target.get(), enemy);
}

TEST_F(LauncherTest, AMissileDropsATargetThatGetsBehindItAndSeeksAnother) {
    GameObject* missile = engine.New("Missile");
    auto* mover = missile->Add<WS_MoverMissile>();
    // With no speed and no noise the missile stays at the origin facing +z, so the sign of a
    // target's z alone puts it ahead or behind.
    mover->Speed = mover->SpeedMax = 0;
    mover->Noise = Vec3(0);
    mover->Seeker = true;
    mover->DurationLock = 3;
    GameObject* first = Box("First", Vec3(0, 0, 20), "Enemy");
    mover->Target = first;
    engine.Step(0.02);
    EXPECT_EQ(mover->Target.get(), first);
    first->transform().SetPosition(Vec3(0, 0, -20));
    engine.Step(0.02);
    EXPECT_FALSE(mover->Target) << "behind it: lost";
    // The first enemy still stands behind at z = -20, so seeking has to pass it over and pick this
    // one.
    GameObject* second = Box("Second", Vec3(2, 0, 25), "Enemy");
    StepFor(0.1f);
    EXPECT_EQ(mover->Target.get(), second) << "found by seeking once the straight flight is over";
    EXPECT_TRUE(mover->locked);
}

TEST_F(LauncherTest, RadiusDamageIsTheSameEverywhereInsideOncePerColliderAndEnemiesOnlyFromThePlayer) {
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "the player's rocket" : "an enemy's rocket");
        Engine& e = engine;
        // Nothing from the first pass is destroyed, so the second blast needs a distance far
        // beyond the radius of 10 to leave those objects alone.
        const Vec3 base(0, 0, player ? 0.0f : 500.0f);  // the two blasts far apart
        auto part = [&](Vec3 at) {
            at += base;
            GameObject* o = e.New("Part");
            o->transform().SetPosition(at);
            o->Add<BoxCollider>()->size = Vec3(0.2f);
            return o->Add<CountingPart>();
        };
        CountingPart* near = part(Vec3(1, 0, 0));
        // The box spans x from 9.4 to 9.6, wholly inside the radius of 10, while the one at 12
        // begins at 11.9 and is wholly outside.
        CountingPart* far = part(Vec3(9.5f, 0, 0));
        CountingPart* outside = part(Vec3(12, 0, 0));
        // A soldier with three parts in range.
        GameObject* soldier = e.New("Soldier");
        // This part sits on the parent, which has no collider of its own. It is left out of the
        // sum below, so that only what reached the three limbs is compared.
        auto* shared = soldier->Add<CountingPart>();
        for (int i = 0; i < 3; ++i) {
            GameObject* limb = e.New("Limb", soldier);
            limb->transform().SetPosition(base + Vec3(0, 0, 2 + i * 0.5f));
            limb->Add<BoxCollider>()->size = Vec3(0.2f);
            limb->Add<CountingPart>();
        }
        GameObject* hero = e.New("Hero");
        hero->tag = "Player";
        hero->transform().SetPosition(base + Vec3(-3, 0, 0));
        hero->Add<BoxCollider>();
        auto* kitPlayer = hero->Add<KitPlayer>();
        kitPlayer->hitPoints = 100;

        GameObject* rocket = e.New("Rocket");
        rocket->transform().SetPosition(base);
        auto* damage = rocket->Add<WS_Damage>();
        damage->Explosive = true;
        damage->ExplosionRadius = 10;
        damage->Damage = 25;
        damage->isPlayerBullet = player;
        e.Step(0.02);
        damage->Active();
        damage->Active();  // going off twice is going off once

        const int expected = player ? 1 : 0;
        EXPECT_EQ(near->hits, expected);
        EXPECT_EQ(far->hits, expected);
        EXPECT_FLOAT_EQ(far->total, near->total) << "distance does not lessen it";
        EXPECT_EQ(outside->hits, 0);
        int limbHits = 0;
        std::vector<CountingPart*> parts;
        soldier->FindAllInChildren<CountingPart>(parts);
        for (CountingPart* p : parts) limbHits += p == shared ? 0 : p->hits;
        EXPECT_EQ(limbHits, 3 * expected) << "once per collider";
        if (player) {
            EXPECT_TRUE(near->lastWasExplosion);
        }
        // 100 - 25 = 75 also shows that the second call to Active did nothing, since it would have
        // left 50.
        EXPECT_FLOAT_EQ(kitPlayer->hitPoints, 75) << "the player is hurt by either";
    }
}

TEST_F(LauncherTest, ChainsReachOnlyNearerObjectsAheadAndAtMostNumberChainPlusOneInARun) {
    // Walked in creation order: 50 ahead (chain), 30 behind (bound only),
    // 20 ahead (chain), 40 ahead (not nearer than 20).
    Box("A", Vec3(0, 0, 50), "Enemy");
    Box("B", Vec3(0, 0, -30), "Enemy");
    Box("C", Vec3(0, 0, 20), "Enemy");
    Box("D", Vec3(0, 0, 40), "Enemy");
    auto chain = [&](int numberChain) {
        GameObject* o = engine.New("Chain");
        auto* c = o->Add<WS_ChainDamage>();
        c->ChainObject = Load("T/Spark");
        c->NumberChain = numberChain;
        engine.Step(0.02);
        Destroy(o);
    };
    auto sparks = [&] { return static_cast<int>(engine.FindAllWithTag("Spark").size()); };
    // The limit of 11 is out of reach here, so distance alone decides: A sets the bound to 50 and
    // chains, B lowers it to 30 without a chain, C at 20 chains, and D at 40 is too far.
    chain(10);
    EXPECT_EQ(sparks(), 2);
    EXPECT_EQ(WS_ChainDamage::ChainsMade(), 2);
    // The count carries over between chain objects: 2 made so far and a limit of 3 leave room for
    // A alone, and C is refused. The sparks stay in the scene, so the totals add up.
    chain(2);
    EXPECT_EQ(sparks(), 3) << "the run has made 3 = NumberChain + 1; no more";
    chain(2);
    EXPECT_EQ(sparks(), 3);
}

TEST_F(LauncherTest, HitPointsRunOutAndASecondHitInTheSameFrameDiesAgain) {
    GameObject* crate = engine.New("Crate");
    auto* hp = crate->Add<WS_DamageManager>();
    auto* listener = crate->Add<DeathListener>();
    hp->HP = 10;
    hp->Effect = Load("T/Spark");
    // Brings HP to exactly 0, which is a death but does not yet shut out further hits. The next 5
    // points therefore kill again and leave -5, and from there damage is ignored.
    hp->ApplyDamage(10);
    EXPECT_EQ(listener->deaths, 1);
    hp->ApplyDamage(5);  // HP is -5 now, so the next one is ignored
    hp->ApplyDamage(5);
    EXPECT_EQ(listener->deaths, 2);
    EXPECT_EQ(engine.FindAllWithTag("Spark").size(), 2u);
}

TEST_F(LauncherTest, ARayShotThatHitsNothingEndsAtFullRange) {
    GameObject* shot = engine.New("Shot");
    shot->transform().SetPosition(Vec3(1, 2, 3));
    auto* ray = shot->Add<WS_RayShoot>();
    ray->Range = 500;
    ray->Explosion = Load("T/Spark");
    engine.Step(0.02);
    // The shot is not turned, so it runs along +z: 3 + 500 = 503. The explosion must appear at
    // that same end point.
    EXPECT_NEAR(ray->AimPoint.z, 503, 1e-3f);
    auto sparks = engine.FindAllWithTag("Spark");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_NEAR(sparks[0]->transform().position().z, 503, 1e-3f);
}

TEST_F(LauncherTest, ATemplatesRootTagIsReadWithoutMakingIt) {
    // Loading a template and reading its tag must add no object to the scene, so the count is
    // compared again at the end.
    const size_t before = engine.ObjectCount();
    EXPECT_EQ(TemplateRootTag(Load("T/Shell")), "Missile");
    EXPECT_EQ(TemplateRootTag(Load("T/Wrapped")), "Missile") << "an instance takes its template's tag";
    EXPECT_EQ(TemplateRootTag(Load("T/Dud")), "Untagged");
    EXPECT_EQ(TemplateRootTag(TemplateRef()), "");
    EXPECT_EQ(engine.ObjectCount(), before);
}
