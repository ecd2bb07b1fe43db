#pragma once
// Things that blow up: barrels, grenades, mines. A KitExplosive damages
// every collider within its radius once (offered to the game through
// KitHooks::Hit as an explosion, otherwise to the kit's damageables), tells
// the game of every object it reached (KitHooks::ExplosionReached), pushes
// the bodies in range and removes itself. Damage to an explosive sets it
// off: a shot, another explosion, or the bomb's 1000.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/fps/KitDamage.h"

namespace sortie {

class KitExplosive : public KitDamageable {
    SORTIE_TYPE(KitExplosive)
public:
    float radius = 5;
    float damage = 100;      // dealt to each collider in range
    float force = 10;        // impulse at the centre, falling off to nothing at the radius
    float upwardsModifier = 1;
    float hitPoints = 1;     // damage it takes before going off
    float chainDelay = 0.1f; // seconds from fatal damage to the blast
    bool destroyOnDetonate = true;
    int hitMask = -1;        // layer bits the blast reaches; -1 is every layer
    TemplateRef effect;      // spawned at the centre
    AssetRef<AudioClip> sound;
    Ref<GameObject> shooter;  // who set it off or threw it

    // The kit explosive's damage entry (damage only).
    void ApplyDamage(float amount);
    void TakeKitDamage(const KitHit& hit) override;
    // Goes off now (once).
    void Detonate();
    bool detonated() const { return detonated_; }

private:
    bool detonated_ = false;
    bool fused_ = false;
};

// A fuse on a thrown grenade: the explosive on the object goes off
// `fuseTime` seconds after the grenade appears.
class KitGrenade : public Component {
    SORTIE_TYPE(KitGrenade)
public:
    float fuseTime = 2.5f;
    void OnFirstFrame() override;
};

// A mine: goes off when something tagged with one of `triggerTags` enters
// its trigger collider.
class KitMine : public Component {
    SORTIE_TYPE(KitMine)
public:
    std::vector<std::string> triggerTags{"Player", "Enemy"};
    float delay = 0.2f;  // seconds from the step onto it to the blast

    void OnTriggerEnter(Collider& other) override;

private:
    bool tripped_ = false;
};

}  // namespace sortie
