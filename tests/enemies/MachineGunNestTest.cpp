// The machine-gun nest from its template: what it sees, how it fires, where
// hits land and how it dies.
#include <gtest/gtest.h>

#include "SoldierTestScene.h"
#include "enemies/MachineGunEnemyController.h"
#include "mission/MissionSoldiers.h"
#include "mission/OffScreenController.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/kits/tactical/TacticalBullet.h"
#include "platform/render/HitEffects.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

using namespace sortie;
using namespace sortie::soldier_test;

namespace {

// The base scene is constructed first, so its engine is ready when this constructor runs. The pool
// gets its bullet template before the nest is spawned, and every test starts with a nest at the
// origin that has not been stepped yet.
struct NestScene : SoldierScene {
    GameObject* nest = nullptr;
    MachineGunEnemyController* gun = nullptr;
    MachineGunEnemyHealth* health = nullptr;

    NestScene() {
        GameObject* poolObject = engine.New("ObjectPool");
        auto* pool = poolObject->Add<ObjectPool>();
        std::string error;
        pool->Register("Bullet_MachineGun", engine.content().LoadTemplate("Bullet_MachineGun", error));
        nest = SpawnTemplate("Enemies/MachineGunNest", Vec3(0), 0);
        gun = nest->Find<MachineGunEnemyController>();
        // The gun is looked up on the nest's root object, the health among its children.
        health = nest->FindInChildren<MachineGunEnemyHealth>();
    }
    MachineGunEnemyLocationDamage* PartNamed(const std::string& name) {
        return nest->FindInChildrenWhere<MachineGunEnemyLocationDamage>(
            [&](const MachineGunEnemyLocationDamage& p) { return p.gameObject().name == name; });
    }
    int BulletsFlying() {
        int n = 0;
        for (TacticalBullet* b : engine.FindAllInScene<TacticalBullet>()) n += b->gameObject().activeInHierarchy() ? 1 : 0;
        return n;
    }
    void Run(double seconds) {
        // Adding 0.02 repeatedly gathers rounding error. The small margin keeps a sum that lands
        // just under the limit from adding a step: 0.1 s is five steps, not six.
        for (double t = 0; t < seconds - 1e-6; t += 0.02) engine.Step(0.02);
    }
};

}  // namespace

