/*
 * Turns the crosshair resting on a bomb object into HUD buttons, and those buttons into progress
 * on the level's totalSpecialTask count. AddButtonListner offers a button and RemoveButtonListner
 * withdraws it; a pick-up runs straight from the click, while planting runs through OnFrame, which
 * adds up the held time and hands over to Planted. Planted counts the task at once or leaves it to
 * UpdateCountDown. BombActivated stands apart from this: enabling it arms a timer that ends in the
 * blast.
 */
#include "mission/BombHandler.h"

#include <cmath>

#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/OffScreenController.h"
#include "mission/_LevelManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/NumberText.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(BombHandler) {
    t.field("isCollectable", &BombHandler::isCollectable)
        .field("isToActivateBomb", &BombHandler::isToActivateBomb)
        .field("isBombShouldExplode", &BombHandler::isBombShouldExplode)
        .field("explodeTime", &BombHandler::explodeTime)
        .atLeast(0)
        .field("bombMesh", &BombHandler::bombMesh)
        .field("buttonLabel", &BombHandler::buttonLabel)
        .method("AddButtonListner", &BombHandler::AddButtonListner)
        .method("RemoveButtonListner", &BombHandler::RemoveButtonListner)
        .method("GrabButtonPressed", &BombHandler::GrabButtonPressed)
        .method("CallEventBombPlanting", &BombHandler::CallEventBombPlanting);
}

SORTIE_REGISTER(BombActivated) {
    t.field("explosive", &BombActivated::explosive)
        .field("explodeTime", &BombActivated::explodeTime)
        .atLeast(0)
        .field("barrelMesh", &BombActivated::barrelMesh)
        .field("parentObj", &BombActivated::parentObj)
        .field("machineGunObj", &BombActivated::machineGunObj)
        .field("objectsToDisable", &BombActivated::objectsToDisable)
        .method("ActivateExpolosion", &BombActivated::ActivateExpolosion);
}

namespace {
InGameController* Mission() { return InGameController::Instance(); }

InGameUIController* Hud() {
    // Null without a mission, and also when the mission's HUD reference is empty or holds some
    // other component type.
    InGameController* m = Mission();
    return m ? dynamic_cast<InGameUIController*>(m->ref_InGameUIController.get()) : nullptr;
}

_LevelManager* Level() {
    InGameController* m = Mission();
    return m ? m->_levelManager.get() : nullptr;
}

bool MissionOver() {
    InGameController* m = Mission();
    return m && (m->isMissionComplete || m->isGameOver);
}

Button* GrabButtonOf(InGameUIController& hud) { return hud.GrabButton ? hud.GrabButton->Find<Button>() : nullptr; }

// A level that reveals a planting site once its bomb is collected must name
// the site (bombObject entry 1) and the site must be one.
std::string CheckBombSites(const std::vector<GameObject*>& built) {
    for (GameObject* object : built) {
        const _LevelManager* level = object->Find<_LevelManager>();
        if (!level || !level->currentLevel.hasBombObj) continue;
        const auto& markers = level->currentLevel.bombObject;
        const GameObject* site = markers.size() > 1 ? markers[1].get() : nullptr;
        if (!site)
            return "level \"" + Printable(object->name) +
                   "\" has a bomb site to reveal (hasBombObj) but bombObject names no site (entry 1)";
        if (!site->FindInChildren<BombHandler>(/*includeInactive=*/true))
            return "level \"" + Printable(object->name) + "\": bombObject entry 1 (\"" + Printable(site->name) +
                   "\") has no BombHandler to plant on";
    }
    return {};
}

// The constant exists for its initialiser: the comma expression registers the check during static
// initialisation, then yields true.
[[maybe_unused]] const bool kBombSitesChecked = (AddBuiltContentCheck(CheckBombSites), true);
}  // namespace

// ------------------------------------------------------------------ the crosshair on it

void BombHandler::OnFirstFrame() {
    // An open site hides its bomb until Planted shows it through BombMesh.
    if (isToActivateBomb && bombMesh) bombMesh->SetActive(false);
}

// Remembers the hit so that BombMesh can put the planted bomb there; without a collider the mesh
// is not moved.
void BombHandler::HitPoint(Vec3 point, Collider* collider) {
    hitPoint = point;
    hitCollider = collider;
}

void BombHandler::AddButtonListner() {
    InGameUIController* hud = Hud();
    if (!hud) return;
    if (isCollectable) {
        hud->GrabButtonOn(true);
        if (Button* grab = GrabButtonOf(*hud)) {
            // The bombs share one grab button, so the listener of a bomb offered earlier must go
            // first; otherwise one click could collect both.
            grab->onClick.RemoveAllListeners();
            // The listener holds a Ref, not a raw this, so a click after the bomb is gone finds
            // null and does nothing.
            Ref<BombHandler> self(this);
            grab->onClick.AddListener([self] {
                if (BombHandler* b = self.get()) b->GrabButtonPressed();
            });
        }
    } else if (isToActivateBomb) {
        // The selection moves here before the button shows, so HoldsTheHud now turns other sites
        // away and the latest offer wins.
        hud->selectedBombHandler = Ref<Component>(this);
        LabelPlantingButton(*hud);
        hud->EnableBombPlantingBtn(true);
    }
}

