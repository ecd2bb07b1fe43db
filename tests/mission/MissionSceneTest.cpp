// The gameplay scene with the real content: every level the catalogue
// offers loads into it, the weapon rule of two levels, and the kit player's
// calls into the mission.
#include <gtest/gtest.h>

#include <functional>

#include "enemies/Enemy_Health.h"
#include "mission/MissionSoldiers.h"

#include "MissionTestSupport.h"
#include "menus/MissionManager.h"
#include "mission/HostageController.h"
#include "mission/MissionAutoPlay.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/kits/tactical/TacticalAI.h"
#include "platform/physics/Collider.h"
#include "platform/ui/CanvasGroup.h"
#include "mission/LevelComponents.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// Load may return null when a load fails, since its checks are EXPECT and do not stop it. Each
// caller therefore asserts the controller before using it.
struct MissionSceneTest : MissionTest {
    // Selects the level as the selection screens do and loads its scene.
    InGameController* Load(const std::string& campaign, int level) {
        std::string error;
        EXPECT_TRUE(SelectMissionLevel(engine, campaign, level, error)) << error;
        EXPECT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        return InGameController::Instance();
    }
};

// Picks the error messages out of the shared log. The sink also holds what earlier levels logged,
// so a test that wants one level's errors must clear it before loading.
std::vector<std::string> ErrorsLogged() {
    std::vector<std::string> errors;
    for (const LogEntry& e : LogSink::Instance().Entries())
        if (e.level == LogLevel::Error) errors.push_back(e.message);
    return errors;
}

}  // namespace

TEST_F(MissionSceneTest, EveryLevelTheCatalogueOffersLoadsItsResourceAndPlacesThePlayer) {
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 0, error)) << error;
    // Copied out, so the loop does not depend on the manager's own vector while level after level
    // is selected and loaded.
    const std::vector<MissionManager::Mission> catalogue = MissionManager::Instance()->TotalMissions;
    ASSERT_GE(catalogue.size(), 2u);
    int levelsChecked = 0;
    for (const MissionManager::Mission& campaign : catalogue) {
        for (int level = 0; level < static_cast<int>(campaign.MSG.size()); ++level) {
            SCOPED_TRACE(campaign.MissionName + " level " + std::to_string(level));
            // Cleared before the load, so an error found below belongs to this level and not to
            // the one before.
            LogSink::Instance().Clear();
            InGameController* controller = Load(campaign.MissionName, level);
            ASSERT_NE(controller, nullptr);
            EXPECT_EQ(controller->SelectedMission, campaign.MissionName);
            EXPECT_EQ(controller->levelNo, level);
            // Compared with an empty list, not by size, so a failure prints the messages
            // themselves.
            EXPECT_EQ(ErrorsLogged(), std::vector<std::string>{});
            // The tutorial level must have no level manager. It leaves the loop here, since the
            // checks below all need one, and it does not add to levelsChecked.
            if (InGameController::IsTutorialLevel(campaign.MissionName, level)) {
                EXPECT_FALSE(controller->_levelManager);
                continue;
            }
            ASSERT_TRUE(controller->_levelManager);
            ++levelsChecked;
            const _LevelManager::_Level& data = controller->_levelManager->currentLevel;
            EXPECT_EQ(controller->currentLevelObj->name, InGameController::LevelResourceName(campaign.MissionName, level));
            EXPECT_TRUE(controller->GameControls->gameObject().activeSelf());

            ASSERT_TRUE(data.playerPos);
            EXPECT_NEAR(glm::distance(controller->Player->transform().position(), data.playerPos->transform().position()), 0, 1e-4);

            ASSERT_FALSE(data.Enemies.empty());
            // The two lists run side by side, one entry of nextWave for each group in Enemies, so
            // a level with a missing or extra entry is caught here.
            EXPECT_EQ(data.nextWave.size(), data.Enemies.size()) << "one release count per wave";
            for (const Ref<GameObject>& group : data.Enemies) {
                ASSERT_TRUE(group);
                EXPECT_GT(group->transform().childCount(), 0) << group->name;
                for (Transform* enemy : group->transform().children()) {
                    // An enemy may report its death in one of three ways: through a KitDamageable
                    // on it or below it, as a mission soldier, or as a HostageController marked
                    // isToKill. One with none of these could never be counted as killed, and its
                    // level could not be cleared.
                    const HostageController* target = enemy->gameObject().Find<HostageController>();
                    EXPECT_TRUE(enemy->gameObject().FindInChildren<KitDamageable>(/*includeInactive=*/true) ||
                                mission_soldiers::IsSoldier(enemy->gameObject()) || (target && target->isToKill))
                        << enemy->gameObject().name << " can be killed and reports its death";
                }
            }
            if (data.isSpecialTask) {
                EXPECT_GT(data.totalSpecialTask, 0);
            }
        }
    }
    // Guards against a catalogue that shrinks until the loop has little or nothing left to check.
    EXPECT_GE(levelsChecked, 15);
}

