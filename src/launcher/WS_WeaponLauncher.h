#pragma once
// The rocket launcher system's firing side.
//
//   WS_WeaponLauncher  spawns projectiles from its muzzle points with spread,
//                      ammunition, reload, a muzzle flash and sounds, and
//                      (Seeker) locks on tagged targets it is pointed at for
//                      TimeToLock seconds, drawing lock marks and the locked
//                      target's name and distance in the GUI pass. The player's
//                      launcher mode, the rocket soldiers and the vehicles call
//                      only Shoot.
//   WS_MoverMissile    a homing rocket: flies forward, turns toward its target
//                      and may seek one by itself, goes off shortly before its
//                      life ends.
//   WS_MoverBullet     a straight projectile.
#include <string>
#include <vector>

#include "enemies/EnemyRocketLauncher.h"
#include "launcher/WeaponBase.h"
#include "mission/MissionLauncher.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/render/Sprite.h"

namespace sortie {

class AudioSource;
class Camera;

class WS_WeaponLauncher : public WeaponBase, public MissionLauncher, public EnemyRocketLauncher {
    SORTIE_TYPE(WS_WeaponLauncher)
public:
    bool OnActive = false;
    bool OnScreenAiming = false;
    std::vector<Ref<GameObject>> MissileOuter;
    TemplateRef Missile;
    bool isMissile = false;
    int damage = 50;
    float FireRate = 0.1f;
    float Spread = 1;
    float ForceShoot = 8000;
    int NumBullet = 1;
    int Ammo = 10;
    int AmmoMax = 10;
    bool InfinityAmmo = false;
    float ReloadTime = 1;
    bool ShowHUD = true;
    int MaxAimRange = 10000;
    bool ShowCrosshair = false;
    AssetRef<Sprite> CrosshairTexture, TargetLockOnTexture, TargetLockedTexture;
    float DistanceLock = 200;
    float TimeToLock = 2;
    float AimDirection = 0.8f;
    bool Seeker = false;
    TemplateRef Muzzle;
    float MuzzleLifeTime = 2;
    std::vector<AssetRef<AudioClip>> SoundGun;
    AssetRef<AudioClip> SoundReloading, SoundReloaded;

    bool Reloading = false;
    float ReloadingProcess = 0;
    Vec3 AimPoint{0};
    Ref<GameObject> AimObject;
    Ref<Camera> CurrentCamera;
    Ref<GameObject> target;
    float timetolockcount = 0;
    float nextFireTime = 0;
    Vec3 torqueTemp{0};
    float reloadTimeTemp = 0;
    Ref<AudioSource> audioSource;
    Vec3 crosshairPos{0};
    int currentOuter = 0;

    // One shot, if the rate, the ammunition and a reload allow it.
    void Shoot() override;
    GameObject* LockedTarget() const override { return target.get(); }
    bool Locks() const override { return Seeker && OnActive; }
    void Unlock();
    // Shots fired so far (for the automatic player and the tests).
    int shotsFired() const { return shotsFired_; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnGui() override;

private:
    void Aim();
    void Lock();
    void KeepLock();
    void UpkeepReload();
    void DrawMark(GameObject& object, const AssetRef<Sprite>& texture, bool label);

    std::string missileTag_;
    int shotsFired_ = 0;
};

class WS_MoverMissile : public WeaponBase {
    SORTIE_TYPE(WS_MoverMissile)
public:
    float Damping = 3;
    float Speed = 80;
    float SpeedMax = 80;
    float SpeedMult = 1;
    Vec3 Noise{20, 20, 20};
    float TargetLockDirection = 0.5f;
    int DistanceLock = 70;
    int DurationLock = 40;
    bool Seeker = false;
    float LifeTime = 5;
    bool locked = false;
    int timetorock = 0;
    float timeCount = 0;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
};

class WS_MoverBullet : public WeaponBase {
    SORTIE_TYPE(WS_MoverBullet)
public:
    int Lifetime = 0;
    float Speed = 80;
    float SpeedMax = 80;
    float SpeedMult = 1;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
};

}  // namespace sortie