TEST(MachineGunNest, SeesThePlayerOnlyInRangeAndInClearView) {
    struct Case {
        const char* what;
        Vec3 player;
        bool wall;
        MachineGunEnemyController::EnemyState expected;
    };
    using S = MachineGunEnemyController::EnemyState;
    // Each row changes one thing from the first: the distance, 40 against a 30 m sphere, or the
    // wall, which stands halfway at z 10 and reaches from the ground to 3 m.
    const Case cases[] = {
        {"in clear view at 20 m", {0, 0, 20}, false, S::detected},
        {"beyond the 30 m sphere", {0, 0, 40}, false, S::idle},
        {"behind a wall", {0, 0, 20}, true, S::idle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestScene s;
        s.StandInPlayer(c.player);
        if (c.wall) {
            GameObject* wall = s.engine.New("Wall");
            wall->transform().SetPosition({0, 1.5f, 10});
            wall->Add<BoxCollider>()->size = Vec3(10, 3, 0.4f);
        }
        // Longer than the 1.2 s within which the first check comes, so an idle result means the
        // player was looked for and not seen.
        s.Run(1.5);
        EXPECT_EQ(s.gun->enemyState, c.expected);
    }
}

TEST(MachineGunNest, FiresSalvosOfThreeAtItsRateWithItsDamageAndWalksItsTwelveSoundOutputs) {
    NestScene s;
    // The rate and damage are set before the first step, so no bullet leaves with the template's
    // values.
    s.gun->fireRate = 0.2f;
    s.gun->attachDamage = 0.5f;
    s.StandInPlayer({0, 0, 25});
    s.Run(1.3);  // the first check comes within 1.2 s
    ASSERT_EQ(s.gun->enemyState, MachineGunEnemyController::EnemyState::detected);
    // Counting from here leaves out the salvos fired while the player was being detected.
    const int before = s.gun->bulletsFired();
    s.Run(1.0);
    const int fired = s.gun->bulletsFired() - before;
    EXPECT_EQ(fired % 3, 0) << "whole salvos";
    // At 0.2 s between salvos, one second holds four or five of them depending on where the window
    // falls: 4 x 3 = 12 or 5 x 3 = 15 bullets.
    EXPECT_GE(fired, 12);
    EXPECT_LE(fired, 15);
    for (TacticalBullet* b : s.engine.FindAllInScene<TacticalBullet>()) EXPECT_FLOAT_EQ(b->damage, 0.5f);
    // The index moves on by one per bullet and wraps after twelve, so it follows the total since
    // the start, not the count in the window. After 15 bullets it stands at 3.
    EXPECT_EQ(s.gun->audioSourceIndex, s.gun->bulletsFired() % 12);
}

TEST(MachineGunNest, APlayersHitCountsThePartsMultiplierAndABlastDoesNot) {
    NestScene s;
    s.Run(0.1);
    MachineGunEnemyLocationDamage* head = s.PartNamed("Head");
    ASSERT_NE(head, nullptr);
    // The last two arguments tell a player's hit (true, false) from a blast (false, true). From
    // 100 points, 30 on the head counts double: 100 - 60 = 40.
    head->ApplyDamage(30, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, true, false);
    EXPECT_FLOAT_EQ(s.health->hitPoints, 40);
    // The same part and the same 30, but as a blast it counts once: 40 - 30 = 10. Doubled, it
    // would have killed the gunner.
    head->ApplyDamage(30, Vec3(0), Vec3(0, 1, -10), nullptr, false, true);
    EXPECT_FLOAT_EQ(s.health->hitPoints, 10);
}

TEST(MachineGunNest, DiesOnceAtZeroDropsItsBombOnceAndFallsSilent) {
    NestScene s;
    std::string error;
    s.health->isToDropBomb = true;
    s.health->bombObject = s.engine.content().LoadTemplate("Launcher/ChainSpark", error);
    int deaths = 0;
    s.health->onDie.AddListener([&] { ++deaths; });
    s.StandInPlayer({0, 0, 20});
    s.Run(0.1);
    MachineGunEnemyLocationDamage* body = s.PartNamed("Body");
    body->ApplyDamage(60, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, false, false);
    // The first hit leaves 40, this one takes the nest to zero, and the third strikes a nest
    // already dead. The third is there to show that death, callback and bomb are not repeated.
    body->ApplyDamage(60, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, false, false);
    body->ApplyDamage(60, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, false, false);
    EXPECT_FLOAT_EQ(s.health->hitPoints, 0) << "not -20";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(s.engine.FindAllInScene<ParticleEffect>().size(), 1u) << "one bomb";
    EXPECT_FALSE(s.gun->enabled());
    EXPECT_FALSE(s.gun->IsAlive());
    // Taken after death, so the two seconds that follow, with the player still in view at 20 m,
    // must not add a single bullet.
    const int fired = s.gun->bulletsFired();
    s.Run(2);
    EXPECT_EQ(s.gun->bulletsFired(), fired) << "a dead nest never fires again";
}

// A hit shows blood on the living gunner, as on a soldier, and dust on his
// fallen body, which the player's automatic fire no longer takes for a target.
TEST(MachineGunNest, TheLivingGunnerBleedsAndHisFallenBodyIsStruckInDust) {
    NestScene s;
    s.Run(0.1);
    MachineGunEnemyLocationDamage* body = s.PartNamed("Body");
    MachineGunEnemyLocationDamage* head = s.PartNamed("Head");
    ASSERT_TRUE(body && head);
    for (MachineGunEnemyLocationDamage* part : {body, head})
        EXPECT_EQ(HitEffects::SurfaceOf(part->gameObject()), ImpactSurface::Flesh) << part->gameObject().name;
    for (int i = 0; i < 2; ++i) body->ApplyDamage(60, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, true, false);
    ASSERT_TRUE(s.health->dead());
    // Only the body was shot, yet the head must change as well: death changes the surface and
    // drops the tag on both parts.
    for (MachineGunEnemyLocationDamage* part : {body, head}) {
        EXPECT_NE(HitEffects::SurfaceOf(part->gameObject()), ImpactSurface::Flesh) << part->gameObject().name;
        EXPECT_FALSE(part->gameObject().HasTag("Flesh")) << part->gameObject().name;
    }
}

TEST(MachineGunNest, APartWithoutItsHealthSaysSoAndTheMissionsEndStopsEveryNest) {
    NestScene s;
    GameObject* stray = s.engine.New("Stray");
    auto* part = stray->Add<MachineGunEnemyLocationDamage>();
    // The part was added without machineGunEnemyHealth being set. The hit must end in a log line
    // that names the object, not in a crash.
    part->ApplyDamage(10, Vec3(0), Vec3(0), nullptr, true, false);
    EXPECT_TRUE(LogSink::Instance().Contains(
        "MachineGunEnemyLocationDamage \"Stray\": a body part was hit without a reference to its main health component; "
        "set machineGunEnemyHealth on the part"));

    s.StandInPlayer({0, 0, 15});
    s.Run(1.5);
    // Makes sure the gun really was firing; otherwise a disabled gun and a dark flash afterwards
    // would prove nothing.
    ASSERT_GT(s.gun->bulletsFired(), 0);
    // Takes no nest as an argument, so it has to find the nests by itself.
    mission_soldiers::StopAllMachineGuns();
    s.Run(0.1);
    EXPECT_FALSE(s.gun->enabled());
    Renderer* flash = s.nest->FindInChildrenWhere<Renderer>([](const Renderer& r) { return r.gameObject().name == "Muzzle"; }, true);
    ASSERT_NE(flash, nullptr);
    EXPECT_FALSE(flash->enabled()) << "its flash goes out";
}

TEST(MachineGunNest, AMarkedNestLosesItsArrowAsItDies) {
    NestScene s;
    // The controller is created before the marker is added, so it already exists when the nest's
    // arrow has to be taken away.
    s.engine.New("Markers")->Add<OffScreenController>();
    auto* marker = s.health->gameObject().Add<OffScreenObject>();  // beside its minimap icon
    s.StandInPlayer({0, 0, 20});
    s.Run(0.1);
    MachineGunEnemyLocationDamage* body = s.PartNamed("Body");
    // Two hits of 60 use up the 100 points; the third strikes the wreck.
    for (int i = 0; i < 3; ++i) body->ApplyDamage(60, Vec3(0, 0, 1), Vec3(0, 1, -10), nullptr, false, false);
    EXPECT_TRUE(marker->isRemoved) << "the wreck stays, the arrow goes";
}
