#pragma once
// Tells the in-game tutorial, when there is one, that an on-screen control
// was used, by the control's object name (the tutorial's steps wait for a
// control by name). Sits on each control; the control's press (or a stick's
// "used" event) calls Used:
//
//   "onPress": [{"target": "fireButton", "component": "TutorialControl", "method": "Used"}]
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

// What a tutorial hears from the controls. The scene's tutorial registers
// itself as the one the controls tell.
class TutorialEvents {
public:
    virtual ~TutorialEvents() = default;
    virtual void EventTutorialCalled(const std::string& eventName) = 0;
    virtual void SkipTutorial() = 0;

    // The registered tutorial, while its component lives; null otherwise.
    static TutorialEvents* Current();
    // `self` is the component that implements this interface.
    static void Register(Component& self);
    static void Unregister(const Component& self);

private:
    static inline SessionStatic<Ref<Component>> current_{Ref<Component>()};
};

class TutorialControl : public Component {
    SORTIE_TYPE(TutorialControl)
public:
    std::string eventName;  // the object's name when empty

    void Used();
    // The skip button's: leaves the tutorial.
    void Skip();
};

}  // namespace sortie
