#pragma once
// A soldier dropped in by parachute. The component sits on the parachute,
// whose spline mover flies the descent path; the soldier (a whole soldier
// enemy with its hub, behaviour controller and navigation agent) hangs under
// it with its behaviour controller and agent switched off. After `delay` the
// parachute and soldier appear and descend; from the path's IsShoot event the
// soldier turns to the player and fires while descending; at the landing
// event it is let go where it is (under the parachute's own parent, so its
// wave still holds it), the empty parachute drifts away, and DelaySwitchToEC
// seconds later the soldier's own behaviour takes over, already alert. A
// soldier killed in the air (its hub's death, or IfDieInAir) stops the descent.
//
// Patrol walks an agent round a list of positions, holding at each.
#include <vector>

#include "mission/MissionSoldiers.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Enemy_Controller;
class Enemy_Master;
class NavMeshAgent;

class ParachuteEnemy : public Component, public MissionLivingEnemy {
    SORTIE_TYPE(ParachuteEnemy)
public:
    float delay = 3;
    Ref<GameObject> parachuteMesh;
    Ref<GameObject> Parachute;
    Ref<GameObject> EnemyTransform;
    Ref<NavMeshAgent> navigationAgent;
    Ref<Enemy_Controller> enemyController;
    Ref<Enemy_Master> enemyMaster;
    Ref<GameObject> Target;
    float FireRate = 0.3f;
    float DelaySwitchToEC = 3;
    bool isParachuteActive = false;
    float TimeToFire = 0;
    bool isShooting = false;
    bool parachuteMove = false;
    bool isDead = false;

    void IsShoot();
    void UnPEnemyParachute();
    void IfDieInAir();
    int shotsFired() const { return shotsFired_; }
    // Counts as a living enemy while its soldier hangs under it alive.
    bool IsAlive() const override;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine ActiveParachute();
    Routine ActiveEnemyController();
    bool FireBullet();
    bool SoldierDiedHere() const;
    void Subscribe(bool on);

    bool subscribed_ = false;
    int shotsFired_ = 0;
};

class Patrol : public Component {
    SORTIE_TYPE(Patrol)
public:
    float BaseAcceleration = 10;
    float BaseSpeed = 5;
    float StoppingDistance = 0;
    float StopThresholdDistance = 0.1f;
    float PatrolHoldTime = 0;
    std::vector<Vec3> PatrolPositions;
    // Begins walking to the first position by itself (see the .cpp).
    bool startOnFirstFrame = true;

    int patrolPositionIndex() const { return _patrolPositionIndex; }
    bool moving() const { return _moving; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine WaitAndGo();

    Ref<NavMeshAgent> _agent;
    int _patrolPositionIndex = 0;
    bool _moving = false;
};

}  // namespace sortie
