/*
 * Brings a soldier down under a parachute and hands it over to its own behaviour, and walks agents
 * round a list of points. ParachuteEnemy moves through flags: isParachuteActive opens the frame
 * work, isShooting adds fire, parachuteMove marks the parachute as released, and isDead ends it
 * all. Routines handle the timed steps, while IsShoot, UnPEnemyParachute and IfDieInAir are
 * entered from outside, so each flag must hold whatever order they come in. Patrol alternates
 * between walking, watched in OnFrame, and holding, timed in WaitAndGo.
 */
#include "vehicles/ParachuteEnemy.h"

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "mission/InGameController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/waypoints/SplineMover.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/render/Renderer.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(ParachuteEnemy) {
    t.field("delay", &ParachuteEnemy::delay).atLeast(0)
        .field("parachuteMesh", &ParachuteEnemy::parachuteMesh)
        .field("EnemyTransform", &ParachuteEnemy::EnemyTransform)
        .field("navigationAgent", &ParachuteEnemy::navigationAgent)
        .field("enemyController", &ParachuteEnemy::enemyController)
        .field("enemyMaster", &ParachuteEnemy::enemyMaster)
        .field("Target", &ParachuteEnemy::Target)
        .field("FireRate", &ParachuteEnemy::FireRate).atLeast(0)
        .field("DelaySwitchToEC", &ParachuteEnemy::DelaySwitchToEC).atLeast(0)
        .method("IsShoot", &ParachuteEnemy::IsShoot)
        .method("UnPEnemyParachute", &ParachuteEnemy::UnPEnemyParachute)
        .method("IfDieInAir", &ParachuteEnemy::IfDieInAir);
}

SORTIE_REGISTER(Patrol) {
    t.field("BaseAcceleration", &Patrol::BaseAcceleration)
        .field("BaseSpeed", &Patrol::BaseSpeed)
        .field("StoppingDistance", &Patrol::StoppingDistance)
        .field("StopThresholdDistance", &Patrol::StopThresholdDistance)
        .field("PatrolHoldTime", &Patrol::PatrolHoldTime).atLeast(0)
        .field("PatrolPositions", &Patrol::PatrolPositions)
        .field("startOnFirstFrame", &Patrol::startOnFirstFrame);
}

// ------------------------------------------------------------------ parachute

// The soldier hangs here with its own behaviour and agent off until it lands.
void ParachuteEnemy::OnCreated() {
    if (Enemy_Controller* controller = enemyController.get()) controller->SetEnabled(false);
    if (NavMeshAgent* agent = navigationAgent.get()) agent->SetEnabled(false);
}

void ParachuteEnemy::OnEnabled() { Subscribe(true); }
// Unsubscribing matters after the landing: the handover disables this component, and the soldier's
// later death on the ground must not run IfDieInAir.
void ParachuteEnemy::OnDisabled() { Subscribe(false); }

// The soldier's death while it still hangs here is a death in the air.
void ParachuteEnemy::Subscribe(bool on) {
    Enemy_Master* hub = enemyMaster.get();
    // subscribed_ keeps the handler from being added twice; without a hub nothing is recorded, and
    // only the check in OnFrame notices a death.
    if (!hub || on == subscribed_) return;
    subscribed_ = on;
    if (on)
        hub->EventEnemyDie += EnemyHandler<&ParachuteEnemy::IfDieInAir>(this);
    else
        hub->EventEnemyDie -= EnemyHandler<&ParachuteEnemy::IfDieInAir>(this);
}

void ParachuteEnemy::OnFirstFrame() {
    // An authored target wins, then the mission's player, then the object tagged "Player".
    if (!Target)
        if (InGameController* mission = InGameController::Instance()) Target = mission->Player;
    if (!Target) Target = Engine::Current().FindWithTag("Player");
    Parachute = &gameObject();
    if (GameObject* mesh = parachuteMesh.get()) mesh->SetActive(false);
    if (GameObject* body = EnemyTransform.get()) body->SetActive(false);
    StartRoutine("ActiveParachute", ActiveParachute());
}

