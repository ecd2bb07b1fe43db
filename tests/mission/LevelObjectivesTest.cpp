// The special-task levels hold as many tasks as they count: a level that
// counts more than it holds can never be won, one that counts fewer ends
// with a task still lying about. The bridge's bomb and the headquarters'
// general are where the player can walk to them.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "enemies/MachineGunEnemyController.h"
#include "menus/MissionManager.h"
#include "mission/BombHandler.h"
#include "mission/HostageController.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/navigation/NavMesh.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Tallies the special tasks found under one level by kind, so that total() can be held against the
// level's own totalSpecialTask. The length of places need not match total(): targets and special
// enemies are counted but not placed, and a bomb handler with neither flag set is placed but
// counts nothing.
struct Tasks {
    int hostages = 0, targets = 0, bombs = 0, sites = 0, specialEnemies = 0;
    int total() const { return hostages + targets + bombs + sites + specialEnemies; }
    std::vector<GameObject*> places;  // hostages, bombs and sites
};

// Searches the whole tree under root, switched-off objects included, so a task that is not active
// when the level loads still counts.
Tasks TasksIn(GameObject& root) {
    Tasks t;
    std::vector<HostageController*> characters;
    root.FindAllInChildren(characters, /*includeInactive=*/true);
    for (HostageController* h : characters) {
        (h->isHostage ? t.hostages : t.targets) += 1;
        if (h->isHostage) t.places.push_back(&h->gameObject());
    }
    std::vector<BombHandler*> bombs;
    root.FindAllInChildren(bombs, true);
    // A collectable handler adds 1 to bombs. Otherwise isToActivateBomb decides whether sites
    // grows by 1 or by 0, so a handler with both flags counts once, as a bomb.
    for (BombHandler* b : bombs) {
        (b->isCollectable ? t.bombs : t.sites) += b->isCollectable || b->isToActivateBomb;
        t.places.push_back(&b->gameObject());
    }
    std::vector<KitCharacterHealth*> kit;
    root.FindAllInChildren(kit, true);
    for (KitCharacterHealth* k : kit) t.specialEnemies += k->isSpecialEnemy;
    std::vector<MachineGunEnemyHealth*> nests;
    root.FindAllInChildren(nests, true);
    for (MachineGunEnemyHealth* n : nests) t.specialEnemies += n->isSpecialEnemy;
    return t;
}

struct LevelLoaded {
    InGameController* controller = nullptr;
    _LevelManager* level = nullptr;
};

// The checks are EXPECT because gtest's ASSERT macros return without a value and do not compile in
// a function that returns one. After a failed load the function still returns, and the caller's
// ASSERT_TRUE on level ends the test.
LevelLoaded Load(Engine& engine, const std::string& campaign, int level) {
    std::string error;
    EXPECT_TRUE(SelectMissionLevel(engine, campaign, level, error)) << error;
    EXPECT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
    LevelLoaded loaded;
    loaded.controller = InGameController::Instance();
    if (loaded.controller) loaded.level = loaded.controller->_levelManager.get();
    return loaded;
}

}  // namespace

TEST_F(MissionTest, EverySpecialTaskLevelCountsTheTasksItHolds) {
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
    // A copy, so the loop does not walk the manager's own vector while Load selects and loads
    // level after level.
    const std::vector<MissionManager::Mission> catalogue = MissionManager::Instance()->TotalMissions;
    int special = 0;
    for (const MissionManager::Mission& campaign : catalogue)
        for (int n = 0; n < static_cast<int>(campaign.MSG.size()); ++n) {
            // The tutorial level has no level manager, so the ASSERT_TRUE below would end the
            // whole test on it.
            if (InGameController::IsTutorialLevel(campaign.MissionName, n)) continue;
            SCOPED_TRACE(campaign.MissionName + " level " + std::to_string(n));
            LevelLoaded l = Load(engine, campaign.MissionName, n);
            ASSERT_TRUE(l.level);
            if (!l.level->currentLevel.isSpecialTask) continue;
            ++special;
            EXPECT_EQ(TasksIn(l.level->gameObject()).total(), l.level->currentLevel.totalSpecialTask);
        }
    // Without this floor the test would pass with nothing compared if the levels lost their
    // isSpecialTask flag.
    EXPECT_GE(special, 9);
}

// Each of the two levels holds exactly one task, of a known kind. The general is a
// HostageController with isHostage set, so he counts under hostages and not under targets.
TEST_F(MissionTest, TheBridgeIsWonByDefusingItsBombAndTheHeadquartersByCapturingTheGeneral) {
    struct Case {
        const char* campaign;
        int level;
        const char* objective;
        int hostages, sites;
    };
    for (const Case& c : {Case{"Mission 1", 8, "Defuse the bomb", 0, 1}, Case{"Mission 2", 7, "capture the general", 1, 0}}) {
        SCOPED_TRACE(std::string(c.campaign) + " level " + std::to_string(c.level));
        LevelLoaded l = Load(engine, c.campaign, c.level);
        ASSERT_TRUE(l.level);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        const std::string text = MissionManager::Instance()->TotalMissions[c.campaign == std::string("Mission 1") ? 0 : 1]
                                     .MSG[static_cast<size_t>(c.level)];
        EXPECT_NE(text.find(c.objective), std::string::npos) << text;
        EXPECT_TRUE(l.level->currentLevel.isSpecialTask);
        EXPECT_EQ(l.level->currentLevel.totalSpecialTask, 1);
        const Tasks tasks = TasksIn(l.level->gameObject());
        EXPECT_EQ(tasks.hostages, c.hostages);
        EXPECT_EQ(tasks.sites, c.sites);
        EXPECT_EQ(tasks.bombs + tasks.targets + tasks.specialEnemies, 0);
        for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60);
        const Vec3 spawn = l.level->currentLevel.playerPos->transform().position();
        for (GameObject* place : tasks.places) {
            NavMeshPath way;
            ASSERT_TRUE(NavMesh::CalculatePath(spawn, place->transform().position(), way)) << place->name;
            // A path being returned is not enough: it must also be complete, and its last corner
            // must lie within 1.5 of the task.
            EXPECT_EQ(way.status, NavMeshPathStatus::PathComplete) << place->name;
            // A site's own block is cut out of the mesh: the way ends at its edge.
            EXPECT_LT(glm::distance(way.corners.back(), place->transform().position()), 1.5f) << place->name;
        }
    }
}
