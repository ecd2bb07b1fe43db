#pragma once
// The parts of the game a mission talks to that may be missing from a scene:
// the HUD, the rewards and analytics hub and the in-game tutorial. The
// mission controller and the level manager only know them through these
// small interfaces, reach them through `I::Instance()` (the first enabled
// implementer on an active object) and skip the call when there is none, so
// a gameplay scene runs (and ends) without any of them.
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
#include "platform/core/Singleton.h"

namespace sortie {

// The HUD's end-of-mission screens. The routines run on the mission
// controller's routine list (the controller stops its own routines and the
// HUD's before starting one), so each is written as a routine the HUD hands
// over rather than one it starts itself.
class MissionHud : public Component, public SingletonRole<MissionHud> {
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
class MissionAnalytics : public SingletonRole<MissionAnalytics> {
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
class MissionTutorial : public SingletonRole<MissionTutorial> {
public:
    virtual ~MissionTutorial() = default;
    virtual void StartTutorial() = 0;
};

}  // namespace sortie