Routine ParachuteEnemy::ActiveParachute() {
    co_await WaitSeconds(delay);
    if (GameObject* mesh = parachuteMesh.get()) mesh->SetActive(true);
    if (GameObject* body = EnemyTransform.get()) body->SetActive(true);
    if (SplineMover* mover = gameObject().Find<SplineMover>()) mover->SetEnabled(true);
    // Set last: until now OnFrame neither aims, fires nor drifts.
    isParachuteActive = true;
}

// Once the soldier has been moved out from under the parachute, its death no longer counts here.
// An empty reference does count as a death, which is why OnFrame asks only while parachuteMove is
// false.
bool ParachuteEnemy::SoldierDiedHere() const {
    const Enemy_Controller* controller = enemyController.get();
    if (!controller) return true;  // gone: replaced by its body
    return controller->transform().IsChildOf(&transform()) && !mission_soldiers::IsLivingSoldier(controller->gameObject());
}

bool ParachuteEnemy::IsAlive() const {
    const Enemy_Controller* controller = enemyController.get();
    // A landed soldier is no longer a child, so the parachute stops counting as an enemy even
    // while the soldier lives on.
    if (isDead || !controller || !controller->transform().IsChildOf(&transform())) return false;
    return mission_soldiers::IsLivingSoldier(controller->gameObject());
}

void ParachuteEnemy::IsShoot() {
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyEngage();
    isShooting = true;
}

// The death check stands before the isParachuteActive gate so that a soldier killed before it
// appears is noticed too. IfDieInAir sets isDead, so the check does not call it again on later
// frames.
void ParachuteEnemy::OnFrame() {
    // A soldier that died still hanging here (its hub may say so too).
    if (!isDead && !parachuteMove && SoldierDiedHere()) IfDieInAir();
    if (!isParachuteActive) return;
    GameObject* target = Target.get();
    GameObject* body = EnemyTransform.get();
    if (target && !isDead && body) {
        const Vec3 to = target->transform().position() - body->transform().position();
        // A vector of almost no length cannot be normalized into a direction, so the old rotation
        // is kept.
        if (glm::length(to) > 1e-4f) body->transform().SetRotation(math::LookRotation(glm::normalize(to)));
    }
    if (isShooting && !isDead) {
        bool fired = false;
        TimeToFire += Time::deltaTime();
        // FireRate is the number of seconds between shots, not shots per second: at 0.25 with
        // frames of 0.08, the fourth frame (0.32) fires.
        if (TimeToFire > FireRate) {
            TimeToFire = 0;
            fired = FireBullet();
        }
        if (Enemy_Controller* controller = enemyController.get())
            if (GameObject* flash = controller->BulletMuzzle.get())
                if (Renderer* r = flash->Find<Renderer>()) r->SetEnabled(fired);
    }
    if (GameObject* parachute = Parachute.get(); parachute && parachuteMove) {
        Transform& p = parachute->transform();
        const float step = 2 * Time::deltaTime();
        // The released parachute rises and backs away at 2 units a second each: a frame of 0.05
        // moves it 0.1 up and 0.1 back.
        p.SetPosition(p.position() + transform().up() * step - transform().forward() * step);
    }
}

// Returns true only when a bullet was really spawned. The hub hears of the shot before the
// template and spawn point are checked, so its listeners react even if no bullet follows.
bool ParachuteEnemy::FireBullet() {
    Enemy_Master* hub = enemyMaster.get();
    Enemy_Controller* controller = enemyController.get();
    if (!hub || !controller) return false;
    hub->CallEventEnemyFire(true);
    GameObject* spawn = controller->bulletSpawn.get();
    if (!controller->bulletObject || !spawn) return false;
    GameObject* bullet = Spawn(controller->bulletObject, spawn->transform().position(), spawn->transform().rotation());
    if (!bullet) return false;
    if (GameObject* target = Target.get()) {
        // Aims one unit above the target's origin; without a target the bullet keeps the spawn
        // point's rotation.
        const Vec3 to = target->transform().position() + Vec3(0, 1, 0) - bullet->transform().position();
        if (glm::length(to) > 1e-4f) bullet->transform().SetRotation(math::LookRotation(glm::normalize(to)));
    }
    ++shotsFired_;
    return true;
}

