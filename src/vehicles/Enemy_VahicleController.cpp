/*
 * Runs an armed vehicle from its first frame to its wreck. The first frame starts the delayed
 * departure and builds a hidden health bar; the path's event sets StartShooting, and from then on
 * OnFrame turns the gun and calls the subclass's FireVolley on a timer. Hits arrive in
 * ApplyDamage, directly or scaled by the hull, and restart the bar's countdown, which OnFrame runs
 * down. The hit that empties the health reports to the level and then removes the object.
 */
#include "vehicles/Enemy_VahicleController.h"

#include "launcher/WS_WeaponLauncher.h"
#include "mission/InGameController.h"
#include "mission/MissionPeers.h"
#include "mission/_LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/waypoints/SplineMover.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(VahicleEnemy) {
    t.field("Explosion", &VahicleEnemy::Explosion)
        .field("DeadVahicle", &VahicleEnemy::DeadVahicle)
        .field("MainCanvas", &VahicleEnemy::MainCanvas)
        .field("EnemyHealthObj", &VahicleEnemy::EnemyHealthObj)
        .field("healthPanelOffset", &VahicleEnemy::healthPanelOffset)
        .field("enemyHealth", &VahicleEnemy::enemyHealth).range(0, 1e6)
        .field("AlertDelay", &VahicleEnemy::AlertDelay).atLeast(0)
        .field("fireDelay", &VahicleEnemy::fireDelay).atLeast(0)
        .field("Target", &VahicleEnemy::Target)
        .field("GunTransform", &VahicleEnemy::GunTransform)
        .method("ApplyDamage", &VahicleEnemy::ApplyDamage)
        .method("VahicleReachedToPointOfFire", &VahicleEnemy::VahicleReachedToPointOfFire)
        .method("VahicleDestroy", &VahicleEnemy::VahicleDestroy);
}

SORTIE_REGISTER(Enemy_VahicleController) {
    t.base<VahicleEnemy>().field("WeaponLauncher", &Enemy_VahicleController::WeaponLauncher);
}

SORTIE_REGISTER(HeliController) { t.base<VahicleEnemy>().field("WeaponLauncher", &HeliController::WeaponLauncher); }

SORTIE_REGISTER(VahicleHull) { t.field("gunShare", &VahicleHull::gunShare).range(0, 100); }

SORTIE_REGISTER(VahicleRotor) { t.field("degreesPerSecond", &VahicleRotor::degreesPerSecond); }

namespace {

constexpr float kHealthShowSeconds = 1.5f;
constexpr float kTurnFactor = 5;

}  // namespace

// ------------------------------------------------------------------ the vehicle

void VahicleEnemy::OnFirstFrame() {
    VahicleMoveScript = gameObject().Find<SplineMover>();
    VahicleSound = gameObject().Find<AudioSource>();
    if (!Target) Target = Engine::Current().FindWithTag("Player");
    // Kept as the divisor for the bar: with 200 here, a hit of 50 leaves 150 / 200, a fill of
    // 0.75.
    TotalHealth = enemyHealth;
    StartRoutine("StartVahicle", StartVahicle());
    MakeHealthBar();
}

// The waits add up: with AlertDelay 2 the vehicle moves off at 2 seconds and the weapon switch
// comes at 4. VahicleDestroy stops the routine, so a vehicle destroyed earlier never makes the
// switch.
Routine VahicleEnemy::StartVahicle() {
    co_await WaitSeconds(AlertDelay);
    if (SplineMover* mover = VahicleMoveScript.get()) mover->StartMove();
    co_await WaitSeconds(2);
    if (InGameController* mission = InGameController::Instance()) mission->SwtichToRGP();
}

// The bar hangs on the canvas it is given, else the HUD, else the first canvas.
void VahicleEnemy::MakeHealthBar() {
    if (!EnemyHealthObj) return;
    GameObject* parent = MainCanvas.get();
    if (!parent)
        if (InGameController* mission = InGameController::Instance())
            if (MissionHud* hud = mission->ref_InGameUIController.get()) parent = &hud->gameObject();
    if (!parent)
        if (Canvas* canvas = FindInScene<Canvas>()) parent = &canvas->gameObject();
    if (!parent) return;
    GameObject* panel = Spawn(EnemyHealthObj, parent);
    if (!panel) return;
    HealthBarPanel = panel;
    const auto& children = panel->transform().children();
    // The fill image is looked for on the panel's second child, so the order of children in the
    // template matters; with fewer than two, HealthBar stays empty and the fill is never updated.
    if (children.size() > 1) HealthBar = children[1]->gameObject().Find<Image>();
    if (Image* fill = HealthBar.get()) fill->SetFillAmount(1);
    panel->SetActive(false);
}