void BombHandler::LabelPlantingButton(InGameUIController& hud) const {
    GameObject* button = hud.bombPlantingObj.empty() ? nullptr : hud.bombPlantingObj[0].get();
    Text* label = button ? button->FindInChildren<Text>(true) : nullptr;
    if (label && label->text != buttonLabel) label->SetText(buttonLabel);
}

void BombHandler::RemoveButtonListner() {
    InGameUIController* hud = Hud();
    if (!hud) return;
    if (isCollectable) {
        hud->GrabButtonOn(false);
        if (Button* grab = GrabButtonOf(*hud)) grab->onClick.RemoveAllListeners();
    } else if (isToActivateBomb) {
        hud->EnableBombPlantingBtn(false);
        // Leaving the site discards the held time: after 4 s of holding, the next attempt still
        // needs the full 5 s. The selection is not released here.
        totalTimeToPlant = 0;
        startPlanting = false;
        hud->UpdatePlantingFiller(0, false);
    }
}

// ------------------------------------------------------------------ collecting

void BombHandler::GrabButtonPressed() {
    Log("Grab Button Pressed");
    if (!isCollectable) return;
    // Must come before the flag is cleared, because RemoveButtonListner picks its branch by
    // isCollectable and would otherwise leave the grab button up. The cleared flag then makes a
    // second press return early.
    RemoveButtonListner();
    isCollectable = false;
    RemoveMinimapIcon();
    RemoveMarker();
    Ref<BombHandler> self(this);
    if (_LevelManager* level = Level()) {
        // The count drops before the test: 2 tasks become 1 and the player is shown where to
        // plant, while 1 becomes 0 and completes the mission.
        if (--level->currentLevel.totalSpecialTask <= 0) {
            if (InGameController* m = Mission()) m->MissionComplete();
            // (The level's ground stays under the player: its enemies stop instead.)
            if (_LevelManager* l = Level()) l->DisableAllEnemies();
        } else {
            level->ShowWhereIsToPlantTheBomb();
        }
    }
    if (self) Engine::Current().Destroy(&gameObject());
}

// ------------------------------------------------------------------ each frame

void BombHandler::OnFrame() {
    // countDownStarted stays set, so after planting this branch keeps running and
    // OnPlantingTheBomb is no longer reached.
    if (countDownStarted) {
        if (isCollectable) return;
        if (InGameUIController* hud = Hud()) hud->UpdatePlantingFiller(0, false);
        const std::string text = UpdateCountDown();
        if (InGameController* m = Mission(); m && m->countDownExplosion) m->countDownExplosion->text = text;
        return;
    }
    if (!isCollectable) OnPlantingTheBomb();
}

// A level may hold more than one site (a charge to plant and a bomb to
// defuse). Only the site holding the HUD's selection, the one the crosshair
// offered last, or any site while none does, works the HUD's bar and button:
// otherwise a planted site would hide the button the open one has just
// offered, every frame, and the second site could never be worked. With one
// site in a level this is every frame, as before.
bool BombHandler::HoldsTheHud(const InGameUIController& hud) const {
    const Component* selected = hud.selectedBombHandler.get();
    return !selected || selected == this;
}

void BombHandler::OnPlantingTheBomb() {
    InGameUIController* hud = Hud();
    // A site without the selection carries on with no HUD: it keeps its own timer but leaves the
    // shared bar and button alone.
    if (hud && !HoldsTheHud(*hud)) hud = nullptr;
    if (isToActivateBomb) {
        if (hud) hud->selectedBombHandler = Ref<Component>(this);
        if (startPlanting) {
            // 0.2 is 1 / kPlantingSeconds, so 2.5 s of holding fills the bar to 0.5; change both
            // together. The call can run Planted, which clears isToActivateBomb. That is why the
            // flag is tested again below, letting the planting frame fall through to the clean-up.
            fillValue = StartPlatingTheBomb(true) * 0.2f;
            if (hud && isToActivateBomb) hud->UpdatePlantingFiller(fillValue, true);
        } else {
            totalTimeToPlant = 0;
            fillValue = 0;
            if (hud) hud->UpdatePlantingFiller(0, false);
        }
        if (isToActivateBomb) return;
    }
    // Planted, or neither role: nothing to offer.
    totalTimeToPlant = 0;
    fillValue = 0;
    if (!hud) return;
    hud->UpdatePlantingFiller(0, false);
    // An empty selection lets the next open site claim the HUD on its own frame.
    hud->selectedBombHandler = Ref<Component>();
    hud->EnableBombPlantingBtn(false);
}

float BombHandler::StartPlatingTheBomb(bool isPlanting) {
    if (!isPlanting || !isToActivateBomb) {
        totalTimeToPlant = 0;
        return totalTimeToPlant;
    }
    if (MissionOver()) return totalTimeToPlant;  // no planting once the mission has ended
    totalTimeToPlant += Time::deltaTime();
    if (totalTimeToPlant >= kPlantingSeconds) Planted();
    return totalTimeToPlant;
}

