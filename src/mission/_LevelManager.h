#pragma once
// One level of a mission: the root of every level resource carries a
// _LevelManager. It holds the level's description (spawn point, enemy
// waves, objective kind), counts the enemies as they report their deaths,
// releases the next wave when the current one is used up, and completes the
// mission when the last enemy of a plain level dies or the last special task
// of a special-task level is done.
//
// Every enemy kind reports its death exactly once through EnemyDead: kit
// characters through the kit hooks, soldiers, machine-gun nests, vehicles
// and special targets from their own death handling. Bombs and hostages
// count totalSpecialTask down themselves and end the mission themselves.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

class _LevelManager : public Component {
    SORTIE_TYPE(_LevelManager)
public:
    // Carried with the level for the screens; nothing in play depends on it.
    enum class _LevelType { Shooting = 0, Sniper = 1 };

    // The level as its resource describes it.
    struct _Level {
        SORTIE_TYPE(_Level)
    public:
        // The player starts at this object's position and rotation.
        Ref<GameObject> playerPos;
        _LevelType levelType = _LevelType::Shooting;
        // The wave groups in release order; each group's direct children are
        // that wave's enemies, each one reporting its death once.
        std::vector<Ref<GameObject>> Enemies;
        // Per group: how many deaths release the next group.
        std::vector<int> nextWave;
        // Won by special tasks (special targets, hostages, bombs), not by
        // killing everybody.
        bool isSpecialTask = false;
        int totalSpecialTask = 0;  // tasks still open
        // Shown before play, switched off by the begin button.
        Ref<GameObject> ShowTargetOnStart;
        // When set, killing every enemy does not complete the mission: the
        // level's own content completes it at the extraction point.
        Ref<GameObject> GoToExractionPoint;
        // The bomb planting site is still to be revealed: entry 0 of
        // bombObject goes off and entry 1 (the site) on.
        bool hasBombObj = false;
        std::vector<Ref<GameObject>> bombObject;
    };

    _Level currentLevel;
    int totalWaves = 0;
    int currentWave = 0;
    int totalEnemies = 0;
    int totalEnemiesLeft = 0;
    int totalWaveEnemy = 0;      // deaths still needed before the next wave
    int totalEnemeisKilled = 0;  // the result screen's kill count

    // The player tapped to play: count the enemies, show only the first
    // wave, and either preview the target or take the begin panel away.
    void SetIntialReference();
    GameObject* GetPlayerPos() const { return currentLevel.playerPos.get(); }
    int GetTotalEnemies() const { return totalEnemies; }
    int GetTotalEnemyLeft() const { return totalEnemiesLeft; }
    int GetTotalEnemiesKilled() const { return totalEnemeisKilled; }
    // One enemy died; special targets report true.
    void EnemyDead(bool isSpecialTask);
    void StartNextWave();
    // The mission is over: no enemy may go on fighting.
    void DisableAllEnemies();
    // A bomb was collected: reveal where to plant it (once).
    void ShowWhereIsToPlantTheBomb();

private:
    void CountEnemiesAndHideWaves();
    void ShowWave(int wave);
    // Deaths that release the group after `wave`.
    int DeathsToReleaseNextWave(int wave) const;
    void ShowTargetOrHideBeginPanel();
    // Special task done; true when it was the last one.
    bool CountDownSpecialTask();
    bool LevelEndsByKillingEveryone() const;
    void CompleteMission();

    // The three kinds of enemies that keep fighting on their own.
    static void DropTacticalAITargets();
    static void SwitchOffKitAICharacters();
    static void DisableMachineGunEnemies();
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::_LevelManager::_LevelType, {sortie::_LevelManager::_LevelType::Shooting, "Shooting"},
                  {sortie::_LevelManager::_LevelType::Sniper, "Sniper"})