void VahicleEnemy::OnFrame() {
    const float dt = Time::deltaTime();
    if (!isDead && StartShooting && enemyHealth > 0) {
        if (GameObject* gun = GunTransform.get()) TurnToward(*gun, dt);
        TimeToFire += dt;
        // The timer restarts from zero and drops the overshoot: with fireDelay 1 and frames of 0.3
        // seconds, volleys come every 1.2 seconds. A fireDelay of 0 calls FireVolley on every
        // frame that takes time.
        if (TimeToFire > fireDelay) {
            TimeToFire = 0;
            FireVolley(dt);
        }
    }
    if (displayHealth) {
        disalbeHealth -= dt;
        // Placing comes before the timeout check because it may switch the panel on; the other way
        // round, an expired bar would be shown again.
        PlaceHealthBar();
        if (disalbeHealth <= 0) {
            disalbeHealth = kHealthShowSeconds;
            if (GameObject* panel = HealthBarPanel.get()) panel->SetActive(false);
            displayHealth = false;
        }
    }
}

void VahicleEnemy::TurnToward(GameObject& part, float dt) const {
    GameObject* target = Target.get();
    if (!target) return;
    Transform& t = part.transform();
    // Aims one unit above the target's origin. The turn step grows with the frame time: 5 * 0.02
    // gives 0.1.
    t.SetRotation(launcher_detail::TurnToward(t.rotation(), t.position(), target->transform().position() + Vec3(0, 1, 0),
                                              kTurnFactor * dt));
}

void VahicleEnemy::PlaceHealthBar() {
    GameObject* panel = HealthBarPanel.get();
    Camera* camera = Camera::main();
    if (!panel || !camera) return;
    const Vec3 v = camera->WorldToViewportPoint(transform().position() + Vec3(0, healthPanelOffset, 0));
    panel->SetActive(v.z > 0);  // behind the camera the projection mirrors it
    auto* rect = panel->Find<RectTransform>();
    if (!rect) return;
    const UIRect own = rect->rect();
    // Viewport coordinates run from 0 to 1, so taking off 0.5 measures from the centre: at v.x
    // 0.75 and a width of 800 the offset is 200.
    rect->SetAnchoredPosition(Vec2((v.x - 0.5f) * own.width, (v.y - 0.5f) * own.height));
}

void VahicleEnemy::ApplyDamage(float damage) {
    // Hits after the fatal one stop here, so a vehicle is reported to the level once and leaves
    // one wreck.
    if (enemyHealth <= 0) return;
    displayHealth = true;
    enemyHealth -= damage;
    // Each hit restarts the full show time, so steady fire keeps the bar up.
    disalbeHealth = kHealthShowSeconds;
    if (Image* fill = HealthBar.get()) fill->SetFillAmount(TotalHealth > 0 ? enemyHealth / TotalHealth : 0);
    if (enemyHealth > 0) return;
    if (SplineMover* mover = VahicleMoveScript.get()) mover->SetEnabled(false);
    displayHealth = false;
    if (GameObject* panel = HealthBarPanel.get()) Destroy(panel);
    StartShooting = false;
    isDead = true;
    if (InGameController* mission = InGameController::Instance())
        if (_LevelManager* level = mission->_levelManager.get()) level->EnemyDead(false);
    VahicleDestroy();
}

// Also callable by name. It neither sets isDead nor reports to the level; ApplyDamage does both
// before calling it.
void VahicleEnemy::VahicleDestroy() {
    const Transform& t = transform();
    if (DeadVahicle) Spawn(DeadVahicle, t.position(), t.rotation());
    if (Explosion) Spawn(Explosion, t.position(), t.rotation());
    StopAllRoutines();
    Destroy(&gameObject());
}

void VahicleEnemy::OnDestroyed() {
    // The panel hangs under a canvas, not under the vehicle, so it would outlive a vehicle removed
    // in some way other than by damage.
    if (GameObject* panel = HealthBarPanel.get()) Engine::Current().Destroy(panel);
}

// ------------------------------------------------------------------ the twins

void Enemy_VahicleController::FireVolley(float /*dt*/) {
    if (WS_WeaponLauncher* launcher = WeaponLauncher.get()) launcher->Shoot();
}

void HeliController::FireVolley(float dt) {
    for (const Ref<WS_WeaponLauncher>& ref : WeaponLauncher)
        if (WS_WeaponLauncher* launcher = ref.get()) {
            // Each launcher is turned by itself before its shot, since the launchers sit at
            // different places; empty references are skipped.
            TurnToward(launcher->gameObject(), dt);
            launcher->Shoot();
        }
}

// ------------------------------------------------------------------ hull and rotor

void VahicleHull::ApplyDamage(float damage, Vec3, Vec3, GameObject*, bool, bool isExplosion) {
    // Blasts reach the vehicle directly through LauncherDamageable; passing them on here would
    // count them twice.
    if (isExplosion) return;
    // At a gunShare of 0.5 a shot of 40 takes 20 from the vehicle found among the parents; without
    // one the shot has no effect.
    if (auto* vehicle = gameObject().FindInParents<VahicleEnemy>()) vehicle->ApplyDamage(damage * gunShare);
}

// Scaled by frame time to keep the speed steady: 720 degrees a second over 0.05 seconds is a turn
// of 36 degrees.
void VahicleRotor::OnFrame() { transform().Rotate(degreesPerSecond * Time::deltaTime()); }

}  // namespace sortie
