#pragma once
// Holds a carried launcher where its carrier looks: each physics step and
// each frame the launcher's object takes the pose of `view` (the player's
// eye) moved by `offset` in the view's own axes, so the player's rockets
// leave the way the player looks, up and down too. With `activeWith` set
// (the launcher weapon in the player's hands), the launcher aims, locks and
// draws its marks only while that object is active.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class LauncherMount : public Component {
    SORTIE_TYPE(LauncherMount)
public:
    Ref<GameObject> view;
    Vec3 offset{0.25f, -0.2f, 0.6f};
    Ref<GameObject> activeWith;

    void Follow();
    void OnFirstFrame() override { Follow(); }
    void OnPhysicsStep() override { Follow(); }
    void OnFrame() override { Follow(); }
};

}  // namespace sortie
