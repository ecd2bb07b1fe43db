#pragma once
// Arrows at the screen edge for the important objects out of view
// (hostages, targets, bombs, special enemies), through the off-screen
// indicator kit, and the matching colour on each one's minimap icon.
//
// OffScreenController is the scene's one door to the indicator kit;
// OffScreenObject marks one object. An object is marked when its minimap
// icon first shows (the kit calls ShowOnScreenTarget) and unmarked once: at
// its death, when it is collected, when a bomb is placed on it, or when it
// is destroyed.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class OffScreenIndicators;

class OffScreenController : public Component, public SceneSingleton<OffScreenController> {
    SORTIE_TYPE(OffScreenController)
public:
    // Marker kinds: 0 hostage, 1 bomb, 2 special enemy or target (by the
    // order the indicator kit's kinds are authored in).
    static constexpr int kSpecialEnemyKind = 2;

    Ref<OffScreenIndicators> offScreenIndicator;  // found in the scene at creation when empty

    // Instance() (inherited): the first one in the loaded scenes, while it lasts; null when there is none.

    Color GetColorValue(int kind);
    void AddObjectToOffScreenIndicator(GameObject& tracked, int kind);
    void RemoveObjectFromOffScreenIndicator(GameObject& tracked);

    void OnCreated() override;

private:
    OffScreenIndicators* Indicators();
    void CheckKinds();
};

class OffScreenObject : public Component {
    SORTIE_TYPE(OffScreenObject)
public:
    int offScreenIndex = 0;
    bool useThisTransform = false;
    Ref<GameObject> parentTransform;  // tracked instead when useThisTransform is set; may be absent
    bool isRemoved = false;

    // The minimap icon showed: the object gets its arrow, the icon its colour.
    void ShowOnScreenTarget();
    // Takes the arrow away, once.
    void RemoveObjectFromScreenAfterDead();

    void OnDestroyed() override;

private:
    GameObject& Tracked();
    bool shown_ = false;
};

}  // namespace sortie
