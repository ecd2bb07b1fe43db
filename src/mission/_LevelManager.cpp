/*
 * Runs the enemy count and the waves of one level and reports its completion to the
 * InGameController. SetIntialReference must run first: it counts the enemies, hides the groups and
 * shows wave 0. From then on EnemyDead drives everything, keeping two counts side by side:
 * totalEnemiesLeft for the whole level and totalWaveEnemy for the next release. Without an
 * InGameController the counting still works, but nothing is told of the completion.
 */
#include "mission/_LevelManager.h"

#include <string>

#include "mission/InGameController.h"
#include "mission/KitBridge.h"
#include "mission/MissionSoldiers.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(_LevelManager::_Level) {
    using L = _LevelManager::_Level;
    t.field("playerPos", &L::playerPos)
        .field("levelType", &L::levelType)
        .field("Enemies", &L::Enemies)
        .field("nextWave", &L::nextWave)
        .atLeast(0)
        .field("isSpecialTask", &L::isSpecialTask)
        .field("totalSpecialTask", &L::totalSpecialTask)
        .atLeast(0)
        .field("ShowTargetOnStart", &L::ShowTargetOnStart)
        .field("GoToExractionPoint", &L::GoToExractionPoint)
        .field("hasBombObj", &L::hasBombObj)
        .field("bombObject", &L::bombObject);
}

SORTIE_REGISTER(_LevelManager) {
    t.field("currentLevel", &_LevelManager::currentLevel)
        .method("SetIntialReference", &_LevelManager::SetIntialReference)
        .method("EnemyDead", &_LevelManager::EnemyDead)
        .method("DisableAllEnemies", &_LevelManager::DisableAllEnemies)
        .method("ShowWhereIsToPlantTheBomb", &_LevelManager::ShowWhereIsToPlantTheBomb);
}

namespace {

int DirectChildCount(const GameObject& group) { return static_cast<int>(group.transform().children().size()); }

}  // namespace

// ------------------------------------------------------------------ starting the level

void _LevelManager::SetIntialReference() {
    // CountEnemiesAndHideWaves adds to totalEnemies, so a second start without these resets would
    // count the enemies twice.
    totalWaveEnemy = 0;
    totalWaves = 0;
    currentWave = 0;
    totalEnemies = 0;
    totalEnemiesLeft = 0;
    CountEnemiesAndHideWaves();
    totalEnemiesLeft = totalEnemies;
    totalWaves = static_cast<int>(currentLevel.Enemies.size());
    if (totalWaves > 0) {
        // With groups of 3 and 4 enemies and nextWave {2, 4}, the second death shows wave 1 and
        // sets the count to 4. The straggler of wave 0 then counts toward those 4, and the seventh
        // death ends the level.
        totalWaveEnemy = DeathsToReleaseNextWave(0);
        ShowWave(0);
    }
    ShowTargetOrHideBeginPanel();
}

// Has to run before ShowWave(0), since it switches the first group off too. A null group adds no
// enemies but keeps its place in the wave numbering.
void _LevelManager::CountEnemiesAndHideWaves() {
    for (const Ref<GameObject>& group : currentLevel.Enemies) {
        if (!group) continue;
        totalEnemies += DirectChildCount(*group);
        group->SetActive(false);
    }
}

// `wave` must be a valid index into Enemies; callers check it against totalWaves first.
void _LevelManager::ShowWave(int wave) {
    if (GameObject* group = currentLevel.Enemies[static_cast<size_t>(wave)].get()) group->SetActive(true);
}

// Every group has its count in the level data. A level that lacks one
// releases the next group once this whole group is dead, rather than read
// past the list.
int _LevelManager::DeathsToReleaseNextWave(int wave) const {
    const auto index = static_cast<size_t>(wave);
    if (index < currentLevel.nextWave.size()) return currentLevel.nextWave[index];
    const GameObject* group = currentLevel.Enemies[index].get();
    int size = group ? DirectChildCount(*group) : 0;
    LogError("_LevelManager \"" + gameObject().name + "\": wave " + std::to_string(wave) +
             " has no nextWave entry; the next wave comes once it is wiped out (" + std::to_string(size) + " enemies)");
    return size;
}

void _LevelManager::ShowTargetOrHideBeginPanel() {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (currentLevel.ShowTargetOnStart)
        controller->ShowTargetBeforeStart();
    else if (controller->BeginGamePanel)
        controller->BeginGamePanel->SetActive(false);
}

// ------------------------------------------------------------------ deaths and waves

void _LevelManager::EnemyDead(bool isSpecialTask) {
    --totalEnemiesLeft;
    --totalWaveEnemy;
    ++totalEnemeisKilled;

    // The order of the tests matters: CountDownSpecialTask changes the count, so it may run only
    // for a special target in a special-task level.
    if (isSpecialTask && currentLevel.isSpecialTask && CountDownSpecialTask()) {
        CompleteMission();
        return;
    }
    // Tested before the wave count, so the last death never tries to release a wave. In a
    // special-task or extraction level nothing completes here and the mission stays open.
    if (totalEnemiesLeft <= 0) {
        if (LevelEndsByKillingEveryone()) CompleteMission();
        return;
    }
    if (totalWaveEnemy <= 0) StartNextWave();
}

// Counts down first and then compares: with 2 tasks open the first call leaves 1 and returns
// false, the second leaves 0 and returns true.
bool _LevelManager::CountDownSpecialTask() { return --currentLevel.totalSpecialTask <= 0; }

bool _LevelManager::LevelEndsByKillingEveryone() const {
    return !currentLevel.isSpecialTask && !currentLevel.GoToExractionPoint;
}

void _LevelManager::CompleteMission() {
    if (InGameController* controller = InGameController::Instance()) controller->MissionComplete();
}

// Deaths beyond a wave's count are not carried over: the next count starts
// from the next group's own entry.
void _LevelManager::StartNextWave() {
    ++currentWave;
    // The last wave's count can also run out while enemies are left; there is no group to show
    // then, and totalEnemiesLeft decides the end.
    if (currentWave >= totalWaves) return;
    totalWaveEnemy = DeathsToReleaseNextWave(currentWave);
    ShowWave(currentWave);
}

// ------------------------------------------------------------------ end of the mission

void _LevelManager::DisableAllEnemies() {
    DropTacticalAITargets();
    SwitchOffKitAICharacters();
    DisableMachineGunEnemies();
}

void _LevelManager::DropTacticalAITargets() { kit_bridge::DropAllTacticalTargets(); }

void _LevelManager::SwitchOffKitAICharacters() { kit_bridge::SwitchOffKitAICharacters(); }

void _LevelManager::DisableMachineGunEnemies() { mission_soldiers::StopAllMachineGuns(); }

// ------------------------------------------------------------------ bomb site

void _LevelManager::ShowWhereIsToPlantTheBomb() {
    if (!currentLevel.hasBombObj) return;
    // Cleared before the markers are touched, so later calls return at the first line.
    currentLevel.hasBombObj = false;
    std::vector<Ref<GameObject>>& markers = currentLevel.bombObject;
    // Each marker is checked by itself, so a list with one entry, or with a null in it, still
    // switches what it has.
    if (markers.size() > 0 && markers[0]) markers[0]->SetActive(false);
    if (markers.size() > 1 && markers[1]) markers[1]->SetActive(true);
}

}  // namespace sortie
