#pragma once
// The bomb objective, on objects tagged "Bomb". By its flags a BombHandler
// is either a collectable bomb (picked up with the grab button while the
// crosshair is on it) or a planting site (the planting button held for 5 s
// places a bomb there). A placed bomb completes one of the level's special
// tasks at once, or after its countdown runs out; the mission completes
// when no task is left. The kit's use ray tells it when the crosshair is on
// it and when it leaves (the kit hooks).
//
// BombActivated, on a placed bomb's model, blows up what it was put
// against a few seconds after it shows.
#include <string>
#include <vector>

#include "mission/MissionServices.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Collider;
class InGameUIController;
class KitExplosive;

class BombHandler : public Component, public MissionBombSite {
    SORTIE_TYPE(BombHandler)
public:
    static constexpr float kPlantingSeconds = 5;

    bool isCollectable = false;
    bool isToActivateBomb = false;     // an open planting site
    bool isBombShouldExplode = false;  // a placed bomb counts down first
    float explodeTime = 5;
    Ref<GameObject> bombMesh;  // may be absent
    // What the planting button reads while this site is offered: a bomb to
    // defuse is worked on with the same held button.
    std::string buttonLabel = "PLANT";
    float totalTimeToPlant = 0;
    float fillValue = 0;
    // Where the crosshair met the site (from the kit's use ray).
    Vec3 hitPoint{0};
    Ref<Collider> hitCollider;
    bool startPlanting = false;
    bool countDownStarted = false;
    float seconds = 0;
    std::string time;

    void AddButtonListner();
    void RemoveButtonListner();
    void GrabButtonPressed();
    void CallEventBombPlanting(bool planting) { startPlanting = planting; }
    void SetPlanting(bool planting) override { CallEventBombPlanting(planting); }
    void HitPoint(Vec3 point, Collider* collider);
    float StartPlatingTheBomb(bool isPlanting);
    void BombMesh(bool on);
    std::string UpdateCountDown();

    // Placed (not open, not collectable).
    bool planted() const { return planted_; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void OnPlantingTheBomb();
    void LabelPlantingButton(InGameUIController& hud) const;
    bool HoldsTheHud(const InGameUIController& hud) const;
    void Planted();
    void TaskDone();
    void RemoveMinimapIcon();
    void RemoveMarker();

    bool planted_ = false;
};

class BombActivated : public Component {
    SORTIE_TYPE(BombActivated)
public:
    Ref<KitExplosive> explosive;  // on this object when empty
    float explodeTime = 5;
    Ref<GameObject> barrelMesh;
    Ref<GameObject> parentObj;
    Ref<GameObject> machineGunObj;
    std::vector<Ref<GameObject>> objectsToDisable;

    void ActivateExpolosion();

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie
