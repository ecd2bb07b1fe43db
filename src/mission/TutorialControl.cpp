/*
 * Passes presses of on-screen controls on to the one registered tutorial. Used and Skip look it up
 * through TutorialEvents::Current at each call and do nothing when there is none.
 */
#include "mission/TutorialControl.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(TutorialControl) {
    t.field("eventName", &TutorialControl::eventName)
        .method("Used", &TutorialControl::Used)
        .method("Skip", &TutorialControl::Skip);
}

TutorialEvents* TutorialEvents::Current() {
    Component* c = current_->get();
    return c && c->IsLive() ? dynamic_cast<TutorialEvents*>(c) : nullptr;
}

void TutorialEvents::Register(Component& self) { current_ = Ref<Component>(&self); }

void TutorialEvents::Unregister(const Component& self) {
    // A tutorial that goes away after another has registered must not clear the newer one's
    // registration.
    if (current_->get() == &self) current_ = Ref<Component>();
}

void TutorialControl::Used() {
    if (TutorialEvents* tutorial = TutorialEvents::Current())
        tutorial->EventTutorialCalled(eventName.empty() ? gameObject().name : eventName);
}

void TutorialControl::Skip() {
    if (TutorialEvents* tutorial = TutorialEvents::Current()) tutorial->SkipTutorial();
}

}  // namespace sortie