// Two levels follow the rule. Level 6 of Mission 1, right before one of them, is the
// counter-example: its switch control is shown and its first weapon is not number 1.
TEST_F(MissionSceneTest, TwoLevelsStartWithWeaponOneAndNoSwitchControl) {
    struct Case {
        const char* mission;
        int level;
        bool weaponOneOnly;
    };
    for (const Case& c : {Case{"Mission 1", 7, true}, Case{"Mission 1", 6, false}, Case{"Mission 2", 6, true}}) {
        SCOPED_TRACE(std::string(c.mission) + " level " + std::to_string(c.level));
        InGameController* controller = Load(c.mission, c.level);
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->WeaponSwitcherBtn);
        ASSERT_TRUE(controller->ref_PlayerWeapon);
        EXPECT_EQ(controller->WeaponSwitcherBtn->activeSelf(), !c.weaponOneOnly);
        // Thirty frames of 1/60 make half a second; currentWeapon is only read after that.
        engine.Run(30, 1.0 / 60);  // the switcher draws its first weapon
        if (c.weaponOneOnly)
            EXPECT_EQ(controller->ref_PlayerWeapon->currentWeapon, 1);
        else
            EXPECT_NE(controller->ref_PlayerWeapon->currentWeapon, 1);
    }
}

// ------------------------------------------------------------------ the kit's calls

struct KitHooksTest : MissionSceneTest {
    InGameController* controller = nullptr;
    RecordingHud* hud = nullptr;
    KitPlayer* player = nullptr;
    // Starts a plain level with a recording HUD, so the tests can count how often the failed and
    // completed screens are started. The order matters: the recorder is set after the first step,
    // because the scene's own HUD would otherwise take its place. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        controller = Load("Mission 1", 1);
        ASSERT_NE(controller, nullptr);
        player = controller->Player->Find<KitPlayer>();
        ASSERT_NE(player, nullptr);
        controller->StartGameLevel();
        engine.Step(0.02);  // the scene's own HUD registers on its first frame; the recorder replaces it
        hud = engine.New("HUD")->Add<RecordingHud>();
        controller->ref_InGameUIController = hud;
    }
};

// The damage of 500 is far more than the 120 that kills the player in the next test, so only the
// completed mission can explain the unchanged hit points.
TEST_F(KitHooksTest, ThePlayerTakesNoDamageOnceTheMissionIsComplete) {
    controller->MissionComplete();
    const float before = player->hitPoints;
    player->ApplyDamage(500);
    EXPECT_EQ(player->hitPoints, before);
    EXPECT_FALSE(player->dead());
    EXPECT_FALSE(controller->isGameOver);
    EXPECT_EQ(hud->failedStarts, 0);
}

// The first hit of 60 leaves the player alive and the second kills. The death is then reported
// again by hand, and the failed screen must still have been started only once.
TEST_F(KitHooksTest, ThePlayersDeathFailsTheMissionOnce) {
    player->ApplyDamage(60);
    EXPECT_FALSE(controller->isGameOver) << "still standing";
    player->ApplyDamage(60);
    EXPECT_TRUE(player->dead());
    EXPECT_TRUE(controller->isGameOver);
    KitHooksInstalled().PlayerDied();  // a second report, as a second kit player would make
    EXPECT_EQ(hud->failedStarts, 1);
    EXPECT_EQ(hud->completedStarts, 0);
}

