#pragma once
// Keeps the whole menu layout on screen whatever the screen's shape: a
// screen narrower than the layout's reference keeps the reference width
// (the layout gains height), a wider one keeps the reference height (it
// gains width), so nothing made for 16:9 is cut off on a 4:3 tablet or a
// 19.5:9 phone.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class MenuCanvasFit : public Component {
    SORTIE_TYPE(MenuCanvasFit)
public:
    void OnCreated() override;
    void OnFrame() override;

private:
    void Fit();
};

}  // namespace sortie
