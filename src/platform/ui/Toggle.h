#pragma once
// An on/off switch: a click flips it; the check mark shows while it is on.
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIValueEvent.h"

namespace sortie {

class Toggle : public Selectable {
    SORTIE_TYPE(Toggle)
public:
    bool isOn = true;
    Ref<Graphic> graphic;  // the check mark, enabled while on
    UIValueEvent<bool> onValueChanged;

    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnCreated() override;
    void OnPointerClick(const PointerEvent&) override;
};

}  // namespace sortie