// Both reports raise the kill count, from 0 to 1 and then to 2, but only the one flagged special
// takes a task off, from 2 to 1. The same enemy is reported twice and counted twice: the hook
// counts reports, so a character must make sure that it reports its death once.
TEST_F(KitHooksTest, AKitCharactersDeathCountsWithItsSpecialFlag) {
    _LevelManager& level = *controller->_levelManager;
    // Overwritten by hand after loading, so the test does not depend on what the level's own data
    // says about tasks.
    level.currentLevel.isSpecialTask = true;
    level.currentLevel.totalSpecialTask = 2;
    ASSERT_GT(level.currentLevel.Enemies[0]->transform().childCount(), 0);
    GameObject* enemy = &level.currentLevel.Enemies[0]->transform().children()[0]->gameObject();
    KitHooksInstalled().EnemyDied(*enemy, false);
    EXPECT_EQ(level.GetTotalEnemiesKilled(), 1);
    EXPECT_EQ(level.currentLevel.totalSpecialTask, 2);
    KitHooksInstalled().EnemyDied(*enemy, true);
    EXPECT_EQ(level.GetTotalEnemiesKilled(), 2);
    EXPECT_EQ(level.currentLevel.totalSpecialTask, 1);
}

// Read twice around the change, to show that the hook asks the controller at each call and keeps
// no earlier answer.
TEST_F(KitHooksTest, AutoFireFollowsTheSetting) {
    EXPECT_TRUE(KitHooksInstalled().IsAutoFireOn());
    controller->isAutoFire = false;  // what the pause screen's toggle does
    EXPECT_FALSE(KitHooksInstalled().IsAutoFireOn());
}

// The mission is completed first so that the hook answers true. Only then does the false after
// loading another scene prove that the hooks no longer speak for the old controller.
TEST_F(KitHooksTest, LeavingTheSceneTakesTheHooksAway) {
    EXPECT_FALSE(KitHooksInstalled().IsMissionComplete());
    controller->MissionComplete();
    EXPECT_TRUE(KitHooksInstalled().IsMissionComplete());
    ASSERT_TRUE(engine.LoadSceneNow("Start"));
    EXPECT_FALSE(KitHooksInstalled().IsMissionComplete()) << "the default hooks again";
}

// ------------------------------------------------------------------ kit characters in a level

TEST_F(MissionSceneTest, KitSoldiersOfASpecialTaskLevelCountOnceAndOnlyTheTargetCompletesIt) {
    // This level has one special task, the death of its target, so the mission can be won while
    // ordinary guards are still alive.
    InGameController* controller = Load("Mission 1", 2);
    ASSERT_NE(controller, nullptr);
    controller->StartGameLevel();
    engine.Step(0.02);
    _LevelManager& level = *controller->_levelManager;
    ASSERT_TRUE(level.currentLevel.isSpecialTask);
    ASSERT_EQ(level.currentLevel.totalSpecialTask, 1);

    // The guards are kit soldiers and soldiers; each kind dies once.
    std::vector<std::function<void()>> guards;
    KitEnemyHealth* target = nullptr;
    // Sorts the first group into guards and the target. Each guard becomes a function that kills
    // it in its own way, so the steps below need not know which kind they have. The lambdas
    // capture the pointer by value, because the loop variable is gone when they run.
    for (Transform* child : level.currentLevel.Enemies[0]->transform().children()) {
        if (auto* soldier = child->gameObject().Find<Enemy_Health>()) {
            guards.push_back([soldier] { soldier->DestoryEnemyForTesting(); });
            continue;
        }
        auto* health = child->gameObject().Find<KitEnemyHealth>();
        ASSERT_NE(health, nullptr);
        if (health->isSpecialEnemy)
            target = health;
        else
            guards.push_back([health] { health->ApplyDamage(1000); });
    }
    ASSERT_NE(target, nullptr) << "the level's special target";
    // Two guards at least: one is killed below, and another must still be standing when the target
    // falls, or the win could come from clearing the level.
    ASSERT_GE(guards.size(), 2u);

    // Killing the same guard twice must leave the count at 1 and the task open.
    guards[0]();
    guards[0]();  // a dead soldier does not die again
    EXPECT_EQ(level.GetTotalEnemiesKilled(), 1);
    EXPECT_EQ(level.currentLevel.totalSpecialTask, 1);
    EXPECT_FALSE(controller->isMissionComplete);

    target->ApplyDamage(1000);
    // One guard and the target make 2. The target's death brings the tasks from 1 to 0, and that
    // completes the mission.
    EXPECT_EQ(level.GetTotalEnemiesKilled(), 2);
    EXPECT_TRUE(controller->isMissionComplete) << "ordinary guards are left, but the target is down";
}

