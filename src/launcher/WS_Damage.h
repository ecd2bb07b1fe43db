#pragma once
// The effect side of the rocket launcher system: what a projectile does
// when it touches something, when its fuse runs out, or when its missile
// mover says its life is ending.
//
//   WS_WeaponBase    the shared fields: the effect left behind, the shooter,
//                    the damage, the chain targets' tags and the tags never hurt.
//   WS_Damage        a direct hit on the player, or (Explosive) the same
//                    damage to everything within ExplosionRadius, whatever
//                    its distance, once per collider: the player always,
//                    and, from the player's own projectiles only, soldiers'
//                    and nests' body parts, the kit's explosives and body
//                    parts, and vehicles.
//
// A vehicle's hull answers LauncherDamageable (below); it is hurt once per
// blast however many of its colliders are in range.
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class WS_WeaponBase : public Component {
    SORTIE_TYPE(WS_WeaponBase)
public:
    TemplateRef Effect;
    Ref<GameObject> Owner;
    float Damage = 20;
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;

    bool DoDamageCheck(const GameObject& object) const;
};

// What the player's rockets and ray shots damage besides the parts of
// soldiers and nests: the vehicles' hulls.
class LauncherDamageable {
public:
    virtual ~LauncherDamageable() = default;
    virtual void ApplyDamage(float damage) = 0;
};

class WS_Damage : public WS_WeaponBase {
    SORTIE_TYPE(WS_Damage)
public:
    bool isPlayerBullet = false;
    bool Explosive = false;
    float ExplosionRadius = 20;
    bool HitedActive = true;  // goes off on contact
    float TimeActive = 0;     // fuse, seconds
    float timetemp = 0;       // game time of creation

    // Goes off: the effect, the radius damage when explosive, and away (once).
    void Active();
    void ExplosionDamage();
    void NormalDamage(GameObject& other);
    bool wentOff() const { return wentOff_; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void LeaveTrailsBehind();
    bool wentOff_ = false;
};

}  // namespace sortie
