/*
 * Settles a character as killed, through GetDamage, or rescued, through PlayerEnterToRescue, and
 * passes the result on to the level. A rescue gathers tempStay while the player stays in contact,
 * then hands over to Rescued, which lowers totalSpecialTask and may start the run to the spawn
 * point. isDead and HostageRescue keep a settled character from being hurt again, and both endings
 * finish with a delayed Destroy.
 */
#include "mission/HostageController.h"

#include <cmath>

#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/OffScreenController.h"
#include "mission/_LevelManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace sortie {

SORTIE_REGISTER(HostageController) {
    t.field("Anim", &HostageController::Anim)
        .field("StayTime", &HostageController::StayTime)
        .atLeast(0)
        .field("CanSaveFist", &HostageController::CanSaveFist)
        .field("isHostage", &HostageController::isHostage)
        .field("isToKill", &HostageController::isToKill)
        .field("Health", &HostageController::Health)
        .field("isDead", &HostageController::isDead)
        .field("tempStay", &HostageController::tempStay)
        .field("HostageRescue", &HostageController::HostageRescue)
        .method("GetDamage", &HostageController::GetDamage)
        .method("PlayerEnterToRescue", &HostageController::PlayerEnterToRescue);
}

namespace {
_LevelManager* Level() {
    InGameController* mission = InGameController::Instance();
    return mission ? mission->_levelManager.get() : nullptr;
}

InGameUIController* Hud() {
    InGameController* mission = InGameController::Instance();
    return mission ? dynamic_cast<InGameUIController*>(mission->ref_InGameUIController.get()) : nullptr;
}

// Its arrow and its minimap icon go with the character.
void Unmark(GameObject& character) {
    if (OffScreenObject* marker = character.Find<OffScreenObject>()) marker->RemoveObjectFromScreenAfterDead();
    if (MinimapItem* icon = character.Find<MinimapItem>(); icon && !icon->removed()) icon->DestroyItem();
}
}  // namespace

void HostageController::OnFirstFrame() {
    if (!Anim) Anim = gameObject().Find<Animator>();
    // The object's own animator is preferred to one in its children; with neither, SetBool and
    // SetTrigger do nothing.
    if (!Anim) Anim = gameObject().FindInChildren<Animator>(true);
    if (isToKill) SetBool("Idle", true);
}

void HostageController::SetBool(const char* name, bool value) {
    if (Animator* a = Anim.get()) a->SetBool(name, value);
}

void HostageController::SetTrigger(const char* name) {
    if (Animator* a = Anim.get()) a->SetTrigger(name);
}

void HostageController::GetDamage(float damage) {
    // A rescued hostage has been counted already: a stray round on its way
    // out must not count it a second time.
    if (isDead || HostageRescue || !std::isfinite(damage)) return;
    Health -= damage;
    // Exactly zero kills: 10 Health less 10 damage is 0. isDead is set before the level is told,
    // so a further hit returns at the top.
    if (Health > 0) return;
    isDead = true;
    SetTrigger("Die");
    if (isHostage) tempStay = 0;
    Ref<HostageController> self(this);
    Unmark(gameObject());
    if (_LevelManager* level = Level()) {
        level->EnemyDead(true);
        if (level->currentLevel.totalSpecialTask <= 0) level->DisableAllEnemies();
    }
    // The level calls above may have removed this object, so it is touched again only if it is
    // still there.
    if (!self) return;
    if (isHostage)
        if (InGameUIController* hud = Hud()) hud->ResouceBar(false, 0);
    Engine::Current().Destroy(&gameObject(), 5);
}

void HostageController::PlayerEnterToRescue(bool touching) {
    if (!isHostage || !Waiting()) return;
    InGameUIController* hud = Hud();
    if (!touching) {
        tempStay = 0;
        if (hud) hud->ResouceBar(false, 0);
        return;
    }
    _LevelManager* level = Level();
    const int left = level ? level->totalEnemiesLeft : 0;
    // With two or more enemies left the stay does not count unless CanSaveFist is set. Time
    // already gathered is kept, and having no level counts as zero enemies.
    if (left >= 2 && !CanSaveFist) return;
    // Adds one physics step per call, so it relies on one call per fixed step: at 0.02 s, a
    // StayTime of 3 takes 150 calls.
    tempStay += Time::fixedDeltaTime();
    if (hud) hud->ResouceBar(true, tempStay);
    // (Steps of 0.02 s add up to a hair under whole seconds in floats.)
    if (tempStay >= StayTime - 1e-4f) Rescued();
}

void HostageController::Rescued() {
    if (InGameUIController* hud = Hud()) hud->ResouceBar(false, 0);
    // Set before the level and mission are told, so GetDamage refuses any hit from here on.
    HostageRescue = true;
    Ref<HostageController> self(this);
    Unmark(gameObject());
    if (_LevelManager* level = Level()) {
        --level->currentLevel.totalSpecialTask;
        if (level->currentLevel.totalSpecialTask <= 0) {
            if (InGameController* mission = InGameController::Instance()) mission->MissionComplete();
            level->DisableAllEnemies();
        }
    }
    if (!self) return;
    SetTrigger("ThankFull");
    if (gameObject().Find<NavMeshAgent>()) StartRoutine("RunForSafety", RunForSafety());
    // The delay runs alongside RunForSafety and does not wait for the hostage to arrive.
    Engine::Current().Destroy(&gameObject(), 10);
}

// Up on its feet first, then off to the level's spawn point over the
// navigation mesh; standing still once there (or if there is no way).
Routine HostageController::RunForSafety() {
    co_await WaitSeconds(kGetUpSeconds);
    // Looked up after the wait, since the level may have changed or gone by then.
    _LevelManager* level = Level();
    GameObject* spawn = level ? level->GetPlayerPos() : nullptr;
    NavMeshAgent* agent = gameObject().Find<NavMeshAgent>();
    if (!spawn || !agent) {
        SetBool("Idle", true);
        co_return;
    }
    // Counted and out of the fight: it runs past the player rather than
    // shoving them about.
    if (Collider* body = gameObject().Find<Collider>()) body->SetEnabled(false);
    // The agent is enabled before it is given a destination; if that is refused, the hostage
    // stands idle.
    agent->SetEnabled(true);
    if (!agent->SetDestination(spawn->transform().position())) {
        SetBool("Idle", true);
        co_return;
    }
    // A Ref, because the wait can span many frames: if the agent goes away, the condition reads
    // null and ends the wait.
    Ref<NavMeshAgent> runner(agent);
    co_await WaitUntil([runner] { return !runner || runner->remainingDistance() <= runner->stoppingDistance; });
    SetBool("Idle", true);
}

}  // namespace sortie
