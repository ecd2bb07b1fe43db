#pragma once
// An on-screen game button (fire, jump, reload...): while a finger or the
// mouse is down on it, the cross-platform button of its name is held.
#include <string>

#include "platform/ui/Selectable.h"

namespace sortie {

class VirtualButton : public Selectable {
    SORTIE_TYPE(VirtualButton)
public:
    std::string buttonName;  // "Fire", "Jump", "Select Next Weapon"...

    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnDisabled() override;
    void OnDestroyed() override;

    int fingersDown() const { return fingers_; }

private:
    void LetGo();
    int fingers_ = 0;  // two fingers on one button hold it until both lift
};

}  // namespace sortie
