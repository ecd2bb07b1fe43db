#pragma once
// Turns a soldier's hub events into parameters of its animator. The
// parameter names are the contract with the soldier's animator controller
// (content/assets/soldier/SoldierController.json): "Crouching", "Engaging",
// "Forwards", "Horizontal", "Fire", "Reloading", "RocketFire", the hit
// reactions ("Hit1", "Hit2", "Hit3" or whatever the body part names),
// "hitWhileCrouch" and the optional "Sprinting". A controller without one
// of them is warned about once by the animator and the setting is skipped.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Animator;
class Enemy_Controller;
class Enemy_Master;
class NavMeshAgent;
class SplineMover;

class Enemy_Animation : public Component {
    SORTIE_TYPE(Enemy_Animation)
public:
    Ref<Enemy_Master> enemyMaster;
    Ref<Animator> myAnimator;
    Ref<NavMeshAgent> nAgent;
    Ref<SplineMover> sMove;
    Ref<Enemy_Controller> controller;
    Ref<GameObject> myAIBodyTransform;
    bool sprinting = false;
    // Bones of a far soldier that is not fighting are posed every this many frames (1: every frame).
    int farPoseInterval = 4;
    bool setHashes = false;

    void SetAnimationToWalk();
    void SetAnimationToRun() {}
    void SetAnimationToIdle();
    void SetAnimationCrouching(bool crouching);
    void SetEngaging();
    void SetDisengage();
    void PlayFiringAnimation(bool isFire);
    void PlayReloadAnimation();
    void PlayRocketLauncherAmination();
    void HitAnimation(const std::string& hit);
    void SetAnimationToAttack() {}
    void SetAnimationToStruck(float /*dummy*/) {}
    void DisableAnimator() {}

    void StartSprinting() { SetSprinting(true); }
    void StopSprinting() { SetSprinting(false); }
    bool isSprinting() const { return sprinting; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;


private:
    void ChoosePoseDetail();
    bool engaging_ = false;
    void SetHashes();
    void SetSprinting(bool on);
    void Subscribe(bool on);
    bool subscribed_ = false;
};

}  // namespace sortie
