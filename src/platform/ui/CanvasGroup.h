#pragma once
// Fades and locks a whole branch of UI at once: a screen hidden with alpha 0
// and not interactable neither shows nor takes touches. Nested groups
// multiply their alpha and all of them must allow interaction and hits,
// unless a group ignores the groups above it.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

class CanvasGroup : public Component {
    SORTIE_TYPE(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the enabled groups' alphas on the object and above it.
    static float AlphaOf(const GameObject& object);
    // Whether every enabled group on the object and above it allows it.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
};

}  // namespace sortie
