// A soldier's damage path: hits per body part, the health bar, alerting
// others, death exactly once, the ragdoll left behind, and the kits'
// weapons and blasts reaching body parts.
#include <gtest/gtest.h>

#include "SoldierTestScene.h"
#include "enemies/Enemy_Animation.h"
#include "enemies/Enemy_DamageHandler.h"
#include "mission/MissionSoldiers.h"
#include "mission/_LevelManager.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

using namespace sortie;
using namespace sortie::soldier_test;

namespace {

// Counts the deaths reported to the level.
struct CountingLevel {
    _LevelManager* level = nullptr;
    explicit CountingLevel(Engine& engine) {
        GameObject* o = engine.New("Level");
        level = o->Add<_LevelManager>();
    }
    int deaths() const { return level->totalEnemeisKilled; }
};

// Gives null both when the soldier has no child of that name and when the child carries no damage
// handler; Shoot turns either into a test failure that names the part.
Enemy_DamageHandler* Part(GameObject& soldier, const std::string& name) {
    Transform* t = soldier.transform().Find(name);
    return t ? t->gameObject().Find<Enemy_DamageHandler>() : nullptr;
}

// Sends a player's hit along the line from the given point to the part. A failed assertion leaves
// only this function, so the calling test goes on.
void Shoot(GameObject& soldier, const std::string& part, float damage, Vec3 from = {0, 1.5f, -10}) {
    Enemy_DamageHandler* p = Part(soldier, part);
    ASSERT_TRUE(p) << part;
    p->ApplyDamage(damage, math::Normalized(p->transform().position() - from), from, nullptr, true, false);
}

// Installs hooks that route the kits' hits the way the mission does.
struct BodyPartHooks : KitHooks {
    BodyPartHooks() { InstallKitHooks(this); }
    // The installed pointer refers to this object, so it must be withdrawn before the object goes.
    // Declared after the scene in a test, the hooks are also destroyed before it.
    ~BodyPartHooks() override { InstallKitHooks(nullptr); }
    bool Hit(const KitHit& hit) override { return mission_soldiers::DeliverToBodyPart(hit); }
};

}  // namespace

TEST(SoldierDamage, FourHitsOfThirtyShowTheBarFallingAndKillOnce) {
    SoldierScene s;
    // The canvas is there before the soldier is created, since the health bar needs a place in the
    // interface.
    s.engine.New("HUD")->Add<Canvas>();
    CountingLevel level(s.engine);
    s.StandInPlayer({0, 0, -10});
    GameObject* soldier = s.Soldier({0, 0, 0});
    s.Run(0.1);
    auto* health = soldier->Find<Enemy_Health>();
    ASSERT_TRUE(health->HealthBar);
    for (float expected : {0.7f, 0.4f, 0.1f}) {
        Shoot(*soldier, "Torso", 30);
        EXPECT_NEAR(health->HealthBar->fillAmount, expected, 1e-4f);
        EXPECT_TRUE(health->displayHealth);
    }
    // These references are taken before the killing shot. They turn false once their objects are
    // destroyed, which is how the end of the test sees that bar and soldier are gone.
    Ref<GameObject> bar = health->HealthBarPanel;
    Ref<GameObject> alive(soldier);
    Shoot(*soldier, "Torso", 30);
    // The last 10 points minus 30. A soldier's health is not held at zero, as the machine-gun
    // nest's is.
    EXPECT_FLOAT_EQ(health->enemyHealth, -20);
    EXPECT_EQ(level.deaths(), 1);
    ASSERT_TRUE(health->dead) << "the ragdoll body replaces the soldier";
    // Copied out because the health component goes with the soldier in the next steps, while the
    // body has to outlast it.
    Ref<GameObject> body = health->dead;
    s.Run(0.1);
    EXPECT_FALSE(bar);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(body);
}