// Let go where it is: the soldier stays in the parachute's parent (its
// wave), so it is still one of the wave's enemies on the ground.
void ParachuteEnemy::UnPEnemyParachute() {
    // Parachute is filled in on the first frame, so a landing call before that does nothing, as
    // does one after death.
    if (!Parachute || isDead) return;
    // The soldier must leave the parachute before ActiveEnemyController destroys it, or it would
    // be destroyed as its child.
    if (Enemy_Controller* controller = enemyController.get())
        controller->transform().SetParent(transform().parent(), /*keepWorldPlacement=*/true);
    if (NavMeshAgent* agent = navigationAgent.get()) agent->SetEnabled(true);
    // isShooting stays set, so the soldier keeps firing from here until its own controller takes
    // over.
    StartRoutine("ActiveEnemyController", ActiveEnemyController());
    parachuteMove = true;
}

Routine ParachuteEnemy::ActiveEnemyController() {
    co_await WaitSeconds(DelaySwitchToEC);
    if (!isDead) {
        // Firing from here ends before the controller starts, so the two never drive the soldier
        // together.
        isShooting = false;
        if (Enemy_Controller* controller = enemyController.get()) {
            controller->SetEnabled(true);
            controller->GetAlert();
        }
        SetEnabled(false);
    }
    // Comes last because Parachute is this component's own object.
    if (GameObject* parachute = Parachute.get()) Destroy(parachute);
}

void ParachuteEnemy::IfDieInAir() {
    isDead = true;
    // Cancels a pending appearance or handover, so a dead soldier is not shown or switched on
    // later.
    StopAllRoutines();
    if (GameObject* parachute = Parachute.get())
        if (SplineMover* mover = parachute->Find<SplineMover>()) {
            mover->Stop();
            mover->SetEnabled(false);
        }
    // Must be read before isShooting is cleared below. Only a soldier that had begun to fire
    // releases its parachute, which drifts for 3 seconds, about 6 units up, before it goes.
    if (isShooting) {
        parachuteMove = true;
        if (GameObject* parachute = Parachute.get()) Destroy(parachute, 3);
    }
    isShooting = false;
}

// ------------------------------------------------------------------ patrol

void Patrol::OnCreated() {
    _agent = gameObject().Find<NavMeshAgent>();
    // An empty list must not get through: WaitAndGo takes a remainder by its size.
    if (!_agent || PatrolPositions.empty()) {
        LogWarning("Patrol \"" + gameObject().name + "\": " +
                   (!_agent ? "no navigation agent on the object" : "no patrol positions") + "; the object is removed");
        Destroy(&gameObject());
    }
}

// Nothing else would start the round: on its first frame the patrol sets off
// for its first position (the round then goes 1, 2, ..., 0, 1, ...).
void Patrol::OnFirstFrame() {
    NavMeshAgent* agent = _agent.get();
    if (!agent) return;
    agent->acceleration = BaseAcceleration;
    agent->speed = BaseSpeed;
    agent->stoppingDistance = StoppingDistance;
    // With startOnFirstFrame off, _moving stays false and OnFrame has nothing to do.
    if (startOnFirstFrame && !PatrolPositions.empty()) {
        agent->SetDestination(PatrolPositions[0]);
        _moving = true;
    }
}

void Patrol::OnFrame() {
    NavMeshAgent* agent = _agent.get();
    if (!_moving || !agent) return;
    // Arrival is judged by StopThresholdDistance, not by the agent's own stopping distance.
    if (math::Distance(transform().position(), agent->destination()) < StopThresholdDistance)
        StartRoutine("WaitAndGo", WaitAndGo());
}

Routine Patrol::WaitAndGo() {
    // Cleared before the wait; otherwise each frame spent at the point would start another wait.
    _moving = false;
    co_await WaitSeconds(PatrolHoldTime);
    // With three positions the index goes 0, 1, 2, 0; with a single one it stays 0 and the same
    // destination is set again.
    _patrolPositionIndex = (_patrolPositionIndex + 1) % static_cast<int>(PatrolPositions.size());
    if (NavMeshAgent* agent = _agent.get()) agent->SetDestination(PatrolPositions[static_cast<size_t>(_patrolPositionIndex)]);
    _moving = true;
}

}  // namespace sortie
