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
    float alpha() const { return alpha_; }
    bool interactable() const { return interactable_; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    // The setters tell the UI to lay out again (only when the value changes).
    void SetAlpha(float a);
    void SetInteractable(bool on);
    void SetBlocksRaycasts(bool on);
    void SetIgnoreParentGroups(bool on);
    // Shows and unlocks the branch, or hides and locks it (alpha 0, no
    // touches), as the HUD's screens and the touch-only controls do.
    void SetShown(bool shown);

    // The product of the enabled groups' alphas on the object and above it.
    static float AlphaOf(const GameObject& object);
    // Whether every enabled group on the object and above it allows it.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace sortie
