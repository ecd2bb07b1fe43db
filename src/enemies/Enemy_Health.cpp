/*
 * Keeps a soldier's hit points and carries each loss through to its alert, health bar, hit
 * reaction and death. ApplyDamage is the main way in; it also stores where the blow came from,
 * which the push on the ragdoll reads later. Both ways of killing the soldier remove the bar, call
 * Die and then ReportDeath, in that order. OnFirstFrame fills the references and the full health
 * value that the bar is measured against, and OnFrame does nothing but time and place the bar.
 */
#include "enemies/Enemy_Health.h"

#include <vector>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Master.h"
#include "mission/InGameController.h"
#include "mission/MissionPeers.h"
#include "mission/_LevelManager.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/tactical/KitBodies.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace sortie {

SORTIE_REGISTER(Enemy_Health) {
    t.field("enemyHealth", &Enemy_Health::enemyHealth)
        .field("CanAlertAll", &Enemy_Health::CanAlertAll)
        .field("CanAlertFriend", &Enemy_Health::CanAlertFriend)
        .field("DistanceToAlertFriend", &Enemy_Health::DistanceToAlertFriend)
        .field("EnemyHealthObj", &Enemy_Health::EnemyHealthObj)
        .field("localOffset", &Enemy_Health::localOffset)
        .field("screenOffset", &Enemy_Health::screenOffset)
        .field("deadReplacement", &Enemy_Health::deadReplacement)
        .field("dieSound", &Enemy_Health::dieSound)
        .field("removeBody", &Enemy_Health::removeBody)
        .field("bodyStayTime", &Enemy_Health::bodyStayTime)
        .field("raymask", &Enemy_Health::raymask)
        .field("ref_LevelManager", &Enemy_Health::ref_LevelManager)
        .method("DestoryEnemyForTesting", &Enemy_Health::DestoryEnemyForTesting);
}

namespace {
constexpr float kBarShowSeconds = 1.5f;
constexpr float kDeathProbeRadius = 0.2f;
constexpr float kDeathProbeLength = 750;
constexpr float kDeathPush = 10;
}  // namespace

// ------------------------------------------------------------------ set-up

void Enemy_Health::OnFirstFrame() {
    // The health set in content becomes the full length of the bar. Until this runs TotalHealth is
    // 0, which ApplyDamage has to allow for.
    TotalHealth = enemyHealth;
    LookUpReferences();
    MakeHealthBar();
}

void Enemy_Health::LookUpReferences() {
    // A level manager set in content is kept; the scene search only fills a gap.
    if (!ref_LevelManager) ref_LevelManager = FindInScene<_LevelManager>();
    EnemyController = gameObject().Find<Enemy_Controller>();
    enemyMaster = gameObject().Find<Enemy_Master>();
    audioSource = gameObject().Find<AudioSource>();
}

// The bar hangs on the HUD; a scene without one draws it on its first canvas.
void Enemy_Health::MakeHealthBar() {
    // With no bar template HealthBarPanel and HealthBar stay empty, and the methods that use them
    // test for that.
    if (!EnemyHealthObj) return;
    GameObject* parent = nullptr;
    if (InGameController* mission = InGameController::Instance())
        if (MissionHud* hud = mission->ref_InGameUIController.get()) parent = &hud->gameObject();
    if (!parent)
        if (Canvas* canvas = FindInScene<Canvas>()) parent = &canvas->gameObject();
    if (!parent) return;
    GameObject* panel = Spawn(EnemyHealthObj, parent);
    if (!panel) return;
    HealthBarPanel = panel;
    const auto& children = panel->transform().children();
    // The image that shrinks is looked for on the panel's first child only. Without it the panel
    // still appears, but its fill is not changed.
    if (!children.empty()) HealthBar = children.front()->gameObject().Find<Image>();
    if (Image* bar = HealthBar.get()) bar->SetFillAmount(1);
    // Hidden until the first hit; PlaceHealthBar turns it on.
    panel->SetActive(false);
}

// ------------------------------------------------------------------ a hit

