/*
 * Compares the screen's aspect ratio with the layout's and sets which side the canvas on this
 * object matches. The check is repeated each frame, so a resized or rotated screen is picked up.
 */
#include "menus/MenuCanvasFit.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(MenuCanvasFit) {}

void MenuCanvasFit::OnCreated() { Fit(); }
void MenuCanvasFit::OnFrame() { Fit(); }

void MenuCanvasFit::Fit() {
    Canvas* canvas = gameObject().Find<Canvas>();
    if (!canvas || !(canvas->referenceResolution().x > 0) || !(canvas->referenceResolution().y > 0)) return;
    const float screen = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    const float layout = canvas->referenceResolution().x / canvas->referenceResolution().y;
    // A 4:3 screen (1.33) under a 16:9 layout (1.78) gives 0, which keeps the width; 19.5:9 (2.17)
    // gives 1, which keeps the height.
    canvas->SetMatchWidthOrHeight(screen < layout ? 0.0f : 1.0f);
}

}  // namespace sortie
