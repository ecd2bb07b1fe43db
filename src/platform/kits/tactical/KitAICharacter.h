#pragma once
// The kit's own enemy soldier: it walks on its NavMeshAgent toward its
// target (the object tagged `targetTag`, the player, unless one is given),
// and once the target is in range and in sight it stops, turns to it and
// shoots. Shots are rays from the muzzle with an aiming error that grows as
// `accuracy` falls; each hit goes to the game first (a hit on a machine-gun
// part is the game's, KitHooks::Hit) and otherwise to the kit damageable it
// struck: the kit player, another kit character, an explosive.
//
// Every kit AI character is listed in KitAIRegistry from its creation until
// it dies or is destroyed, so the game can switch them all off when a
// mission ends.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class NavMeshAgent;

class KitAICharacter : public Component {
    SORTIE_TYPE(KitAICharacter)
public:
    Ref<GameObject> target;           // empty: the first object tagged targetTag
    std::string targetTag = "Player";
    float damage = 6;                 // per shot that lands
    float fireRate = 2;               // shots per second
    float range = 25;                 // shoots from this far, and walks closer until then
    float accuracy = 0.8f;            // 1: every shot goes where it is aimed; 0: off by up to wildAngle
    float wildAngle = 10;             // degrees
    float turnSpeed = 270;            // degrees per second while aiming
    float aimAngle = 15;              // fires only when facing the target within this many degrees
    float eyeHeight = 1.5f;           // where it looks from without a muzzle
    float repathInterval = 0.5f;      // seconds between new paths toward a moving target
    int hitMask = -1;                 // layer bits its sight and shots see; -1 is every layer
    Ref<GameObject> muzzle;           // where shots leave from (and are seen from)
    Ref<GameObject> muzzleFlash;      // switched on for `flashTime` after each shot
    float flashTime = 0.05f;
    AssetRef<AudioClip> fireSound;    // played on the AudioSource of the object
    Ref<NavMeshAgent> agent;          // on this object when empty

    // The target now in range and in sight.
    bool engaging() const { return engaging_; }
    int shotsFired() const { return shotsFired_; }
    // Fires one shot at the target now (whatever the fire rate).
    void Shoot();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnFrame() override;

private:
    GameObject* CurrentTarget();
    Vec3 EyePosition() const;
    void Pursue(GameObject& t);
    void Engage(GameObject& t);
    void StandStill();
    void FlashMuzzle();

    bool engaging_ = false;
    int shotsFired_ = 0;
    double nextShotTime_ = 0;
    double nextPathTime_ = 0;
    double nextSearchTime_ = 0;
};

// Every living kit AI character, active or not.
class KitAIRegistry {
public:
    static std::vector<KitAICharacter*> All();
    static int Count();
    // Switches the object of every character off (the mission is over), or on again.
    static void DisableAll();
    static void EnableAll();

    // --- used by KitAICharacter ---
    static void Add(KitAICharacter& character);
    static void Remove(KitAICharacter& character);
};

}  // namespace sortie
