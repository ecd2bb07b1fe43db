/*
 * Asks the touch controls on creation and again every frame whether their layout is shown, and
 * passes the answer to one canvas group, so the branch follows without a change signal.
 */
#include "platform/ui/TouchOnly.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/CanvasGroup.h"

namespace sortie {

SORTIE_REGISTER(TouchOnly) { t.field("group", &TouchOnly::group); }

void TouchOnly::OnCreated() {
    if (!group) group = gameObject().Find<CanvasGroup>();
    Apply();
}

void TouchOnly::OnFrame() { Apply(); }

void TouchOnly::Apply() {
    CanvasGroup* g = group.get();
    if (!g) return;
    const bool shown = Engine::Current().Service<TouchControls>().layoutShown();
    g->SetShown(shown);
}

}  // namespace sortie
