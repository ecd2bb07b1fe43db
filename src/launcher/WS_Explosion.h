#pragma once
// The rocket launcher system's blasts and what they leave:
//
//   WS_ChainDamage      on its first frame, chain objects (sparks, small
//                       blasts) at successively nearer tagged objects ahead
//                       of it; the count is kept for the whole run.
//   WS_RayShoot         an instant shot along its forward axis: an explosion
//                       and the "ApplyDamage" message where it lands, a trail.
//   WS_DamageManager    hit points of a breakable thing (crates, drums).
//   WS_Explosion        pushes every body in its radius away, once.
//   WS_ExplosionObject  throws pieces of debris, once.
#include <vector>

#include "launcher/WS_Damage.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace sortie {

class LineRenderer;

class WS_ChainDamage : public WS_WeaponBase {
    SORTIE_TYPE(WS_ChainDamage)
public:
    TemplateRef ChainObject;
    int NumberChain = 5;
    int Distance = 100;
    float Direction = 0.5f;

    // Chain objects made so far in this run (by every chain).
    static int ChainsMade();
    void OnFirstFrame() override;
};

class WS_RayShoot : public WS_WeaponBase {
    SORTIE_TYPE(WS_RayShoot)
public:
    int Range = 10000;
    Vec3 AimPoint{0};
    TemplateRef Explosion;
    float LifeTime = 1;
    Ref<LineRenderer> Trail;

    void OnFirstFrame() override;
};

class WS_DamageManager : public Component {
    SORTIE_TYPE(WS_DamageManager)
public:
    std::vector<AssetRef<AudioClip>> HitSound;
    TemplateRef Effect;
    int HP = 100;

    // The damage message; a float damage counts as its whole part.
    void ApplyDamage(int damage);
    void Dead();
};

class WS_Explosion : public Component {
    SORTIE_TYPE(WS_Explosion)
public:
    int Force = 0;
    int Radius = 0;
    std::vector<AssetRef<AudioClip>> Sounds;

    void OnFirstFrame() override;
};

class WS_ExplosionObject : public Component {
    SORTIE_TYPE(WS_ExplosionObject)
public:
    Vec3 Force{0};
    TemplateRef Debris;
    int Num = 0;
    int Scale = 20;
    std::vector<AssetRef<AudioClip>> Sounds;
    float LifeTimeObject = 2;
    bool RandomScale = false;

    void OnFirstFrame() override;
};

}  // namespace sortie
