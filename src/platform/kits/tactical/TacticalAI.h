#pragma once
// The tactical AI: agents that pick targets by sight and fire projectile
// bullets (TacticalBullet) at them, squads whose followers walk in
// formation behind a leader, and one controller per scene that can call
// every agent off.
//
//   TacticalAIController  scene component; DropAllTargets() makes every
//                         agent forget its target and pick no new one
//                         until AllowTargets() (the mission is over).
//   TacticalAgent         the brain: looks for the nearest visible object
//                         with one of its target tags, chases it on its
//                         NavMeshAgent (unless it walks in a formation),
//                         turns to it and fires bullets.
//   TacticalAgentHealth   hit points and death, as for the kit enemies
//                         (KitCharacterHealth.h).
//   TacticalSquadLeader   holds the squad (`squadMembers`, SetSquad) and
//                         hands each follower its formation slot.
//   TacticalFollower      walks its NavMeshAgent to its slot behind the
//                         leader for as long as the leader lives.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/tactical/KitCharacterHealth.h"

namespace sortie {

class NavMeshAgent;
class TacticalAgent;
class TacticalFollower;

class TacticalAIController : public Component, public SceneSingleton<TacticalAIController> {
    SORTIE_TYPE(TacticalAIController)
public:
    // Instance() (inherited): the first one in the loaded scenes, while it lasts; null when there is none.

    // Every tactical agent that exists, active or not.
    static std::vector<TacticalAgent*> Agents();

    // Every agent forgets its target and stops; none picks a new one until AllowTargets.
    void DropAllTargets();
    void AllowTargets();
    bool targetsAllowed() const { return targetsAllowed_; }

private:
    bool targetsAllowed_ = true;
};

class TacticalAgent : public Component {
    SORTIE_TYPE(TacticalAgent)
public:
    std::vector<std::string> targetTags{"Player"};
    float sightRange = 40;     // sees targets this far away
    float attackRange = 25;    // fires from this far, and chases closer until then
    float fireRate = 3;        // bullets per second
    float inaccuracy = 2;      // degrees off the aim, at most
    float bulletDamage = 4;
    bool homingBullets = false;  // the bullets home on the target
    TemplateRef bulletTemplate;
    // Taken from the scene's ObjectPool under this name when it has one, else
    // bulletTemplate is instantiated.
    std::string bulletPoolName;
    float eyeHeight = 1.5f;
    float turnSpeed = 240;     // degrees per second while aiming
    float scanInterval = 0.5f; // seconds between looks for a (nearer) target
    float repathInterval = 0.5f;
    bool chaseTarget = true;
    int sightMask = -1;        // layer bits sight and bullets see; -1 is every layer
    Ref<GameObject> muzzle;
    AssetRef<AudioClip> fireSound;
    Ref<NavMeshAgent> agent;   // on this object when empty

    GameObject* target() const { return target_.get(); }
    void SetTarget(GameObject* newTarget);
    // Forgets the target and stands still.
    void DropTarget();
    int shotsFired() const { return shotsFired_; }
    // Fires one bullet at the target now; the bullet, or null.
    GameObject* FireBullet();

    void OnCreated() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

private:
    void LookForTarget();
    bool StillValid(const GameObject& t) const;
    bool InFormation() const;
    Vec3 EyePosition() const;
    GameObject* MakeBullet(Vec3 at, Quat aim);

    Ref<GameObject> target_;
    int shotsFired_ = 0;
    double nextScanTime_ = 0;
    double nextShotTime_ = 0;
    double nextPathTime_ = 0;
};

class TacticalAgentHealth : public KitCharacterHealth {
    SORTIE_TYPE(TacticalAgentHealth)

protected:
    void StopActing() override;
};

class TacticalSquadLeader : public Component {
    SORTIE_TYPE(TacticalSquadLeader)
public:
    std::vector<Ref<TacticalFollower>> squadMembers;
    float spacing = 2.5f;  // metres between the ranks and files of the formation

    // Makes `members` the squad: each is given its slot in list order, and
    // followers of the old squad left out of it go their own way.
    void SetSquad(const std::vector<Ref<TacticalFollower>>& members);
    // Where slot `index` lies from the leader, in its own space (+Z ahead):
    // a wedge opening backwards, left and right in turn.
    Vec3 SlotOffset(int index) const;

    void OnCreated() override;
};

class TacticalFollower : public Component {
    SORTIE_TYPE(TacticalFollower)
public:
    Ref<TacticalSquadLeader> leader;
    Vec3 formationOffset{0};    // from the leader, in its space (the leader sets it)
    float repathInterval = 0.25f;
    float slotTolerance = 0.75f;  // walks again once the slot moved this far
    Ref<NavMeshAgent> agent;    // on this object when empty

    // Joins `squadLeader`'s formation at `offset`; null leaves it.
    void Follow(TacticalSquadLeader* squadLeader, Vec3 offset);
    // Following a leader that is alive and on duty.
    bool following() const;
    // The slot's place in the world now.
    Vec3 SlotPosition() const;

    void OnFrame() override;

private:
    double nextPathTime_ = 0;
    Vec3 lastDestination_{1e9f};
};

}  // namespace sortie
