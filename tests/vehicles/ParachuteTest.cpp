// The parachutist from its template on a short descent, and the patrol.
#include <gtest/gtest.h>

#include "../enemies/SoldierTestScene.h"
#include "enemies/Enemy_Health.h"
#include "platform/kits/waypoints/SplineMover.h"
#include "platform/navigation/NavMeshAgent.h"
#include "vehicles/ParachuteEnemy.h"

using namespace sortie;
using namespace sortie::soldier_test;

namespace {

// Drops a parachutist down a three-point path and checks its state at chosen moments, then walks a
// patrol round its points in a plain soldier scene. Path events drive the descent: the middle
// point starts the shooting and the last one triggers the landing. The delays and speed set here
// fix the timeline that the Run lengths in the tests rely on, so they must change together.
struct ChuteScene : SoldierScene {
    ParachuteEnemy* chute = nullptr;
    SplineMover* mover = nullptr;

    ChuteScene() {
        StandInPlayer({0, 0, 30});
        PathManager* path = Path("Descent", {{0, 12, 0}, {0, 8, 0}, {0, 0.05f, 0}});
        GameObject* o = SpawnTemplate("Vehicles/Parachutist", {0, 12, 0});
        chute = o->Find<ParachuteEnemy>();
        mover = o->Find<SplineMover>();
        mover->pathContainer = path;
        mover->speed = 6;
        chute->delay = 0.5f;
        chute->DelaySwitchToEC = 1;
        chute->FireRate = 0.3f;
        mover->EventAt(1).AddListener([this] { chute->IsShoot(); });
        mover->EventAt(2).AddListener([this] { chute->UnPEnemyParachute(); });
    }
    void Run(double seconds) {
        // The small margin keeps rounding in the summed steps from adding an extra one: 0.4
        // seconds is 20 steps.
        for (double t = 0; t < seconds - 1e-6; t += 0.02) engine.Step(0.02);
    }
};

}  // namespace

TEST(Parachute, DescendsShootsLandsAndHandsTheSoldierOverAlert) {
    ChuteScene s;
    // The parachute is destroyed during this test, so its end is checked through a Ref, which then
    // tests false, and not through the scene's raw pointer.
    Ref<GameObject> chute(&s.chute->gameObject());
    Enemy_Controller* controller = s.chute->enemyController.get();
    ASSERT_NE(controller, nullptr);
    s.chute->IsShoot();  // early: noted, but nothing fires before the descent
    s.Run(0.4);
    EXPECT_FALSE(s.chute->isParachuteActive);
    EXPECT_EQ(s.chute->shotsFired(), 0);
    EXPECT_FALSE(controller->enabled());
    // The clock reaches 2.8 s. The descent starts at 0.5 s and covers about 12 units at speed 6,
    // so it lands near 2.5 s.
    s.Run(2.4);
    EXPECT_TRUE(s.chute->isParachuteActive);
    EXPECT_GT(s.chute->shotsFired(), 0) << "it fires on the way down";
    // 2 s / 0.3 s is about 6.7, hence at most 7.
    EXPECT_LE(s.chute->shotsFired(), 7) << "about three a second over the two seconds of its descent";
    EXPECT_TRUE(s.chute->parachuteMove) << "landed: the canopy drifts off";
    EXPECT_FALSE(controller->transform().IsChildOf(&chute->transform())) << "the soldier is let go";
    // Landing near 2.5 s plus the switch delay of 1 s gives 3.5 s, and this run ends at 4.0 s.
    s.Run(1.2);
    EXPECT_TRUE(controller->enabled()) << "handed over";
    EXPECT_FALSE(chute) << "the parachute is gone, the soldier stays";
    EXPECT_TRUE(controller->gameObject().activeInHierarchy());
}

TEST(Parachute, ASoldierShotInTheAirStopsTheDescentAndALandingAfterDoesNothing) {
    ChuteScene s;
    Enemy_Controller* controller = s.chute->enemyController.get();
    // Past the 0.5 s delay but only about 0.2 s into the fall, so the soldier is still well above
    // the ground.
    s.Run(0.7);
    ASSERT_TRUE(s.chute->isParachuteActive);
    EXPECT_TRUE(s.chute->IsAlive()) << "a target while it hangs there";
    Enemy_Health* health = controller->gameObject().Find<Enemy_Health>();
    ASSERT_NE(health, nullptr);
    health->DestoryEnemyForTesting();
    s.engine.Step(0.02);
    EXPECT_TRUE(s.chute->isDead);
    EXPECT_FALSE(s.chute->IsAlive());
    EXPECT_FALSE(s.mover->enabled()) << "the descent stops";
    const Vec3 where = s.chute->transform().position();
    // Called by hand because the stopped mover no longer reaches the landing event.
    s.chute->UnPEnemyParachute();
    EXPECT_FALSE(s.chute->parachuteMove);
    s.Run(1);
    EXPECT_NEAR(glm::distance(s.chute->transform().position(), where), 0, 1e-3f) << "never shot: it stays where it stopped";
}

TEST(Patrol, ALoneObjectIsRemovedAndAPatrolWalksItsRoundInOrder) {
    SoldierScene s;
    GameObject* lone = s.engine.New("Lone");
    lone->Add<Patrol>()->PatrolPositions = {{1, 0, 1}};
    Ref<GameObject> loneRef(lone);
    s.engine.Step(0.02);
    EXPECT_FALSE(loneRef) << "no agent: removed";

    GameObject* walker = s.engine.New("Walker");
    // Kept inactive until the agent, points and speeds are in place, so the patrol starts with
    // them set.
    walker->SetActive(false);
    walker->Add<NavMeshAgent>();
    auto* patrol = walker->Add<Patrol>();
    patrol->PatrolPositions = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}};
    patrol->StopThresholdDistance = 0.6f;
    patrol->BaseSpeed = 6;
    walker->SetActive(true);
    s.engine.Service<NavigationWorld>().RequestRebuild();
    std::vector<int> visited;
    // Stops after four index changes, enough to show the wrap from 2 to 0; the cap of 600 steps,
    // or 12 s, ends the loop if the walker gets stuck.
    for (int i = 0; i < 600 && visited.size() < 4; ++i) {
        const int before = patrol->patrolPositionIndex();
        s.engine.Step(0.02);
        if (patrol->patrolPositionIndex() != before) visited.push_back(patrol->patrolPositionIndex());
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1}));
}
