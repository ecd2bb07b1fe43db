#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(CanvasGroup) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
// Visits the enabled groups from the object upward, stopping after one that
// ignores its parents; `visit` returns false to stop early.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
    // (Walked in place: the on-screen controls ask every frame.)
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false, done = false;
        t->gameObject().ForEach<CanvasGroup>([&](const CanvasGroup& g) {
            if (done || !g.enabled()) return;
            if (!visit(g)) {
                done = true;
                return;
            }
            stop = stop || g.ignoreParentGroups;
        });
        if (done || stop) return;
    }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= math::Clamp01(g.alpha);
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

}  // namespace sortie
