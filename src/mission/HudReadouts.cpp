/*
 * Polls the player, the mission and the grenade store each frame and turns what they hold into
 * label text, fill amounts, colours and alphas. OnFrame settles visibility first, then runs the
 * Update methods in turn. Health, ammunition, grenades and the objective count are compared with
 * the values kept from the last write, and matching ones are left alone. The hit marker and the
 * hurt edges work from running counters of the player instead: a changed counter restarts an
 * effect that then fades with frame time. ReadAmmo and HurtEdgesFrom do the calculations and touch
 * no member state.
 */
#include "mission/HudReadouts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "menus/MissionManager.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/_LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(HudReadouts) {
    using H = HudReadouts;
    // The 0.01 floors matter because UpdateHitMarker and UpdateHurt divide by these two durations.
    t.field("group", &H::group)
        .field("healthFill", &H::healthFill)
        .field("healthText", &H::healthText)
        .field("ammoPanel", &H::ammoPanel)
        .field("magazineText", &H::magazineText)
        .field("reserveText", &H::reserveText)
        .field("reloadingLabel", &H::reloadingLabel)
        .field("noAmmoLabel", &H::noAmmoLabel)
        .field("grenadeText", &H::grenadeText)
        .field("objectiveLine", &H::objectiveLine)
        .field("objectiveText", &H::objectiveText)
        .field("objectiveCount", &H::objectiveCount)
        .field("hitMarker", &H::hitMarker)
        .field("hurtLeft", &H::hurtLeft)
        .field("hurtRight", &H::hurtRight)
        .field("hurtFront", &H::hurtFront)
        .field("hurtBack", &H::hurtBack)
        .field("player", &H::player)
        .field("hitMarkerSeconds", &H::hitMarkerSeconds).atLeast(0.01f)
        .field("hurtSeconds", &H::hurtSeconds).atLeast(0.01f)
        .field("hurtAlpha", &H::hurtAlpha).range(0, 1)
        .field("lowHealth", &H::lowHealth).range(0, 1)
        .field("lowHealthAlpha", &H::lowHealthAlpha).range(0, 1)
        .field("healthyColor", &H::healthyColor)
        .field("woundedColor", &H::woundedColor)
        .field("criticalColor", &H::criticalColor)
        .field("hitColor", &H::hitColor)
        .field("killColor", &H::killColor)
        .field("ammoColor", &H::ammoColor)
        .field("lowAmmoColor", &H::lowAmmoColor)
        .field("rocketsFontSize", &H::rocketsFontSize);
}

