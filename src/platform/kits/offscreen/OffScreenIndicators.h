#pragma once
// Arrows at the screen edge pointing at important objects that are out of
// view (hostages, targets, bombs, special enemies), and on-screen marks for
// those in view. One OffScreenIndicators component sits on the HUD; game
// code adds and removes the objects it tracks, each with a kind.
//
// Every frame (after the per-frame pass, so targets and camera have moved)
// it rebuilds `Marks()`, the draw list the front end draws, from the view of
// `camera` (or, when empty, the main camera):
//   - a target in front of the camera and inside the viewport is on screen:
//     its mark sits on the target's screen point;
//   - any other target (beside, above, or behind the camera) gets an arrow on
//     the screen's edge, kept `edgeMargin` inside it, in the direction the
//     player has to turn to see it. A target behind the camera is never shown
//     as if it were in front: its arrow points to the side it lies on (down
//     when it is straight behind).
// Targets that are destroyed are dropped from the tracked set; inactive ones
// stay tracked but get no mark until they are active again.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/Sprite.h"

namespace sortie {

class Camera;
class GameObject;

// One kind of indicator, authored on the HUD (by index: kinds 0, 1, 2 ...).
struct IndicatorKind {
    SORTIE_TYPE(IndicatorKind)
public:
    std::string name;
    Color arrowColor = Color::White();
    Color onScreenColor = Color::White();  // also the colour of the object's minimap icon
    bool showDistance = false;             // the front end writes the distance beside the mark
    bool showOnScreen = true;              // draw a mark over the target while it is in view
    std::string label;                     // written beside the mark ("HOSTAGE"); may be empty
    AssetRef<Sprite> arrowSprite;
    AssetRef<Sprite> onScreenSprite;
};

// One entry of the draw list.
struct IndicatorMark {
    Ref<GameObject> target;
    int kind = 0;
    bool onScreen = false;
    bool behind = false;     // the target is behind the camera
    Vec2 screenPosition{0};  // pixels from the bottom-left corner
    // Degrees counter-clockwise from the screen's right: the direction from
    // the screen's centre toward the target (0 for on-screen marks).
    float angle = 0;
    float distance = 0;  // world units from the camera
};

class OffScreenIndicators : public Component {
    SORTIE_TYPE(OffScreenIndicators)
public:
    std::vector<IndicatorKind> kinds;
    float edgeMargin = 0.05f;  // of the screen's shorter side, between arrows and the edge
    std::string labelFont;     // font asset of the labels; empty: the front end's bold face
    Ref<Camera> camera;        // empty: the main camera

    // Tracks `target` with the indicator `kind`; adding it again changes its
    // kind. Refused, with a warning, for no target or a kind not authored.
    bool Add(GameObject* target, int kind);
    bool Remove(const GameObject* target);
    bool Has(const GameObject* target) const;
    int TrackedCount() const;

    const IndicatorKind* Kind(int index) const;
    // The kind's on-screen colour; white for a kind not authored.
    Color OnScreenColor(int kind) const;

    // Called whenever a target is newly added (the HUD styles its label).
    void AddCreatedListener(std::function<void(GameObject& target, int kind)> listener) {
        createdListeners_.push_back(std::move(listener));
    }

    // The draw list of the latest frame (or of the latest Refresh).
    const std::vector<IndicatorMark>& Marks() const { return marks_; }
    // The mark of one target, or null when it has none this frame.
    const IndicatorMark* MarkOf(const GameObject* target) const;
    // Rebuilds the draw list now.
    void Refresh();

    void OnAfterFrame() override { Refresh(); }

private:
    struct Tracked {
        Ref<GameObject> target;
        int kind = 0;
    };
    IndicatorMark MarkFor(const Camera& cam, GameObject& target, int kind) const;

    std::vector<Tracked> tracked_;
    std::vector<IndicatorMark> marks_;
    std::vector<std::function<void(GameObject&, int)>> createdListeners_;
};

}  // namespace sortie