TEST(SoldierDamage, EachBodyPartScalesTheHit) {
    struct Case {
        const char* part;
        float damage;
        bool kills;
    };
    // The head counts three times, arms and legs less than the body.
    const Case cases[] = {{"Head", 34, true}, {"Torso", 34, false}, {"LowerLegL", 100, false}, {"UpperArmR", 125, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        SoldierScene s;
        CountingLevel level(s.engine);
        s.StandInPlayer({0, 0, -10});
        GameObject* soldier = s.Soldier({0, 0, 0});
        s.Run(0.1);
        Shoot(*soldier, c.part, c.damage);
        EXPECT_EQ(level.deaths(), c.kills ? 1 : 0);
    }
}

TEST(SoldierDamage, SimultaneousHitsAndABlastInTheDyingFrameCountOneDeath) {
    SoldierScene s;
    CountingLevel level(s.engine);
    BodyPartHooks hooks;
    s.StandInPlayer({0, 0, -10});
    GameObject* soldier = s.Soldier({0, 0, 0});
    s.Run(0.1);
    // A shotgun's pellets, then a grenade, all in one frame.
    for (const char* part : {"Head", "Torso", "Hips", "UpperLegL"}) Shoot(*soldier, part, 60);
    GameObject* grenade = s.engine.New("Grenade");
    grenade->transform().SetPosition({0, 1, 1});
    auto* blast = grenade->Add<KitExplosive>();
    blast->damage = 50;
    blast->radius = 5;
    blast->Detonate();
    // One more way to die, called directly in the same frame after the pellets and the blast, must
    // not report a second death either.
    soldier->Find<Enemy_Health>()->DestoryEnemyForTesting();
    s.Run(0.2);
    EXPECT_EQ(level.deaths(), 1);
}

TEST(SoldierDamage, ABlastReachesEveryBodyPartInRangeOnce) {
    SoldierScene s;
    BodyPartHooks hooks;
    s.StandInPlayer({0, 0, -10});
    GameObject* soldier = s.Soldier({0, 0, 0});
    // Enough points to survive the blast on all parts, so the loss can be read off afterwards.
    soldier->Find<Enemy_Health>()->enemyHealth = 10000;
    s.Run(0.1);
    std::vector<Enemy_DamageHandler*> parts;
    soldier->FindAllInChildren<Enemy_DamageHandler>(parts);
    float expected = 0;
    // The blast should cost 10 times each part's multiplier, with no loss over distance. A part
    // missed or struck twice would shift the total.
    for (Enemy_DamageHandler* p : parts) expected += p->damageMultiplier * 10;
    GameObject* grenade = s.engine.New("Grenade");
    grenade->transform().SetPosition({0, 1, 1});
    auto* blast = grenade->Add<KitExplosive>();
    blast->damage = 10;
    blast->radius = 20;
    blast->Detonate();
    EXPECT_EQ(parts.size(), 11u);
    EXPECT_NEAR(10000 - soldier->Find<Enemy_Health>()->enemyHealth, expected, 1e-3f);
}

TEST(SoldierDamage, TheFirstHitAlertsEveryoneOrThoseInRangeButOnlyActiveSoldiers) {
    struct Case {
        const char* name;
        bool all, friends;
        std::vector<bool> alerted;  // the soldiers at 15, 15.01 and 60 units, and one not yet released
    };
    const Case cases[] = {
        {"all", true, false, {true, true, true, false}},
        {"friends within 15", false, true, {true, false, false, false}},
        {"nobody", false, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierScene s;
        s.StandInPlayer({0, 0, -10});
        GameObject* hit = s.Soldier({0, 0, 0}, [&](Enemy_Controller&, Enemy_Health& h) {
            h.CanAlertAll = c.all;
            h.CanAlertFriend = c.friends;
        });
        std::vector<Enemy_Controller*> others;
        // 15 and 15.01 stand on either side of the range, so the limit itself still counts as
        // near.
        for (float x : {15.0f, 15.01f, 60.0f}) others.push_back(s.Soldier({x, 0, 0})->Find<Enemy_Controller>());
        GameObject* waiting = s.Soldier({5, 0, 0});
        // Switching off the parent makes the soldier inactive although its own flag is untouched.
        // At 5 units it is the nearest of all, so only being inactive can keep it from being
        // alerted.
        waiting->transform().parent()->gameObject().SetActive(false);  // a wave not released yet
        others.push_back(waiting->Find<Enemy_Controller>());
        s.Run(0.1);
        Shoot(*hit, "Torso", 10);
        auto* self = hit->Find<Enemy_Controller>();
        EXPECT_TRUE(self->isEnemyAert);
        // The soldier that was hit is alerted in every row, even with both flags off. Only its own
        // hesitation drops to 0.5; the others stay at 1.
        EXPECT_FLOAT_EQ(self->AlertTime, 0.5f) << "the one hit hesitates half a second";
        for (size_t i = 0; i < others.size(); ++i) {
            EXPECT_EQ(others[i]->isEnemyAert, c.alerted[i]) << i;
            EXPECT_FLOAT_EQ(others[i]->AlertTime, 1) << "the others keep their own hesitation";
        }
    }
}

TEST(SoldierDamage, HitsOnADeadSoldierAreIgnored) {
    SoldierScene s;
    CountingLevel level(s.engine);
    s.StandInPlayer({0, 0, -10});
    GameObject* soldier = s.Soldier({0, 0, 0});
    s.Run(0.1);
    auto* hub = soldier->Find<Enemy_Master>();
    auto* log = soldier->Add<HubLog>();
    log->Attach(*hub);
    Shoot(*soldier, "Head", 200);
    // No step lies between the two shots, so the dead soldier's parts are still there to receive
    // this one.
    Shoot(*soldier, "Head", 200);
    EXPECT_EQ(level.deaths(), 1);
    EXPECT_EQ(log->events.size(), 1u) << "the dying hit's reaction only: the second hit raised nothing";
}

TEST(SoldierDamage, TheRagdollFallsFromTheSoldiersPoseWithoutFlyingApart) {
    SoldierScene s;
    s.StandInPlayer({0, 0, -10});
    // Keeps the body in the scene for the several seconds in which it is watched.
    GameObject* soldier = s.Soldier({3, 0, 2}, [](Enemy_Controller&, Enemy_Health& h) { h.removeBody = false; });
    // Turned away from the axes, so a ragdoll that copied the position but not the rotation would
    // put its head in the wrong place.
    soldier->transform().SetEulerAngles({0, 40, 0});
    s.Run(0.2);
    Vec3 headBefore = soldier->transform().Find("Head")->position();
    Shoot(*soldier, "Torso", 500, {3, 1.2f, -10});
    GameObject* body = soldier->Find<Enemy_Health>()->dead.get();
    ASSERT_TRUE(body);
    // Compared before any step, so physics has not yet moved the body.
    EXPECT_LT(glm::distance(body->transform().Find("Head")->position(), headBefore), 0.01f) << "the pose was copied";
    ASSERT_TRUE(body->Find<Ragdoll>()->isSimulated());
    s.Run(3);
    std::vector<RigidBody*> parts;
    body->FindAllInChildren<RigidBody>(parts);
    ASSERT_EQ(parts.size(), 12u);  // eleven parts and the rifle
    for (RigidBody* p : parts) {
        SCOPED_TRACE(p->gameObject().name);
        const Vec3 at = p->transform().position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        // Height is left out here: this limits how far a part may slide or fly from where the
        // soldier stood, and the next two checks deal with height.
        EXPECT_LT(glm::distance(Vec3(at.x, 0, at.z), Vec3(3, 0, 2)), 3.0f);
        EXPECT_GT(at.y, -0.2f) << "fell through the floor";
        EXPECT_LT(at.y, 0.8f) << "still standing";
        EXPECT_LT(glm::length(p->velocity()), 1.0f) << "still moving after 3 s";
    }
    EXPECT_TRUE(s.RunUntil([&] { return body->Find<Ragdoll>()->isSettled(); }, 3))
        << "at rest, the body becomes scenery and costs the physics nothing";
}
