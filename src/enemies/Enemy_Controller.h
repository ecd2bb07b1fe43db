#pragma once
// A soldier's behaviour controller, on its root object, in three halves:
//   - alert and combat (Enemy_ControllerAlert.cpp): patrols until it is hit,
//     handed over by a parachute or alerted by the level, then runs its
//     cover script of firing, hiding and advancing between attack points;
//   - path movement (Enemy_ControllerPath.cpp): walks its path's waypoints
//     with the navigation agent by one of five loop types;
//   - weapon (Enemy_ControllerWeapon.cpp): while the combat routines set
//     isFiring, fires bullets at its target at a fixed rate with a random
//     aiming error, a clip and a reload pause, turning toward the target.
// It talks to the rest of the soldier only through its hub's events.
#include <string>
#include <vector>

#include "mission/MissionSoldiers.h"
#include "platform/core/Actions.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Routine.h"

namespace sortie {

class Enemy_Master;
class NavMeshAgent;
class PathManager;
class Renderer;

class Enemy_Controller : public Component, public MissionSoldier {
    SORTIE_TYPE(Enemy_Controller)
public:
    enum class EnemyState { Walking = 0, Running = 1, Shooting = 2, ChangePosition = 3, IdleState = 4 };
    enum class LoopType { none = 0, loop = 1, pingPong = 2, random = 3, AI = 4 };

    // --- alert and combat ---
    Ref<GameObject> Target;
    Ref<Enemy_Master> enemyMaster;
    Ref<NavMeshAgent> agent;
    EnemyState enemyState = EnemyState::Walking;
    bool isEnemyAert = false;
    float AlertTime = 1;
    bool WaitForAlert = true;
    Ref<PathManager> AttackingPoints;
    bool onStartFiring = false;
    bool onStartGoToCover = false;
    bool isHideAndFireOnly = false;
    bool isRocketLauncher = false;
    Ref<Component> RocketLauncher;  // an EnemyRocketLauncher
    std::vector<float> FireDelay{1, 2};
    std::vector<float> AttackDelay{1, 2};
    std::vector<int> Hide_And_Fire{0};
    int HideAndFireIndex = 0;
    int hideAndFire = 0;
    bool isFiring = false;
    bool PingPongWhileAttack = false;

    // --- path movement ---
    LoopType loopType = LoopType::none;
    Ref<PathManager> walkingPints;
    bool onStart = false;
    bool moveToPath = false;
    bool reverse = false;
    int startPoint = 0;
    int currentPoint = 0;
    bool closeLoop = false;
    bool updateRotation = true;
    std::vector<ActionList> events;
    bool EnemyPingPong = false;
    float WalkSpeed = 1;
    float RunningSpeed = 4;
    std::vector<float> PausedTime{1, 3};
    std::vector<Ref<GameObject>> waypoints;
    bool repeat = false;
    int rndIndex = 0;
    bool waiting = false;

    // --- weapon ---
    float FireRate = 0.09f;
    bool CanReload = false;
    int fireClip = 5;
    int totalClip = 0;
    float ReloadDelay = 1.5f;
    bool ReloadAnim = false;
    float TimeToFire = 0;
    float reloadTime = 0;
    float inaccuracy = 1;
    TemplateRef bulletObject;
    Ref<GameObject> bulletSpawn;
    Ref<GameObject> BulletMuzzle;
    Quat fireRotation{1, 0, 0, 0};

    // --- alert and combat ---
    void GetAlert();
    void SetEnemytoDefualtState() override;
    void StateCheck();
    void CanCrouching(int i);
    void PlayRandomAudio() {}
    Routine AgentAlertBeh();
    Routine AgentHideAndHide();
    Routine WaitInCover();

    // --- path movement ---
    void StartMove();
    void Stop();
    void Pause(float seconds);
    void Resume();
    void SetPath(Ref<PathManager> path);
    void Reverse();
    void ResetToStart();
    void GoToWaypoint(int index);
    void AgentGoToWaypoint(int index);
    void ChangeSpeed(float value);
    void OnWaypointChange(int index);
    void RandomizeWaypoints();
    Routine Move();
    Routine AgentMove();
    Routine NextWaypoint();
    Routine AgentNextWaypoint();
    Routine ReachedEnd();
    Routine WaitForDestination();
    Routine Wait(float seconds);

    // --- weapon ---
    void StartFiring();
    void RotateTowardTarget();

    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // Combat phases (Enemy_ControllerAlert.cpp).
    Routine FirstFiringPhase();
    Routine SecondFiringPhase();
    Routine RocketFiringPhase();
    Routine Hide();
    float RandomIn(const std::vector<float>& range) const;
    void StartCombatStep();
    // Path helpers (Enemy_ControllerPath.cpp).
    GameObject* ChooseNextWaypoint(bool backwards);
    bool AtEndOfPath() const;
    void SendAgentTo(GameObject* waypoint);
    void PlaceAgentAt(GameObject* waypoint);
    void LetAgentMove();
    void StopAgent();
    int WaypointCount() const { return static_cast<int>(waypoints.size()); }
    // Weapon helpers (Enemy_ControllerWeapon.cpp).
    void FiringLoop(float dt);
    void ShowMuzzleFlash(bool on);
    Vec3 AimPoint() const;
    void FireRocket();
    void Raise(void (Enemy_Master::*call)());

    Ref<Renderer> muzzleRenderer_;  // switched every frame: looked up once
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::Enemy_Controller::EnemyState, {sortie::Enemy_Controller::EnemyState::Walking, "Walking"},
                  {sortie::Enemy_Controller::EnemyState::Running, "Running"},
                  {sortie::Enemy_Controller::EnemyState::Shooting, "Shooting"},
                  {sortie::Enemy_Controller::EnemyState::ChangePosition, "ChangePosition"},
                  {sortie::Enemy_Controller::EnemyState::IdleState, "IdleState"})
SORTIE_ENUM_NAMES(sortie::Enemy_Controller::LoopType, {sortie::Enemy_Controller::LoopType::none, "none"},
                  {sortie::Enemy_Controller::LoopType::loop, "loop"},
                  {sortie::Enemy_Controller::LoopType::pingPong, "pingPong"},
                  {sortie::Enemy_Controller::LoopType::random, "random"},
                  {sortie::Enemy_Controller::LoopType::AI, "AI"})