// Closes the site. With isBombShouldExplode the task waits for UpdateCountDown to reach zero;
// otherwise it counts here. Clearing isToActivateBomb stops the hold timer from planting again.
void BombHandler::Planted() {
    Ref<BombHandler> self(this);
    if (isBombShouldExplode) {
        isToActivateBomb = false;
        countDownStarted = true;
        if (InGameController* m = Mission(); m && m->countDownExplosion) m->countDownExplosion->gameObject().SetActive(true);
    } else {
        isToActivateBomb = false;
        TaskDone();
        // TaskDone can end the mission, so members are touched again only if this object is still
        // there.
        if (!self) return;
        if (_LevelManager* level = Level(); level && level->currentLevel.totalSpecialTask <= 0) level->SetEnabled(false);
    }
    // Must precede BombMesh, which moves the mesh to the hit point only for a planted bomb.
    planted_ = true;
    RemoveMinimapIcon();
    if (InGameUIController* hud = Hud()) hud->EnableBombPlantingBtn(false);
    startPlanting = false;
    BombMesh(true);
}

// One special task fewer; the last completes the mission and stops the enemies.
void BombHandler::TaskDone() {
    _LevelManager* level = Level();
    if (!level) return;
    if (--level->currentLevel.totalSpecialTask > 0) return;
    level->DisableAllEnemies();
    if (InGameController* m = Mission()) m->MissionComplete();
}

void BombHandler::BombMesh(bool on) {
    GameObject* mesh = bombMesh.get();
    if (!mesh) return;
    if (planted_ && hitCollider) {
        mesh->transform().SetParent(nullptr);
        mesh->transform().SetPosition(hitPoint + Vec3(0, 0, 0.1081f));
        // It faces the player about the vertical only.
        if (InGameController* m = Mission(); m && m->Player) {
            Vec3 to = m->Player->transform().position() - mesh->transform().position();
            to.y = 0;
            // A player straight above gives a zero-length direction, which cannot be normalised,
            // so the rotation is kept. Otherwise an offset of (3, 2, 4) flattens to (3, 0, 4) and
            // normalises to (0.6, 0, 0.8).
            if (glm::length(to) > 1e-4f) mesh->transform().SetRotation(math::LookRotation(glm::normalize(to)));
        }
    }
    RemoveMarker();
    mesh->SetActive(on);
}

std::string BombHandler::UpdateCountDown() {
    // Clamped at zero: 0.01 s left and a 0.02 s frame give 0, not -0.01.
    explodeTime = std::max(explodeTime - Time::deltaTime(), 0.0f);
    if (isBombShouldExplode && explodeTime <= 0) {
        // Cleared before TaskDone so that the task is counted once, although this method keeps
        // running each frame at zero.
        isBombShouldExplode = false;
        RemoveMinimapIcon();
        TaskDone();
    }
    seconds = std::fmod(explodeTime, 60.0f);
    time = "COUNT DOWN: " + FormatFloat(std::nearbyint(seconds));  // halves to even
    return time;
}

void BombHandler::RemoveMinimapIcon() {
    // Both Planted and the end of the countdown come here, so an icon already removed is skipped.
    if (MinimapItem* icon = gameObject().Find<MinimapItem>(); icon && !icon->removed()) icon->DestroyItem();
}

void BombHandler::RemoveMarker() {
    if (OffScreenObject* marker = gameObject().Find<OffScreenObject>()) marker->RemoveObjectFromScreenAfterDead();
}

// ------------------------------------------------------------------ the placed bomb

void BombActivated::OnCreated() {
    if (!explosive) explosive = gameObject().Find<KitExplosive>();
}

void BombActivated::OnEnabled() {
    // Each enabling starts the full explodeTime again, because OnDisabled cancels the pending
    // call. The name links the two and must match.
    Invoke("ActivateExpolosion", explodeTime, [this] { ActivateExpolosion(); });
}

void BombActivated::OnDisabled() { CancelInvoke("ActivateExpolosion"); }

void BombActivated::ActivateExpolosion() {
    KitExplosive* blast = explosive.get();
    // Without an explosive the whole step is skipped, so the barrel and the rest stay as they
    // were.
    if (!blast) return;
    if (GameObject* barrel = barrelMesh.get()) {
        barrel->ForEach<Renderer>([](Renderer& r) { r.SetEnabled(false); });
        if (MeshCollider* c = barrel->Find<MeshCollider>()) c->SetEnabled(false);
    }
    if (GameObject* parent = parentObj.get())
        if (CapsuleCollider* c = parent->Find<CapsuleCollider>()) c->SetEnabled(false);
    if (GameObject* gun = machineGunObj.get()) {
        RigidBody* body = gun->Find<RigidBody>();
        if (!body) body = gun->Add<RigidBody>();
        body->mass = 100;
    }
    for (const Ref<GameObject>& o : objectsToDisable)
        if (GameObject* g = o.get()) g->SetActive(false);
    // Comes last, once the colliders above are off and the listed objects are inactive, so the
    // blast acts on the changed scene.
    blast->ApplyDamage(1000);
}

}  // namespace sortie