namespace {

// An empty reference is skipped, and SetActive is called only when the state differs, so callers
// may repeat the same request freely.
void Show(const Ref<GameObject>& object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

// Numbers are written into the label's own string, which keeps its room:
// a readout that changes allocates nothing.
void SetNumber(Text* label, int value, const char* prefix = "") {
    if (!label) return;
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes eleven.
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    label->text.assign(prefix);
    // to_chars writes no terminating zero, so the end pointer marks the length. On an error the
    // range is empty and the label keeps just its prefix.
    label->text.append(digits, ec == std::errc() ? end : digits);
}

// Changes the alpha alone, so the tint set on the image survives.
void SetAlpha(Image* image, float alpha) {
    if (!image) return;
    Color c = image->color();
    c.a = math::Clamp01(alpha);
    image->SetColor(c);
}

// Drops the height and scales to length 1. A vector pointing straight up or down has nothing left
// to scale and gives zero instead of a division by zero.
Vec3 Flat(Vec3 v) {
    v.y = 0;
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : Vec3(0);
}

}  // namespace

// Splits the flat direction to the source into a share ahead and a share aside, then scales both.
// A source 3 to the right and 4 ahead gives shares 0.6 and 0.8; k is 1.25, so front shows 1, right
// 0.75, left and back 0.
HurtEdges HurtEdgesFrom(Vec3 eye, Vec3 forward, Vec3 right, Vec3 source) {
    const Vec3 toSource = source - eye;
    const Vec3 f = Flat(forward), r = Flat(right);
    const float ahead = glm::dot(Vec3(toSource.x, 0, toSource.z), f);
    const float aside = glm::dot(Vec3(toSource.x, 0, toSource.z), r);
    const float length = std::sqrt(ahead * ahead + aside * aside);
    // Also met by a source straight above or below, since heights are dropped. Leaving here keeps
    // the divisions that follow away from zero.
    if (length < 1e-3f) return {1, 1, 1, 1};
    // The larger of the two shares is the side it came from; scaled so that
    // side shows fully.
    const float x = aside / length, z = ahead / length;
    // The squares of x and z add up to 1, so the larger is at least about 0.71 and k stays between
    // 1 and about 1.41.
    const float k = 1.0f / std::max(std::fabs(x), std::fabs(z));
    HurtEdges e;
    e.right = std::max(0.0f, x) * k;
    e.left = std::max(0.0f, -x) * k;
    e.front = std::max(0.0f, z) * k;
    e.back = std::max(0.0f, -z) * k;
    return e;
}

// Launcher mode is tested first and hides whatever gun the switcher holds. The result starts as
// Kind::None, which is what the early return for a missing, melee or switched-off weapon hands
// back.
AmmoReading HudReadouts::ReadAmmo(const KitPlayer& p, const InGameController* mission) {
    AmmoReading a;
    if (mission && mission->isRGPLoaded) {
        a.kind = AmmoReading::Kind::Rockets;
        a.magazine = std::max(0, mission->totalRGP);
        // With no rocket left there is nothing to load, so the reloading label stays off even if
        // the flag is still set.
        a.reloading = mission->isRocketReload && a.magazine > 0;
        a.low = a.magazine <= 1;
        return a;
    }
    const GameObject* weapon = p.weapons ? p.weapons->CurrentWeaponObject() : nullptr;
    const KitFirearm* gun = weapon ? weapon->Find<KitFirearm>() : nullptr;
    if (!gun || gun->melee || !weapon->activeSelf()) return a;
    a.kind = AmmoReading::Kind::Rounds;
    a.magazine = std::max(0, gun->ammo);
    a.reserve = std::max(0, gun->reserveAmmo);
    a.reloading = gun->reloading();
    // Multiplying avoids integer division: with a magazine of 30, 7 rounds give 28 and count as
    // low, 8 give 32 and do not.
    a.low = a.magazine * 4 <= gun->magazineSize;
    return a;
}

void HudReadouts::OnFirstFrame() {
    hud_ = Engine::Current().FindInScene<InGameUIController>();
    // Decided once, here: a HUD that appears in the scene later does not end standalone mode.
    standalone_ = !hud_;
    FindPlayer();
    UpdateObjective();
}

// Runs every frame, so a player that appears after the first frame is still picked up. One that is
// already set is kept, and the mission's own player is preferred to a scene search.
void HudReadouts::FindPlayer() {
    if (player) return;
    InGameController* mission = InGameController::Instance();
    if (mission && mission->Player) player = mission->Player->Find<KitPlayer>();
    if (!player) player = Engine::Current().FindInScene<KitPlayer>();
}

// While a mission is being played: after tap to play and the target
// preview (the player is switched off then), with no screen up.
bool HudReadouts::ShouldShow() const {
    if (standalone_) return true;  // a readout on its own (a test scene) always shows
    const InGameUIController* hud = hud_.get();
    if (!hud || !hud->playing() || hud->currentPanel) return false;
    const InGameController* mission = InGameController::Instance();
    return !(mission && mission->BeginGamePanel && mission->BeginGamePanel->activeInHierarchy());
}

void HudReadouts::OnFrame() {
    FindPlayer();
    shown_ = ShouldShow();
    // Hiding goes through the alpha, and the updates below run while hidden too, so counters and
    // timers are current when the readout comes back.
    if (group) group->SetAlpha(shown_ ? 1.0f : 0.0f);
    const KitPlayer* p = player.get();
    if (!p) return;
    const float dt = Time::deltaTime();
    UpdateHealth(*p);
    UpdateAmmo(*p);
    UpdateGrenades();
    UpdateObjective();
    UpdateHitMarker(*p, dt);
    UpdateHurt(*p, dt);
}

void HudReadouts::UpdateHealth(const KitPlayer& p) {
    // A living player has at least 1 hit point; the number never reads 0 before the end.
    const float hitPoints = std::isfinite(p.hitPoints) ? std::clamp(p.hitPoints, 0.0f, 1e6f) : 0.0f;
    // Rounding up shows 0.2 hit points as 1. The clamp above keeps the value inside the range of
    // int, and a value that is not finite counts as 0.
    const int health = static_cast<int>(std::ceil(hitPoints));
    // The bar follows the whole number: a drop from 49.8 to 49.2 leaves both at 50's reading.
    if (health == health_) return;
    health_ = health;
    const float share = p.maximumHitPoints > 0 ? math::Clamp01(hitPoints / p.maximumHitPoints) : 0.0f;
    if (Image* fill = healthFill.get()) {
        fill->SetFillAmount(share);
        // The low limit is tested first. At its default of 0.3, a share of 0.3 is critical, 0.5
        // wounded and 0.61 healthy.
        const Color c = share <= lowHealth ? criticalColor : share <= 0.6f ? woundedColor : healthyColor;
        fill->SetColor(Color(c.r, c.g, c.b, fill->color().a));
    }
    SetNumber(healthText.get(), health);
}

void HudReadouts::UpdateAmmo(const KitPlayer& p) {
    // While one weapon goes away and the next comes, the last count stays.
    if (ammoKnown_ && p.weapons && !p.weapons->ready() && !p.dead()) return;
    const AmmoReading a = ReadAmmo(p, InGameController::Instance());
    // Every field of the reading is compared, because each one drives a label, a colour or an
    // object below.
    if (ammoKnown_ && a.kind == ammo_.kind && a.magazine == ammo_.magazine && a.reserve == ammo_.reserve &&
        a.reloading == ammo_.reloading && a.low == ammo_.low)
        return;
    ammoKnown_ = true;
    ammo_ = a;
    Show(ammoPanel, a.kind != AmmoReading::Kind::None);
    Show(reloadingLabel, a.reloading);
    Show(noAmmoLabel, a.empty());
    // The panel is hidden by now, so its old texts may stay until there is something to count
    // again.
    if (a.kind == AmmoReading::Kind::None) return;
    SetNumber(magazineText.get(), a.magazine);
    if (Text* m = magazineText.get()) m->SetColor(a.low ? lowAmmoColor : ammoColor);
    if (Text* r = reserveText.get()) {
        // Must come before the size is overwritten below, or the rocket size could be taken for
        // the authored one. Zero means not yet kept.
        if (reserveFontSize_ == 0) reserveFontSize_ = r->fontSize;
        const bool rockets = a.kind == AmmoReading::Kind::Rockets;
        r->fontSize = rockets ? rocketsFontSize : reserveFontSize_;
        if (rockets) r->text.assign("rockets");
        else SetNumber(r, a.reserve, "/ ");
    }
}

// Without a store the stock reads as 0 and the label shows "x0".
void HudReadouts::UpdateGrenades() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    const int grenades = store ? store->GetGrenadeCount() : 0;
    if (grenades == grenades_) return;
    grenades_ = grenades;
    SetNumber(grenadeText.get(), grenades, "x");
}

