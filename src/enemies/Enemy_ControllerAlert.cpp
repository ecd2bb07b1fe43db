// Enemy_Controller, alert and combat: how a soldier becomes alert and the
// cover script it runs from then on.
#include "enemies/Enemy_Controller.h"

#include "enemies/Enemy_Master.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/kits/waypoints/PathManager.h"
#include "platform/navigation/NavMeshAgent.h"

namespace sortie {

// The strings carry each member's registered name, spelling included, so renaming a member in C++
// does not rename it for anything that looks it up by string.
SORTIE_REGISTER(Enemy_Controller) {
    t.field("Target", &Enemy_Controller::Target)
        .field("enemyState", &Enemy_Controller::enemyState)
        .field("AlertTime", &Enemy_Controller::AlertTime)
        .field("WaitForAlert", &Enemy_Controller::WaitForAlert)
        .field("AttackingPoints", &Enemy_Controller::AttackingPoints)
        .field("onStartFiring", &Enemy_Controller::onStartFiring)
        .field("onStartGoToCover", &Enemy_Controller::onStartGoToCover)
        .field("isHideAndFireOnly", &Enemy_Controller::isHideAndFireOnly)
        .field("isRocketLauncher", &Enemy_Controller::isRocketLauncher)
        .field("RocketLauncher", &Enemy_Controller::RocketLauncher)
        .field("FireDelay", &Enemy_Controller::FireDelay)
        .field("AttackDelay", &Enemy_Controller::AttackDelay)
        .field("Hide_And_Fire", &Enemy_Controller::Hide_And_Fire)
        .field("PingPongWhileAttack", &Enemy_Controller::PingPongWhileAttack)
        .field("loopType", &Enemy_Controller::loopType)
        .field("walkingPints", &Enemy_Controller::walkingPints)
        .field("onStart", &Enemy_Controller::onStart)
        .field("moveToPath", &Enemy_Controller::moveToPath)
        .field("reverse", &Enemy_Controller::reverse)
        .field("startPoint", &Enemy_Controller::startPoint)
        .field("closeLoop", &Enemy_Controller::closeLoop)
        .field("updateRotation", &Enemy_Controller::updateRotation)
        .field("events", &Enemy_Controller::events)
        .field("EnemyPingPong", &Enemy_Controller::EnemyPingPong)
        .field("WalkSpeed", &Enemy_Controller::WalkSpeed)
        .field("RunningSpeed", &Enemy_Controller::RunningSpeed)
        .field("PausedTime", &Enemy_Controller::PausedTime)
        .field("FireRate", &Enemy_Controller::FireRate)
        .field("CanReload", &Enemy_Controller::CanReload)
        .field("fireClip", &Enemy_Controller::fireClip)
        .field("ReloadDelay", &Enemy_Controller::ReloadDelay)
        .field("inaccuracy", &Enemy_Controller::inaccuracy)
        .field("bulletObject", &Enemy_Controller::bulletObject)
        .field("bulletSpawn", &Enemy_Controller::bulletSpawn)
        .field("BulletMuzzle", &Enemy_Controller::BulletMuzzle)
        .method("GetAlert", &Enemy_Controller::GetAlert)
        .method("SetEnemytoDefualtState", &Enemy_Controller::SetEnemytoDefualtState)
        .method("StartMove", &Enemy_Controller::StartMove)
        .method("Stop", &Enemy_Controller::Stop)
        .method("Pause", &Enemy_Controller::Pause)
        .method("Resume", &Enemy_Controller::Resume)
        .method("Reverse", &Enemy_Controller::Reverse)
        .method("ResetToStart", &Enemy_Controller::ResetToStart)
        .method("GoToWaypoint", &Enemy_Controller::GoToWaypoint)
        .method("AgentGoToWaypoint", &Enemy_Controller::AgentGoToWaypoint)
        .method("ChangeSpeed", &Enemy_Controller::ChangeSpeed)
        .method("RandomizeWaypoints", &Enemy_Controller::RandomizeWaypoints)
        .method("PlayRandomAudio", &Enemy_Controller::PlayRandomAudio);
}

namespace {
// A rocket phase has no random part: 1.0 + 0.2 + 2.0 = 3.2 seconds each time, both in the cover
// script and in the hide-and-fire loop.
constexpr float kRocketAim = 1.0f;     // seconds of aiming before the launch warning
constexpr float kRocketWarning = 0.2f; // between the warning and the shot
constexpr float kRocketRecover = 2.0f; // after the shot
constexpr float kCrouchDown = 0.2f;
// FirstFiringPhase polls the pause at this interval, so firing can outlast the drawn delay by
// about a tenth of a second.
constexpr float kFiringCheck = 0.1f;
}  // namespace

// Does nothing when the soldier has no hub. It fits only events without arguments, which is why
// the crouching event is called on the hub directly.
void Enemy_Controller::Raise(void (Enemy_Master::*call)()) {
    if (Enemy_Master* hub = enemyMaster.get()) (hub->*call)();
}

// Content that forgot the second entry of a range gets its one value.
float Enemy_Controller::RandomIn(const std::vector<float>& range) const {
    if (range.empty()) return 0;
    if (range.size() == 1) return range[0];
    return Random::Range(range[0], range[1]);
}

// ------------------------------------------------------------------ alert

void Enemy_Controller::GetAlert() {
    // A repeated alert is ignored until SetEnemytoDefualtState clears the flag; otherwise each new
    // hit would send the soldier back to the start of its attack path.
    if (isEnemyAert) return;
    isEnemyAert = true;
    // This kind never walks to attack points. Stop has to come before StartRoutine, because it
    // ends every routine of the controller, including one just started.
    if (isHideAndFireOnly) {
        enemyState = EnemyState::IdleState;
        Stop();
        Raise(&Enemy_Master::CallEventEnemyIdle);
        StartRoutine("AgentHideAndHide", AgentHideAndHide());
        return;
    }
    // The state is set before ChangeSpeed, which reads it to pick stopping distance and braking. A
    // soldier that fires on the approach walks, and FiringLoop keeps turning it toward the target.
    if (onStartFiring && !isRocketLauncher) {
        enemyState = EnemyState::Walking;
        ChangeSpeed(WalkSpeed);
    } else {
        enemyState = EnemyState::Running;
        ChangeSpeed(RunningSpeed);
    }
    // StartMove stops routines only after it has found a usable path, so this call is what ends
    // the patrol even when AttackingPoints is unset. With moveToPath set, the soldier travels to
    // the first attack point instead of being placed on it.
    Stop();
    walkingPints = AttackingPoints;
    moveToPath = true;
    StartMove();
}

// FiringLoop reads isFiring every frame and Stop does not touch it, so ending the routines alone
// would leave the gun firing.
void Enemy_Controller::SetEnemytoDefualtState() {
    isFiring = false;
    isEnemyAert = false;
    Stop();
    enemyState = EnemyState::Walking;
}

// Takes the next entry of the script into hideAndFire and moves the index on, wrapping at the end:
// {1, 0} gives 1, 0, 1 and so on. After the first burst, 0 advances to the next attack point, 1
// hides and fires again, 2 hides once, and 3 goes straight to the end-of-path check.
void Enemy_Controller::StateCheck() {
    if (Hide_And_Fire.empty()) {
        hideAndFire = 3;  // no script: fire where it stands
        return;
    }
    // Brings an index that no longer fits the script back to its start, before it is used as a
    // subscript.
    if (HideAndFireIndex < 0 || HideAndFireIndex >= static_cast<int>(Hide_And_Fire.size())) HideAndFireIndex = 0;
    hideAndFire = Hide_And_Fire[static_cast<size_t>(HideAndFireIndex)];
    HideAndFireIndex = (HideAndFireIndex + 1) % static_cast<int>(Hide_And_Fire.size());
}

// Only script value 3 is fired crouched; the other values raise the event with false.
void Enemy_Controller::CanCrouching(int i) {
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(i == 3);
}

void Enemy_Controller::StartCombatStep() { StartRoutine("AgentAlertBeh", AgentAlertBeh()); }

// ------------------------------------------------------------------ phases

Routine Enemy_Controller::FirstFiringPhase() {
    if (isRocketLauncher) {
        co_await RocketFiringPhase();
        co_return;
    }
    // Pause halts the agent and starts the timer that later clears waiting, so the loop below ends
    // by itself. A drawn delay of 1.5 keeps the soldier firing until the first check after 1.5
    // seconds.
    Pause(RandomIn(FireDelay));
    Raise(&Enemy_Master::CallEventEnemyEngage);
    CanCrouching(hideAndFire);
    isFiring = true;
    enemyState = EnemyState::Shooting;
    while (waiting) co_await WaitSeconds(kFiringCheck);
}

// Waits out the delay itself instead of going through Pause. It leaves isFiring set; AgentAlertBeh
// clears it afterwards.
Routine Enemy_Controller::SecondFiringPhase() {
    enemyState = EnemyState::Shooting;
    CanCrouching(hideAndFire);
    Raise(&Enemy_Master::CallEventEnemyEngage);
    isFiring = true;
    co_await WaitSeconds(RandomIn(FireDelay));
}

Routine Enemy_Controller::RocketFiringPhase() {
    Raise(&Enemy_Master::CallEventEnemyEngage);
    CanCrouching(hideAndFire);
    // FiringLoop skips its timed shots for a rocket soldier, so this flag launches nothing; the
    // one shot comes from FireRocket.
    isFiring = true;
    // While the state is Shooting, FiringLoop turns the soldier toward the target each frame, so
    // it keeps tracking through the aiming time.
    enemyState = EnemyState::Shooting;
    co_await WaitSeconds(kRocketAim);
    Raise(&Enemy_Master::CallEventEnemyRocketLauncher);
    co_await WaitSeconds(kRocketWarning);
    FireRocket();
    co_await WaitSeconds(kRocketRecover);
}

// The crouch comes first and the disengage event 0.2 seconds later, then the AttackDelay in cover.
// Callers clear isFiring beforehand, since nothing here stops the gun.
Routine Enemy_Controller::Hide() {
    enemyState = EnemyState::IdleState;
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(true);
    co_await WaitSeconds(kCrouchDown);
    Raise(&Enemy_Master::CallEventSetDisengage);
    co_await WaitSeconds(RandomIn(AttackDelay));
}

// ------------------------------------------------------------------ the cover script

Routine Enemy_Controller::WaitInCover() {
    // Started by AgentMove on arrival when onStartGoToCover is set: the soldier sits out one
    // AttackDelay before its first combat step.
    Raise(&Enemy_Master::CallEventSetDisengage);
    if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(true);
    enemyState = EnemyState::IdleState;
    co_await WaitSeconds(RandomIn(AttackDelay));
    StartCombatStep();
}

// One step of the script at the current attack point. With {1, 0} it reads 1, fires, hides, fires
// again, then reads 0 and runs to the next point; the step after that reads 1 again. With {1} the
// second read is also 1, so it hides and starts over at the same point.
Routine Enemy_Controller::AgentAlertBeh() {
    StateCheck();
    OnWaypointChange(currentPoint);
    co_await EndOfFrame();

    co_await FirstFiringPhase();
    isFiring = false;

    if (hideAndFire == 1) {
        co_await Hide();
        if (isRocketLauncher) co_await RocketFiringPhase();
        else co_await SecondFiringPhase();
        // Reads a further entry within the same step, so a 0 or 2 found here is carried out by the
        // checks below.
        StateCheck();
        isFiring = false;
        if (hideAndFire == 1) {
            co_await Hide();
            StartCombatStep();
            // Leaves before the end-of-path check: the soldier has not moved, so ReachedEnd must
            // not flip the direction.
            co_return;
        }
    }
    if (hideAndFire == 0) {
        Raise(&Enemy_Master::CallEventSetDisengage);
        if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(false);
        enemyState = EnemyState::Running;
        // ReachedEnd flips repeat at each end. Without PingPongWhileAttack the index is clamped,
        // so a soldier at the last point stays there.
        const bool back = PingPongWhileAttack && repeat;
        SendAgentTo(ChooseNextWaypoint(back));
        co_await WaitForDestination();
    }
    if (hideAndFire == 2) co_await Hide();

    // For the AI loop type, ReachedEnd flips repeat and then starts the next combat step itself,
    // so the script goes on either way.
    if (AtEndOfPath()) StartRoutine("ReachedEnd", ReachedEnd());
    else StartCombatStep();
}

Routine Enemy_Controller::AgentHideAndHide() {
    // Has no exit of its own; Stop ends it. The fixed crouch wait suspends every pass even if the
    // delay ranges are empty.
    for (;;) {
        // The reaction delay applies once, since the flag is cleared after it.
        if (isEnemyAert && WaitForAlert) {
            co_await WaitSeconds(AlertTime);
            WaitForAlert = false;
        }
        Raise(&Enemy_Master::CallEventEnemyEngage);
        if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(false);
        isFiring = true;
        enemyState = EnemyState::Shooting;
        if (isRocketLauncher) {
            co_await WaitSeconds(kRocketAim);
            Raise(&Enemy_Master::CallEventEnemyRocketLauncher);
            co_await WaitSeconds(kRocketWarning);
            FireRocket();
            co_await WaitSeconds(kRocketRecover);
        } else {
            co_await WaitSeconds(RandomIn(FireDelay));
        }
        // Cleared before the crouch, so no more timed rounds leave while the soldier ducks.
        isFiring = false;
        if (Enemy_Master* hub = enemyMaster.get()) hub->CallEventEnemyCrouching(true);
        co_await WaitSeconds(kCrouchDown);
        Raise(&Enemy_Master::CallEventSetDisengage);
        enemyState = EnemyState::IdleState;
        co_await WaitSeconds(RandomIn(AttackDelay));
    }
}

}  // namespace sortie
