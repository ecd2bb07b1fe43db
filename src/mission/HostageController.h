#pragma once
// A character a level's special tasks are about: a hostage to rescue by
// standing against it for `StayTime` seconds (tagged "Hostage", which is how
// the kit's walker knows it), or a target to kill (`isToKill`, standing
// idle). Both can be shot or blown up: a death, hostage or target, counts
// as one special death toward the level and never fails the mission.
//
// A hostage placed as a child of a wave group counts as one of that wave's
// enemies, so by default it can be rescued only once it is the last one
// left (fewer than 2 left); `CanSaveFist` lets it be rescued earlier.
//
// A rescued hostage with a (switched off) NavMeshAgent gets up and runs back
// to where the player came into the level, and stands ("Idle") once there;
// one without stays where it was.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Animator;

class HostageController : public Component {
    SORTIE_TYPE(HostageController)
public:
    Ref<Animator> Anim;  // found at the first frame when empty; may stay empty
    // How long a rescued hostage takes to get up before it runs.
    static constexpr float kGetUpSeconds = 1;

    float StayTime = 3;
    bool CanSaveFist = false;
    bool isHostage = false;
    bool isToKill = false;
    float Health = 50;
    bool isDead = false;
    float tempStay = 0;
    bool HostageRescue = false;

    // Weapon and explosion damage (through the kit hooks).
    void GetDamage(float damage);
    // The player's walker: true every physics step it touches the hostage,
    // false when the contact ends.
    void PlayerEnterToRescue(bool touching);

    // Still to be rescued or killed.
    bool Waiting() const { return !isDead && !HostageRescue; }

    void OnFirstFrame() override;

private:
    void Rescued();
    Routine RunForSafety();
    void SetBool(const char* name, bool value);
    void SetTrigger(const char* name);
};

}  // namespace sortie