// The level's objective text, and how many enemies (or special tasks) are left.
void HudReadouts::UpdateObjective() {
    InGameController* mission = InGameController::Instance();
    // The text is asked for only while the label is empty, so a filled label is left alone and an
    // empty answer is tried again next frame, with the line hidden meanwhile.
    if (objectiveText && objectiveText->text.empty()) {
        MissionManager* missions = MissionManager::Instance();
        if (missions && mission) objectiveText->text = missions->GetCurrentObjective(mission->SelectedMission, mission->levelNo);
        Show(objectiveLine, !objectiveText->text.empty());
    }
    const _LevelManager* level = mission ? mission->_levelManager.get() : nullptr;
    int left = 0;
    // A special-task level counts its tasks; other levels count enemies.
    if (level) left = level->currentLevel.isSpecialTask ? level->currentLevel.totalSpecialTask : level->totalEnemiesLeft;
    if (left == left_) return;
    left_ = left;
    if (Text* count = objectiveCount.get()) {
        if (left > 0) SetNumber(count, left);
        else count->text.clear();
        // Has to follow SetNumber, which replaces the whole text: 3 becomes "3 left", while zero
        // or less leaves the label blank.
        if (left > 0) count->text.append(" left");
    }
}

void HudReadouts::UpdateHitMarker(const KitPlayer& p, float dt) {
    // Time runs down before new shots and deaths are looked at, so a shot and the death it caused
    // are matched even when both turn up in the same frame.
    markerTime_ = std::max(0.0f, markerTime_ - dt);
    // The kill colour is dropped only here, so a further hit landing before the mark has faded
    // keeps it.
    if (markerTime_ <= 0) killMarked_ = false;
    if (p.shotsLanded() != shotsLanded_) {
        shotsLanded_ = p.shotsLanded();
        markerTime_ = hitMarkerSeconds;
    }
    // A death counted while a landed shot's mark still shows was that shot's kill.
    const InGameController* mission = InGameController::Instance();
    const _LevelManager* level = mission ? mission->_levelManager.get() : nullptr;
    const int kills = level ? level->GetTotalEnemiesKilled() : 0;
    if (kills > kills_ && markerTime_ > 0) {
        killMarked_ = true;
        markerTime_ = hitMarkerSeconds;
    }
    // Stored whether or not a mark shows, so a death from another cause is not credited to a later
    // shot.
    kills_ = kills;
    Image* marker = hitMarker.get();
    if (!marker) return;
    const float strength = markerTime_ / hitMarkerSeconds;
    const Color c = killMarked_ ? killColor : hitColor;
    // With half the time left the square root still gives an alpha of 0.71.
    marker->SetColor(Color(c.r, c.g, c.b, std::sqrt(strength)));  // bright for most of its time, then gone
    // It springs out a little as it fades, further for a kill.
    const float spring = killMarked_ ? 0.6f : 0.35f;
    // Halfway through, a kill has grown to 1.3 and a plain hit to 1.175. With no time left the
    // scale is back at 1, ready for the next mark.
    const float scale = strength > 0 ? 1.0f + spring * (1.0f - strength) : 1.0f;
    if (marker->transform().localScale().x != scale) marker->transform().SetLocalScale(Vec3(scale, scale, 1));
}