void Enemy_Health::ApplyDamage(float damage, const std::string& Hit, Vec3 attackDir, Vec3 attackerPos,
                               GameObject* /*attacker*/, bool /*isPlayer*/, bool /*isExplosion*/,
                               RigidBody* /*hitBody*/, float /*bodyForce*/) {
    if (enemyHealth <= 0) return;  // dead already: a second report would count the soldier twice
    // The lookup covers a hit that arrives before OnFirstFrame has filled the reference.
    Enemy_Controller* controller = EnemyController ? EnemyController.get() : gameObject().Find<Enemy_Controller>();
    // Tested before the damage is taken off, so a first hit that kills outright still alerts the
    // others.
    if (controller && !controller->isEnemyAert) {
        // Set ahead of GetAlert so that the value is already in place when it runs.
        controller->AlertTime = 0.5f;
        controller->GetAlert();
        AlertOthers();
    }
    enemyHealth -= damage;
    ShowHealthBar();
    // With 100 in full, a hit of 30 gives a fill of 0.7. Health is not held at 0, so a killing hit
    // can pass a negative fill just before the bar is destroyed. The test on TotalHealth avoids a
    // division by zero.
    if (Image* bar = HealthBar.get()) bar->SetFillAmount(TotalHealth > 0 ? enemyHealth / TotalHealth : 0);
    // Plays on each hit that gets this far, not only on the last one.
    if (AudioSource* source = audioSource.get()) source->PlayOnce(dieSound);
    Enemy_Master* hub = enemyMaster ? enemyMaster.get() : gameObject().Find<Enemy_Master>();
    if (hub) hub->CallEventEnemyHit(Hit);
    // Stored before Die, because PushReplacementBody takes the direction of the fall from these
    // two.
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    if (enemyHealth <= 0) {
        displayHealth = false;
        DestroyHealthBar();
        Die();
        // Die only queues the object for removal at the end of the frame, so its members can still
        // be used here.
        ReportDeath();
    }
}

// GetAlert passes over soldiers already alert, this one included.
void Enemy_Health::AlertOthers() {
    if (!CanAlertAll && !CanAlertFriend) return;
    const Vec3 here = transform().position();
    for (Enemy_Controller* other : Engine::Current().FindAllInScene<Enemy_Controller>()) {
        // CanAlertAll overrides the distance. Otherwise a soldier exactly DistanceToAlertFriend
        // away is still alerted, and one beyond it is passed over.
        if (!CanAlertAll && glm::distance(here, other->transform().position()) > DistanceToAlertFriend) continue;
        other->GetAlert();
    }
}

void Enemy_Health::DestoryEnemyForTesting() {
    // Takes the death path without a hit: no alert, sound or hit event. The attack position and
    // direction keep their last values, or zero if the soldier was never hit.
    if (enemyHealth <= 0) return;
    // Makes IsAlive false and turns away later hits at the top of ApplyDamage.
    enemyHealth = 0;
    displayHealth = false;
    DestroyHealthBar();
    Die();
    ReportDeath();
}

void Enemy_Health::ReportDeath() {
    if (deathReported_) return;
    // Set before the call, so that a death reported again from inside EnemyDead would not be
    // counted twice.
    deathReported_ = true;
    if (_LevelManager* level = ref_LevelManager.get()) level->EnemyDead(false);
}

// ------------------------------------------------------------------ death

void Enemy_Health::Die() {
    // Die does not check health itself; ApplyDamage and DestoryEnemyForTesting make sure it runs
    // on the change from alive to dead.
    Enemy_Controller* controller = EnemyController ? EnemyController.get() : gameObject().Find<Enemy_Controller>();
    if (controller) {
        if (NavMeshAgent* agent = controller->agent.get(); agent && agent->enabled()) agent->Stop();
        controller->Stop();
        controller->isFiring = false;
        // A muzzle renderer left on would go on showing after the firing has stopped.
        if (GameObject* muzzle = controller->BulletMuzzle.get())
            if (Renderer* r = muzzle->Find<Renderer>()) r->SetEnabled(false);
    }
    if (!deadReplacement) return;  // the body stays where it fell, still and silent
    // The ragdoll copies the bones: a pose the animator skipped is put on first.
    if (Animator* a = gameObject().Find<Animator>()) a->CatchUpPose();
    // Has to come before the soldier is switched off and destroyed, since it copies the pose of
    // the live parts.
    PutReplacementBody();
    // The soldier goes at the end of the frame; its parts leave the world
    // now, so the ragdoll lying where they stood is not pushed by them.
    gameObject().SetActive(false);
    PushReplacementBody();
    if (GameObject* body = dead.get()) {
        RemoveBodyComponent = body->Find<CorpseRemover>();
        if (CorpseRemover* remover = RemoveBodyComponent.get()) {
            if (removeBody) {
                // Set before the remover is enabled, so that it starts with this soldier's time,
                // 15 seconds by default.
                remover->stayTime = bodyStayTime;
                remover->SetEnabled(true);
            } else {
                remover->SetEnabled(false);
            }
        }
    }
    Engine::Current().Destroy(&gameObject());
}

