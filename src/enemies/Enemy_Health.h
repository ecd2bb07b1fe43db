#pragma once
// A soldier's hit points, on its root object: the first hit alerts it (and
// every soldier, or those near it), every hit shows its health bar for a
// moment and plays its hit reaction, and the hit that takes it to 0 or below
// replaces it with its ragdoll body and reports the death to the level once.
#include <string>

#include "mission/MissionSoldiers.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioClip;
class AudioSource;
class CorpseRemover;
class Enemy_Controller;
class Enemy_Master;
class Image;
class RigidBody;
class _LevelManager;

class Enemy_Health : public Component, public MissionLivingEnemy {
    SORTIE_TYPE(Enemy_Health)
public:
    float enemyHealth = 100;
    float TotalHealth = 0;
    bool CanAlertAll = true;
    bool CanAlertFriend = false;
    float DistanceToAlertFriend = 15;
    TemplateRef EnemyHealthObj;
    Ref<GameObject> HealthBarPanel;
    Ref<Image> HealthBar;
    Vec3 localOffset{0, 2.1f, 0};
    Vec3 screenOffset{0};
    bool displayHealth = false;
    float disalbeHealth = 1.5f;
    TemplateRef deadReplacement;
    Ref<GameObject> dead;
    AssetRef<AudioClip> dieSound;
    bool removeBody = true;
    float bodyStayTime = 15;
    int raymask = 1 << 22;
    Vec3 attackerPos2{0};
    Vec3 attackDir2{0};
    Ref<_LevelManager> ref_LevelManager;
    Ref<Enemy_Controller> EnemyController;
    Ref<Enemy_Master> enemyMaster;
    Ref<AudioSource> audioSource;
    Ref<CorpseRemover> RemoveBodyComponent;

    void ApplyDamage(float damage, const std::string& Hit, Vec3 attackDir, Vec3 attackerPos, GameObject* attacker,
                     bool isPlayer, bool isExplosion, RigidBody* hitBody, float bodyForce);
    // Kills the soldier at once, as an ordinary death.
    void DestoryEnemyForTesting();
    void Die();

    bool IsAlive() const override { return enemyHealth > 0; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void LookUpReferences();
    void MakeHealthBar();
    void AlertOthers();
    void ShowHealthBar();
    void PlaceHealthBar();
    void HideHealthBar();
    void DestroyHealthBar();
    void PutReplacementBody();
    void PushReplacementBody();
    void ReportDeath();
    bool deathReported_ = false;
};

}  // namespace sortie