void HudReadouts::UpdateHurt(const KitPlayer& p, float dt) {
    // An edge at full strength is gone after hurtSeconds, a weaker one sooner, since all lose the
    // same amount per frame.
    const float fade = dt / hurtSeconds;
    hurt_ = {std::max(0.0f, hurt_.left - fade), std::max(0.0f, hurt_.right - fade), std::max(0.0f, hurt_.front - fade),
             std::max(0.0f, hurt_.back - fade)};
    if (p.hitsTaken() != hitsTaken_) {
        hitsTaken_ = p.hitsTaken();
        // A hit without a known source lights all four edges.
        HurtEdges e{1, 1, 1, 1};
        if (p.lastHitHasSource()) {
            const Transform& view = p.camera ? p.camera->transform() : p.transform();
            e = HurtEdgesFrom(view.position(), view.forward(), view.right(), p.lastHitSource());
        }
        // A graze shows a little weaker than a hit that takes a quarter of the health or more.
        const float share = p.maximumHitPoints > 0 ? p.lastHitDamage() / p.maximumHitPoints : 1.0f;
        // A hit for a tenth of the maximum gives 0.82; a quarter reaches 1.
        const float k = math::Clamp(0.7f + 1.2f * share, 0.7f, 1.0f);
        // Taking the larger value lets hits from two sides show together, and a weak hit never
        // dims a strong one.
        hurt_ = {std::max(hurt_.left, e.left * k), std::max(hurt_.right, e.right * k),
                 std::max(hurt_.front, e.front * k), std::max(hurt_.back, e.back * k)};
    }
    // Low health: every edge breathes, about once a second.
    float glow = 0;
    const float share = p.maximumHitPoints > 0 ? p.hitPoints / p.maximumHitPoints : 0.0f;
    if (!p.dead() && share < lowHealth) {
        pulse_ = std::fmod(pulse_ + dt, 1.0f);
        // The cosine swings the factor between 0.3 and 1, so at the default 0.35 the glow moves
        // between 0.105 and 0.35.
        glow = lowHealthAlpha * (0.65f + 0.35f * std::cos(pulse_ * 2 * math::kPi));
    }
    // The stronger of glow and hit is shown, not their sum, so the side of a fresh hit still
    // stands out at low health.
    SetAlpha(hurtLeft.get(), std::max(glow, hurt_.left * hurtAlpha));
    SetAlpha(hurtRight.get(), std::max(glow, hurt_.right * hurtAlpha));
    SetAlpha(hurtFront.get(), std::max(glow, hurt_.front * hurtAlpha));
    SetAlpha(hurtBack.get(), std::max(glow, hurt_.back * hurtAlpha));
}

}  // namespace sortie