TEST_F(MissionSceneTest, StoppingAllEnemiesSwitchesOffKitSoldiersAndCallsOffTheTacticalAI) {
    auto* tactical = engine.New("TacticalAI")->Add<TacticalAIController>();
    // The tactical AI is made before the level loads, so it has to be kept across the load to be
    // there when the enemies are stopped.
    engine.KeepAcrossLoads(&tactical->gameObject());
    InGameController* controller = Load("Mission 1", 1);
    ASSERT_NE(controller, nullptr);
    controller->StartGameLevel();
    engine.Run(10, 0.02);
    // With no kit soldier registered the loop below would check nothing and still pass.
    ASSERT_GT(KitAIRegistry::Count(), 0);

    controller->_levelManager->DisableAllEnemies();
    for (KitAICharacter* soldier : KitAIRegistry::All())
        EXPECT_FALSE(soldier->gameObject().activeSelf()) << soldier->gameObject().name;
    EXPECT_FALSE(tactical->targetsAllowed());
}

// The link must be made in both directions: the captain lists its members in the order given, and
// each member knows the captain as its leader.
TEST_F(MissionTest, TheSquadSetterGivesTheCaptainItsSquadWhenTheLevelIsCreated) {
    auto* captain = engine.New("Captain")->Add<TacticalSquadLeader>();
    std::vector<Ref<TacticalFollower>> squad;
    for (int i = 0; i < 3; ++i) squad.push_back(engine.New("Member " + std::to_string(i))->Add<TacticalFollower>());
    GameObject* setterObject = engine.New("SquadSetter");
    // Switched off while the setter is added and filled in, so that captain and squad are already
    // in place when SetActive(true) brings it to life.
    setterObject->SetActive(false);
    auto* setter = setterObject->Add<SquadMemberSetter>();
    setter->captain = captain;
    setter->squadMembers = squad;
    setterObject->SetActive(true);

    // An ASSERT, since the loop indexes the captain's list by the size of squad and would run past
    // the end of a shorter one.
    ASSERT_EQ(captain->squadMembers.size(), 3u);
    for (size_t i = 0; i < squad.size(); ++i) {
        EXPECT_EQ(captain->squadMembers[i].get(), squad[i].get());
        EXPECT_EQ(squad[i]->leader.get(), captain);
    }
}

TEST_F(MissionTest, TheEdgeClimbTriggerArmsItsSecondTriggerOnAnyContact) {
    auto* edge = engine.New("EdgeFoot")->Add<BoxCollider>();
    edge->isTrigger = true;
    auto* top = engine.New("EdgeTop")->Add<BoxCollider>();
    top->isTrigger = true;
    // Starts disabled, so finding it enabled at the end can only be the activator's work.
    top->SetEnabled(false);
    auto* activator = edge->gameObject().Add<EdgeClimbTriggerActivate>();
    activator->triggerToActivate = top;
    auto* anything = engine.New("Crate")->Add<BoxCollider>();
    // The handler is called directly, with no physics step. The crate is a bare box with nothing
    // that marks it as the player, which is what makes it stand for any contact.
    activator->OnTriggerEnter(*anything);
    EXPECT_TRUE(top->enabled());
}
