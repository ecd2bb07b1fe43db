#pragma once
// The armed vehicles: a ground vehicle (Enemy_VahicleController, one
// launcher fired as it points) and a helicopter (HeliController, several
// launchers, each turned toward the target before it fires). Both follow
// their path on the spline mover after AlertDelay, hand the player the
// rocket launcher two seconds after they start moving, fire volleys once
// their path's firing-point event has come, show a floating health bar for
// a moment after each hit, and on death leave a wreck and an explosion and
// count as one enemy of the level.
//
// VahicleEnemy holds what the twins share. Damage reaches a vehicle from
// the player's blasts (once per blast, LauncherDamageable), from the ray
// shot's "ApplyDamage" message, and from the player's guns through the hull
// (VahicleHull, a share of each shot).
#include <vector>

#include "launcher/WS_Damage.h"
#include "mission/MissionSoldiers.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioSource;
class Image;
class SplineMover;
class WS_WeaponLauncher;

class VahicleEnemy : public Component, public LauncherDamageable, public MissionLivingEnemy {
    SORTIE_TYPE(VahicleEnemy)
public:
    TemplateRef Explosion;
    TemplateRef DeadVahicle;
    Ref<GameObject> MainCanvas;
    TemplateRef EnemyHealthObj;
    Ref<GameObject> HealthBarPanel;
    float healthPanelOffset = 0.15f;
    Ref<Image> HealthBar;
    float enemyHealth = 100;
    float TotalHealth = 100;
    bool StartShooting = false;
    float AlertDelay = 2;
    float fireDelay = 0;
    Ref<SplineMover> VahicleMoveScript;
    Ref<AudioSource> VahicleSound;
    Ref<GameObject> Target;
    Ref<GameObject> GunTransform;
    float TimeToFire = 0;
    bool displayHealth = false;
    float disalbeHealth = 1.5f;
    bool isDead = false;

    void ApplyDamage(float damage) override;
    void VahicleReachedToPointOfFire() { StartShooting = true; }
    void VahicleDestroy();
    bool IsAlive() const override { return !isDead && enemyHealth > 0; }
    bool IsVehicle() const override { return true; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

protected:
    // One volley of the vehicle's launchers.
    virtual void FireVolley(float dt) = 0;
    void TurnToward(GameObject& part, float dt) const;

private:
    Routine StartVahicle();
    void MakeHealthBar();
    void PlaceHealthBar();
};

class Enemy_VahicleController : public VahicleEnemy {
    SORTIE_TYPE(Enemy_VahicleController)
public:
    Ref<WS_WeaponLauncher> WeaponLauncher;

protected:
    void FireVolley(float dt) override;
};

class HeliController : public VahicleEnemy {
    SORTIE_TYPE(HeliController)
public:
    std::vector<Ref<WS_WeaponLauncher>> WeaponLauncher;

protected:
    void FireVolley(float dt) override;
};

// A vehicle's hull collider: the player's gun shots on it count `gunShare`
// of their damage (blasts reach the vehicle as a whole instead).
class VahicleHull : public Component, public MissionBodyPart {
    SORTIE_TYPE(VahicleHull)
public:
    float gunShare = 0.5f;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker, bool isPlayer,
                     bool isExplosion) override;
    float DamageMultiplier() const override { return gunShare; }
};

// Turns a part (a rotor) about its own axis at a steady rate.
class VahicleRotor : public Component {
    SORTIE_TYPE(VahicleRotor)
public:
    Vec3 degreesPerSecond{0, 720, 0};
    void OnFrame() override;
};

}  // namespace sortie
