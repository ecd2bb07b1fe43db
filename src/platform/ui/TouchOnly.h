#pragma once
// Shows a branch of UI (the phone's sticks and extra buttons) only while the
// touch layout is wanted (TouchControls::layoutShown: a touch was seen, or
// the front end asked for it): it drives the canvas group on its object,
// which hides the branch and stops it taking touches otherwise.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class CanvasGroup;

class TouchOnly : public Component {
    SORTIE_TYPE(TouchOnly)
public:
    Ref<CanvasGroup> group;  // on this object when empty

    void OnCreated() override;
    void OnFrame() override;

private:
    void Apply();
};

}  // namespace sortie
