#pragma once
// The parts of the game a mission talks to that may be missing from a scene:
// the HUD, the rewards and analytics hub and the in-game tutorial. The
// mission controller and the level manager only know them through these
// small interfaces, look them up when they need them and skip the call when
// there is none, so a gameplay scene runs (and ends) without any of them.
//
//   MissionHud        implemented by the HUD controller (a component of the
//                     gameplay scene); it registers as the controller's
//                     ref_InGameUIController.
//   MissionAnalytics  implemented by the rewards and analytics hub, the
//                     long-lived manager that forwards events to the
//                     analytics services.
//   MissionTutorial   implemented by the in-game tutorial of the tutorial
//                     level.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace sortie {

// The HUD's end-of-mission screens. The routines run on the mission
// controller's routine list (the controller stops its own routines and the
// HUD's before starting one), so each is written as a routine the HUD hands
// over rather than one it starts itself.
class MissionHud : public Component {
public:
    // Completion screen: shown a moment after the mission is completed.
    virtual Routine MissionCompleted() { co_return; }
    // Failure screen: shown a moment after the player's death.
    virtual Routine LevelFailed() { co_return; }
    // The weapon button shows the weapon of that name.
    virtual void UpdateWeaponBtnImage(const std::string& /*weaponName*/) {}
    // The grenade counter shows the stock.
    virtual void UpdateGrenadeText() {}
    // The grab button shows while the crosshair is over something usable.
    virtual void OnScreenGrabBtn(bool /*show*/) {}
    // Out of grenades: offer a video for more (the game stands still meanwhile).
    virtual void OpenGrenadeVideoPanel() {}
};

// What the mission reports to analytics. Level numbers count from 0 unless
// a parameter says otherwise.
class MissionAnalytics {
public:
    virtual ~MissionAnalytics() = default;
    virtual void AnalyticsScreenVisit(const std::string& screenName) = 0;
    virtual void Analytics_LevelComplete(int levelNo) = 0;
    virtual void Analytics_LevelFailed(int levelNo) = 0;
    virtual void Analytics_CustomEvent(const std::string& eventName, const std::string& key,
                                       const std::string& value) = 0;
    virtual void LogEvent(const std::string& eventName) = 0;
    virtual void LogEventMissionComplete(const std::string& missionName, int levelNo) = 0;
    virtual void LogEventMissionFailed(const std::string& missionName, int levelNo) = 0;
};

// The in-game tutorial, started instead of a level on the tutorial level.
class MissionTutorial {
public:
    virtual ~MissionTutorial() = default;
    virtual void StartTutorial() = 0;
};

namespace mission_peers {

// Switched on in the content, whether or not the load that made it has
// finished activating it yet (components asked during their scene's
// creation must find peers created after them).
inline bool SwitchedOn(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// The first enabled component, on a switched-on object of the loaded scenes
// (the kept one included), that implements `I`; null when there is none.
template <class I>
I* Find() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    I* found = nullptr;
    engine->ForEachObject(
        [&](GameObject* object) {
            if (found || object->IsDestroyRequested() || !SwitchedOn(*object)) return;
            for (const auto& c : object->Components()) {
                if (c->IsDestroyRequested() || !c->enabled()) continue;
                if (I* i = dynamic_cast<I*>(c.get())) {
                    found = i;
                    return;
                }
            }
        },
        /*includeInactive=*/true);
    return found;
}

}  // namespace mission_peers

}  // namespace sortie
