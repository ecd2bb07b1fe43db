#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/ui/UIChanges.h"

namespace sortie {

SORTIE_REGISTER(CanvasGroup) {
    t.field("alpha", &CanvasGroup::alpha_)
        .field("interactable", &CanvasGroup::interactable_)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

void CanvasGroup::SetAlpha(float a) {
    // Compared as stored: NaN never equals itself, so it would count every frame.
    if (alpha_ == a || (a != a && alpha_ != alpha_)) return;
    alpha_ = a;
    UIChanges::LayoutChangedOn(*this);
}
void CanvasGroup::SetInteractable(bool on) { UIChanges::SetLayout(*this, interactable_, on); }
void CanvasGroup::SetBlocksRaycasts(bool on) { UIChanges::SetLayout(*this, blocksRaycasts_, on); }
void CanvasGroup::SetIgnoreParentGroups(bool on) { UIChanges::SetLayout(*this, ignoreParentGroups_, on); }

void CanvasGroup::SetShown(bool shown) {
    SetAlpha(shown ? 1.0f : 0.0f);
    SetInteractable(shown);
    SetBlocksRaycasts(shown);
}

// The groups' alpha and locks come down with the layout.
void CanvasGroup::OnEnabled() { UIChanges::LayoutChanged(); }
void CanvasGroup::OnDisabled() { UIChanges::LayoutChanged(); }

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
            stop = stop || g.ignoreParentGroups();
        });
        if (done || stop) return;
    }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& object) {
    float a = 1;
    ForEachGroup(object, [&](const CanvasGroup& g) {
        a *= math::Clamp01(g.alpha_);
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.interactable_; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool ok = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts_; });
    return ok;
}

}  // namespace sortie
