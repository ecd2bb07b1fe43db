// The armed vehicles in a real level: the hand-over of the launcher, the
// volleys after the firing point, the health bar, and one death.
#include <gtest/gtest.h>

#include "../mission/MissionTestSupport.h"
#include "launcher/WS_WeaponLauncher.h"
#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/kits/waypoints/SplineMover.h"
#include "platform/ui/Image.h"
#include "vehicles/Enemy_VahicleController.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Every test starts from a freshly loaded level. The two pointers are plain and own nothing, so a
// test that kills the vehicle must not use `vehicle` after the next frame.
struct VehicleTest : MissionTest {
    InGameController* mission = nullptr;
    Enemy_VahicleController* vehicle = nullptr;

    // "Mission 1" level 3 brings an armoured car in its first wave.
    void SetUp() override {
        std::string error;
        // The level is selected before the load because the scene name is then read from
        // MissionManager. A failed ASSERT here also keeps the test body from running on null
        // pointers.
        ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 3, error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        mission = InGameController::Instance();
        ASSERT_NE(mission, nullptr);
        engine.Step(0.02);
        mission->StartGameLevel();
        engine.Step(0.02);
        vehicle = engine.FindInScene<Enemy_VahicleController>();
        ASSERT_NE(vehicle, nullptr);
    }
    void Run(double seconds) {
        // The small margin absorbs rounding in the summed time, so Run(0.1) makes exactly five
        // steps, at t = 0 to 0.08, and not a sixth.
        for (double t = 0; t < seconds - 1e-6; t += 0.02) engine.Step(0.02);
    }
};

}  // namespace

TEST_F(VehicleTest, StartsMovingAfterItsDelayAndHandsThePlayerTheLauncherTwoSecondsLater) {
    SplineMover* mover = vehicle->gameObject().Find<SplineMover>();
    ASSERT_NE(mover, nullptr);
    Run(1.5);
    EXPECT_FALSE(mover->IsMoving());
    Run(1.0);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_FALSE(mission->isRGPLoaded);
    // Movement began somewhere between 1.5 and 2.5 seconds, so two seconds later falls by 4.5 at
    // the latest, and this run ends at 4.6.
    Run(2.1);
    EXPECT_TRUE(mission->isRGPLoaded);
}

TEST_F(VehicleTest, FiresOnlyAfterItsFiringPointAndAKillMidVolleyCountsOnce) {
    WS_WeaponLauncher* cannon = vehicle->WeaponLauncher.get();
    ASSERT_NE(cannon, nullptr);
    Run(1);
    EXPECT_EQ(cannon->shotsFired(), 0);
    // Called directly, so the test need not wait for the drive along the path.
    vehicle->VahicleReachedToPointOfFire();
    vehicle->fireDelay = 0;  // a volley every frame; the launcher's own rate decides
    Run(1.2);
    const int shots = cannon->shotsFired();
    EXPECT_GE(shots, 2);
    EXPECT_LE(shots, 3) << "no more than the launcher's rate allows";

    _LevelManager& level = *mission->_levelManager;
    const int killed = level.GetTotalEnemiesKilled();
    // The Ref is taken while the vehicle lives and turns false once it is destroyed, which lets
    // the check after the step avoid the dangling pointer.
    Ref<GameObject> hull(&vehicle->gameObject());
    vehicle->ApplyDamage(1000);
    vehicle->ApplyDamage(1000);  // a second hit in the same frame is ignored
    vehicle->gameObject().Send("ApplyDamage", 50.0f);  // and so is the ray shot's message
    EXPECT_EQ(level.GetTotalEnemiesKilled(), killed + 1);
    engine.Step(0.02);
    EXPECT_FALSE(hull) << "the vehicle is gone";
    EXPECT_NE(engine.FindByName("Wreck"), nullptr) << "its wreck is left";
}

TEST_F(VehicleTest, AHitShowsTheBarWithTheHealthLeftForOneAndAHalfSeconds) {
    Run(0.1);
    GameObject* bar = vehicle->HealthBarPanel.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->activeSelf());
    // A quarter of full health is lost, so the bar should fill to 1 - 0.25 = 0.75.
    vehicle->ApplyDamage(vehicle->TotalHealth / 4);
    Run(0.1);
    EXPECT_TRUE(vehicle->displayHealth);
    ASSERT_NE(vehicle->HealthBar.get(), nullptr);
    EXPECT_NEAR(vehicle->HealthBar->fill(), 0.75f, 1e-4f);
    // With the 0.1 already run, this is 1.6 seconds after the hit, just past the bar's display
    // time.
    Run(1.5);
    EXPECT_FALSE(vehicle->displayHealth);
    EXPECT_FALSE(bar->activeSelf());
}