namespace {

// The replacement takes the pose of every namesake part, all the way down.
void CopyPose(Transform& from, Transform& to) {
    // Walks the replacement's tree, not the soldier's. A part with no namesake keeps its own pose,
    // and so does everything below it. Position and rotation are copied, scale is not.
    for (Transform* child : to.children()) {
        Transform* match = from.Find(child->gameObject().name);
        if (!match) continue;
        child->SetLocalPosition(match->localPosition());
        child->SetLocalRotation(match->localRotation());
        CopyPose(*match, *child);
    }
}

}  // namespace

void Enemy_Health::PutReplacementBody() {
    const Transform& t = transform();
    GameObject* body = Spawn(deadReplacement, t.position(), t.rotation());
    dead = body;
    if (!body) return;
    body->transform().SetPositionAndRotation(t.position(), t.rotation());
    CopyPose(transform(), body->transform());
}

void Enemy_Health::PushReplacementBody() {
    GameObject* body = dead.get();
    if (!body) return;
    // The pose has just been written to the transforms; the probe below would otherwise test the
    // bodies where physics last had them.
    Physics::SyncTransforms();
    // The probe looks for a part of the replacement: the soldier's own parts
    // have just left the world, and nothing else on the mask counts.
    RigidBody* struck = nullptr;
    // A zero direction gives nothing to sweep along, as when the soldier was killed by
    // DestoryEnemyForTesting without an earlier hit.
    if (glm::length(attackDir2) > 0) {
        for (const RaycastHit& hit : Physics::SphereCastAll(attackerPos2, kDeathProbeRadius, attackDir2, kDeathProbeLength,
                                                            static_cast<LayerMask>(raymask))) {
            RigidBody* b = hit.rigidbody.get();
            // Bodies outside the replacement are skipped, and the first match in the order
            // returned takes the blow.
            if (b && b->transform().IsChildOf(&body->transform())) {
                struck = b;
                break;
            }
        }
    }
    if (struck && attackDir2.x != 0) {
        // The direction is not normalised here, so its length scales the push: length 1 gives an
        // impulse of 10.
        struck->AddForce(attackDir2 * kDeathPush, ForceMode::Impulse);
        Log("apply damage force to NPC ragdoll");
        return;
    }
    Log("else damage force to NPC ragdoll");
    // The general push sends every rigid body of the replacement away from the attacker. With the
    // soldier at (3, 0, 4) and the attacker at the origin, away is (0.6, 0, 0.8) and each part
    // gets (6, 0, 8).
    const Vec3 away = math::Normalized(transform().position() - attackerPos2);
    std::vector<RigidBody*> parts;
    body->FindAllInChildren<RigidBody>(parts);
    for (RigidBody* b : parts) b->AddForce(away * kDeathPush, ForceMode::Impulse);
}

// ------------------------------------------------------------------ the bar

void Enemy_Health::ShowHealthBar() {
    displayHealth = true;
    // Each hit starts the time again: a second hit with 0.4 seconds left puts it back to 1.5.
    disalbeHealth = kBarShowSeconds;
}

void Enemy_Health::OnFrame() {
    if (!displayHealth) return;
    disalbeHealth -= Time::deltaTime();
    if (disalbeHealth <= 0) {
        disalbeHealth = kBarShowSeconds;
        HideHealthBar();
        displayHealth = false;
        return;
    }
    PlaceHealthBar();
}

void Enemy_Health::PlaceHealthBar() {
    GameObject* panel = HealthBarPanel.get();
    Camera* camera = Camera::main();
    if (!panel || !camera) return;
    // Viewport coordinates run from 0 to 1 across the screen, and z is the distance in front of
    // the camera.
    const Vec3 v = camera->WorldToViewportPoint(transform().TransformPoint(localOffset));
    // Behind the camera the projection mirrors the point: no bar then.
    panel->SetActive(v.z > 0);
    auto* rect = panel->Find<RectTransform>();
    if (!rect) return;
    const UIRect own = rect->rect();
    // Moves the origin to the middle and scales by the panel's own size. For a panel of 1920 by
    // 1080, a point at (0.75, 0.5) lands at (480, 0) before screenOffset is added.
    rect->SetAnchoredPosition(Vec2((v.x - 0.5f) * own.width, (v.y - 0.5f) * own.height) + Vec2(screenOffset));
}

void Enemy_Health::HideHealthBar() {
    if (GameObject* panel = HealthBarPanel.get()) panel->SetActive(false);
}

void Enemy_Health::DestroyHealthBar() {
    if (GameObject* panel = HealthBarPanel.get()) Engine::Current().Destroy(panel);
    // Emptied at once, so that the second call from OnDestroyed finds nothing to destroy.
    HealthBarPanel = Ref<GameObject>();
}

// The bar hangs under the HUD or a canvas, not under the soldier, so it has to be removed here
// when the soldier goes without dying.
void Enemy_Health::OnDestroyed() { DestroyHealthBar(); }

}  // namespace sortie
