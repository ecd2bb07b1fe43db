/*
 * Ties each marked object to an arrow of the off-screen indicator kit and to the colour of its
 * minimap icon. An OffScreenObject settles its kind and which object to track, then asks the
 * scene's controller, which passes the request to the kit. Both showing and removing do nothing to
 * the kit when the controller or the indicators are absent. The marker kind indexes the kit's
 * list, so arrow and icon share one colour source.
 */
#include "mission/OffScreenController.h"

#include "mission/InGameController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/offscreen/OffScreenIndicators.h"
#include "platform/kits/tactical/KitCharacterHealth.h"

namespace sortie {

SORTIE_REGISTER(OffScreenController) { t.field("offScreenIndicator", &OffScreenController::offScreenIndicator); }

SORTIE_REGISTER(OffScreenObject) {
    t.field("offScreenIndex", &OffScreenObject::offScreenIndex)
        .atLeast(0)
        .field("useThisTransform", &OffScreenObject::useThisTransform)
        .field("parentTransform", &OffScreenObject::parentTransform)
        .field("isRemoved", &OffScreenObject::isRemoved)
        .method("ShowOnScreenTarget", &OffScreenObject::ShowOnScreenTarget)
        .method("RemoveObjectFromScreenAfterDead", &OffScreenObject::RemoveObjectFromScreenAfterDead);
}

// ------------------------------------------------------------------ the controller

void OffScreenController::OnCreated() {
    // An assigned reference wins; otherwise the scene is searched, inactive objects included,
    // since the kit may be switched off at this point.
    if (!offScreenIndicator) offScreenIndicator = FindInScene<OffScreenIndicators>(/*includeInactive=*/true);
    CheckKinds();
}

OffScreenIndicators* OffScreenController::Indicators() {
    // While the reference is empty, each call tries this object again, so callers must be ready
    // for null.
    if (!offScreenIndicator) offScreenIndicator = gameObject().Find<OffScreenIndicators>();
    return offScreenIndicator.get();
}

// A kind without an arrow picture is drawn as a plain arrow in its colour;
// the author hears of it once, here.
void OffScreenController::CheckKinds() {
    OffScreenIndicators* ind = Indicators();
    if (!ind) {
        LogError("OffScreenController: no off-screen indicators in the scene; no object gets an arrow");
        return;
    }
    for (size_t i = 0; i < ind->kinds.size(); ++i)
        if (!ind->kinds[i].arrowSprite)
            LogError("OffScreenController: marker kind " + std::to_string(i) + " (\"" + ind->kinds[i].name +
                     "\") has no arrow picture; its arrows are drawn plain");
}

Color OffScreenController::GetColorValue(int kind) {
    OffScreenIndicators* ind = Indicators();
    // White stands in when there is no kit to ask.
    return ind ? ind->OnScreenColor(kind) : Color::White();
}

// The labels are written in the scene's font (the mission controller's).
void OffScreenController::AddObjectToOffScreenIndicator(GameObject& tracked, int kind) {
    OffScreenIndicators* ind = Indicators();
    if (!ind) return;
    // Copied at each add, before the object goes in, so a mission controller that appears later is
    // still picked up. An empty font leaves the kit's own in place.
    if (InGameController* mission = InGameController::Instance(); mission && !mission->fontGlobal.empty())
        ind->labelFont = mission->fontGlobal;
    ind->Add(&tracked, kind);
}

void OffScreenController::RemoveObjectFromOffScreenIndicator(GameObject& tracked) {
    if (OffScreenIndicators* ind = Indicators()) ind->Remove(&tracked);
}

// ------------------------------------------------------------------ a marked object

GameObject& OffScreenObject::Tracked() {
    // Despite the name, setting useThisTransform tracks parentTransform; when that is empty the
    // object itself is tracked. Adding and removing both resolve the target here, so these fields
    // should stay unchanged while the arrow is up.
    if (useThisTransform)
        if (GameObject* p = parentTransform.get()) return *p;
    return gameObject();
}

void OffScreenObject::ShowOnScreenTarget() {
    // 1. A special enemy of the kits is always of the special kind.
    if (auto* health = gameObject().Find<KitCharacterHealth>(); health && health->isSpecialEnemy)
        offScreenIndex = OffScreenController::kSpecialEnemyKind;
    // Cleared so that an object shown again after a removal can be removed again.
    isRemoved = false;
    OffScreenController* controller = OffScreenController::Instance();
    if (!controller) return;
    // 2, 3. The arrow for the tracked object.
    controller->AddObjectToOffScreenIndicator(Tracked(), offScreenIndex);
    shown_ = true;
    // 4. The minimap icon in the kind's colour.
    if (MinimapItem* icon = gameObject().Find<MinimapItem>()) icon->iconColor = controller->GetColorValue(offScreenIndex);
}

void OffScreenObject::RemoveObjectFromScreenAfterDead() {
    if (isRemoved) return;
    OffScreenController* controller = OffScreenController::Instance();
    if (!controller) return;
    controller->RemoveObjectFromOffScreenIndicator(Tracked());
    // Set only once the controller has taken the request; without a controller the flag stays
    // false and a later call tries again.
    isRemoved = true;
}

// Covers objects destroyed without having died; after an earlier removal the isRemoved check makes
// this do nothing.
void OffScreenObject::OnDestroyed() { RemoveObjectFromScreenAfterDead(); }

}  // namespace sortie
