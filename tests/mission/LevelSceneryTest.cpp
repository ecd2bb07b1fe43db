// Every level of both campaigns is a place with scenery in it, and the
// scenery leaves the soldiers room: no soldier, patrol or attack point stands
// inside a wall, every soldier can be reached from the player's spawn (but
// one posted on a watchtower, who came up by its ladder), and a soldier's
// patrol and attack points lie on the navigation mesh at their height (on
// raised ground or a tower's platform too), each a walk from where he stands.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "enemies/Enemy_Controller.h"
#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/kits/waypoints/PathManager.h"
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

// Where a soldier standing at `feet` stands on: the scenery right under him, or "".
std::string StandingOn(Vec3 feet) {
    const std::optional<RaycastHit> hit = Physics::Raycast(feet + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), 1.0f);
    return hit && hit->collider && InScenery(*hit->collider) ? hit->collider->gameObject().name : "";
}

// A watchtower's platform ("Tower T71 platform", "Gate tower 0 platform").
bool OnATowersPlatform(Vec3 feet) {
    const std::string on = StandingOn(feet);
    const bool tower = on.starts_with("Tower ") || on.starts_with("Gate tower ");
    return tower && on.ends_with(" platform");
}

// Within arm's length of the point on the same level: an agent sent there
// stops beside it (a post at a sandbag's end lies just off the mesh).
bool CloseBy(Vec3 a, Vec3 b) { return std::abs(a.y - b.y) < 0.3f && glm::length(Vec2(a.x - b.x, a.z - b.z)) < 1.0f; }

// On the mesh at its own height: not the ground under raised ground or a platform.
bool OnTheMesh(Vec3 at) {
    const std::optional<Vec3> near = NavMesh::SamplePosition(at, 1.2f);
    return near && CloseBy(*near, at);
}

void ExpectPointsAWalkAway(const Transform& soldier, const PathManager* path) {
    if (!path) return;
    for (Transform* point : path->transform().children()) {
        const std::string what = soldier.gameObject().name + ", " + path->gameObject().name + " " + point->gameObject().name;
        const Vec3 at = point->position();
        const std::optional<Vec3> mesh = NavMesh::SamplePosition(at, 2.0f);
        EXPECT_TRUE(OnTheMesh(at)) << what << " at " << at.x << ", " << at.y << ", " << at.z << "; the mesh "
                                   << (mesh ? glm::length(*mesh - at) : -1.0f) << " m away";
        NavMeshPath way;
        ASSERT_TRUE(NavMesh::CalculatePath(soldier.position(), at, way)) << what;
        ASSERT_FALSE(way.corners.empty()) << what;
        EXPECT_TRUE(CloseBy(way.corners.back(), at)) << what << ": the walk ends at " << way.corners.back().x << ", "
                                                      << way.corners.back().y << ", " << way.corners.back().z;
    }
}

}  // namespace

TEST_F(MissionTest, EveryLevelIsAPlaceThatLeavesItsSoldiersRoom) {
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
    const std::vector<MissionManager::Mission> catalogue = MissionManager::Instance()->TotalMissions;
    int levels = 0, onRaisedGround = 0, onTowers = 0;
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
                    const std::string& name = enemy->gameObject().name;
                    Vec3 at = enemy->position();
                    // A helicopter or a parachutist starts in the air: the ground under it counts.
                    if (at.y > 3 && !OnTheMesh(at)) at.y = 0;
                    EXPECT_EQ(WallsAround(at), std::vector<std::string>{}) << name;
                    if (const Enemy_Controller* soldier = enemy->gameObject().Find<Enemy_Controller>()) {
                        ExpectPointsAWalkAway(*enemy, soldier->walkingPints.get());
                        ExpectPointsAWalkAway(*enemy, soldier->AttackingPoints.get());
                    }
                    if (OnATowersPlatform(at)) {
                        ++onTowers;
                        EXPECT_TRUE(OnTheMesh(at)) << name << " paces the platform";
                        continue;
                    }
                    if (at.y > 0.5f) ++onRaisedGround;
                    NavMeshPath way;
                    ASSERT_TRUE(NavMesh::CalculatePath(spawn, at, way)) << name;
                    EXPECT_EQ(way.status, NavMeshPathStatus::PathComplete) << name;
                }
        }
    }
    EXPECT_GE(levels, 16);
    EXPECT_GE(onRaisedGround, 4) << "some soldiers hold the heights";
    EXPECT_GE(onTowers, 2) << "and some the watchtowers";
}
