// Soldiers in a mission: the player's shots reach them through the kit's
// hooks, and a failed mission puts every soldier back as it was.
#include <gtest/gtest.h>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Health.h"
#include "menus/MissionManager.h"
#include "mission/MissionAutoPlay.h"
#include "mission/MissionTestSupport.h"
#include "platform/kits/KitHooks.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Load picks the level first because the scene name is then read from MissionManager. Its checks
// are EXPECTs, since a gtest ASSERT cannot be used in a function that returns a value; after a
// failed load the caller still gets whatever Instance() holds and has to test it for null.
struct SoldierMissionTest : MissionTest {
    InGameController* Load(const std::string& campaign, int level) {
        std::string error;
        EXPECT_TRUE(SelectMissionLevel(engine, campaign, level, error)) << error;
        EXPECT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        return InGameController::Instance();
    }
};

}  // namespace

TEST_F(SoldierMissionTest, AShotOnABodyPartIsTheSoldiersAndAFailedMissionStandsEverySoldierDown) {
    InGameController* controller = Load("Mission 1", 1);
    ASSERT_NE(controller, nullptr);
    controller->StartGameLevel();
    engine.Run(30, 0.02);
    std::vector<Enemy_Controller*> soldiers = engine.FindAllInScene<Enemy_Controller>();
    ASSERT_GE(soldiers.size(), 3u);

    // The player's rifle, as the kit delivers it.
    GameObject* torso = &soldiers[0]->transform().Find("Torso")->gameObject();
    // Read before the hit, so the check below is on the drop of 20 and not on a starting health
    // that the content may change.
    const float before = soldiers[0]->gameObject().Find<Enemy_Health>()->enemyHealth;
    KitHit hit = KitHit::Shot(torso, nullptr, 20, torso->transform().position(), {0, 0, 1}, {0, 1.6f, 0},
                              controller->Player.get());
    EXPECT_TRUE(KitHooksInstalled().Hit(hit)) << "the soldier takes the damage, not the kit";
    EXPECT_FLOAT_EQ(soldiers[0]->gameObject().Find<Enemy_Health>()->enemyHealth, before - 20);
    engine.Run(5, 0.02);
    int alerted = 0;
    for (Enemy_Controller* s : soldiers) alerted += s->isEnemyAert ? 1 : 0;
    EXPECT_GE(alerted, 1);

    // No step runs between the failure and the checks, so the flags and the state must already be
    // reset when LevelFailed returns, for the soldier that was hit as well as the others.
    controller->LevelFailed();
    for (Enemy_Controller* s : soldiers) {
        SCOPED_TRACE(s->gameObject().name);
        EXPECT_FALSE(s->isEnemyAert);
        EXPECT_FALSE(s->isFiring);
        EXPECT_EQ(s->enemyState, Enemy_Controller::EnemyState::Walking);
    }
    // Taken after the reset, so only movement from then on counts.
    const Vec3 at = soldiers[0]->transform().position();
    engine.Run(3, 0.02);
    EXPECT_LT(glm::distance(soldiers[0]->transform().position(), at), 0.3f) << "reset soldiers stand still";
}
