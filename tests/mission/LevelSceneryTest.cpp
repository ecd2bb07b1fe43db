// Every level of both campaigns is a place with scenery in it, and the
// scenery leaves the soldiers room: no soldier, patrol or attack point stands
// inside a wall, and every soldier can be reached from the player's spawn.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

bool InScenery(const Collider& c) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().name == "Scenery") return true;
    return false;
}

// The scenery colliders a soldier standing at `feet` would be inside.
std::vector<std::string> WallsAround(Vec3 feet) {
    std::vector<std::string> walls;
    for (Collider* c : Physics::OverlapSphere(feet + Vec3(0, 0.9f, 0), 0.35f))
        if (InScenery(*c)) walls.push_back(c->gameObject().name);
    return walls;
}

}  // namespace

TEST_F(MissionTest, EveryLevelIsAPlaceThatLeavesItsSoldiersRoom) {
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
    const std::vector<MissionManager::Mission> catalogue = MissionManager::Instance()->TotalMissions;
    int levels = 0;
    for (const MissionManager::Mission& campaign : catalogue) {
        for (int level = 0; level < static_cast<int>(campaign.MSG.size()); ++level) {
            if (InGameController::IsTutorialLevel(campaign.MissionName, level)) continue;
            SCOPED_TRACE(campaign.MissionName + " level " + std::to_string(level));
            ASSERT_TRUE(SelectMissionLevel(engine, campaign.MissionName, level, error)) << error;
            ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
            InGameController* controller = InGameController::Instance();
            ASSERT_TRUE(controller && controller->currentLevelObj && controller->_levelManager);
            for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);  // the colliders reach the physics world
            ++levels;

            Transform& root = controller->currentLevelObj->transform();
            Transform* scenery = root.Find("Scenery");
            ASSERT_NE(scenery, nullptr) << "the level places its scenery";
            std::vector<BoxCollider*> boxes;
            scenery->gameObject().FindAllInChildren<BoxCollider>(boxes);
            EXPECT_GT(boxes.size(), 100u) << "buildings, walls and cover, not a bare floor";

            Transform* paths = root.Find("Soldier paths");
            ASSERT_NE(paths, nullptr);
            for (Transform* path : paths->children())
                for (Transform* point : path->children())
                    EXPECT_EQ(WallsAround(point->position()), std::vector<std::string>{})
                        << path->gameObject().name << " " << point->gameObject().name;

            const Vec3 spawn = controller->_levelManager->currentLevel.playerPos->transform().position();
            for (const Ref<GameObject>& group : controller->_levelManager->currentLevel.Enemies)
                for (Transform* enemy : group->transform().children()) {
                    Vec3 at = enemy->position();
                    // A helicopter or a parachutist starts in the air: the ground under it counts.
                    if (at.y > 3) at.y = 0;
                    EXPECT_EQ(WallsAround(at), std::vector<std::string>{}) << enemy->gameObject().name;
                    NavMeshPath way;
                    ASSERT_TRUE(NavMesh::CalculatePath(spawn, at, way)) << enemy->gameObject().name;
                    EXPECT_EQ(way.status, NavMeshPathStatus::PathComplete) << enemy->gameObject().name;
                }
        }
    }
    EXPECT_GE(levels, 16);
}
