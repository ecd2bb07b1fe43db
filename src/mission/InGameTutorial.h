#pragma once
// The basic campaign's first level, a tutorial played in the gameplay scene
// itself: one step at a time it shows a panel explaining one on-screen
// control with an arrow pointing at it (tinting the control red when the
// step asks for it), and waits until that very control is used. Two seconds
// later the next step follows; after the last the mission completes like
// any other level, and "TutorialCompleted" is stored as "Completed". The
// skip button leaves at any moment: the next level is unlocked and loaded
// at once, with no result screen, no reward and no key written.
//
// The controls tell it they were used by their object name (TutorialControl).
#include <string>
#include <vector>

#include "mission/MissionPeers.h"
#include "mission/TutorialControl.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class Image;

class InGameTutorial : public Component,
                       public MissionTutorial,
                       public TutorialEvents,
                       public SceneSingleton<InGameTutorial, MissionTutorial> {
    SORTIE_TYPE(InGameTutorial)
public:
    Ref<GameObject> skipBtn;  // may be absent
    Ref<GameObject> Inputs;   // hidden while the tutorial runs; may be absent
    // The on-screen controls the steps point at, shown while it runs; may be absent.
    Ref<GameObject> Controls;
    Ref<GameObject> TrainingGround;  // where the tutorial is played, shown when it starts; may be absent
    Ref<GameObject> PanelRoot;
    std::vector<Ref<GameObject>> TutorialPanels;
    std::vector<Ref<GameObject>> TutorialArrows;
    std::vector<Ref<Image>> buttons;  // the control each step waits for, by its object's name
    std::vector<bool> ChangeColors;
    int tutorialIndex = 0;
    bool isTutorialComplete = false;
    Color preColor = Color::White();
    Color tempColor{1, 0, 0, 1};
    bool isEventFired = false;
    bool skipTutorialPressed = false;
    Ref<GameObject> LoadingPanel;  // may be absent
    bool isLoadingStart = false;
    Ref<Image> LoadingBar;
    float stepDelay = 2;  // seconds from using the control to the next step

    // Instance() (inherited): the first one in the loaded scenes, while it lasts; null when there is none.
    using SceneSingleton::Instance;

    void StartTutorial() override;
    void EventTutorialCalled(const std::string& eventName) override;
    void SkipTutorial() override;
    void SkipBtnOnScreen(bool show);
    void DisableTutorialPanels();
    void DisableAll();
    void delTutorialPanels();

    int StepCount() const { return static_cast<int>(TutorialPanels.size()); }
    bool running() const { return started_ && !isTutorialComplete && !skipTutorialPressed; }
    // The control the current step waits for, or null (also while the next step is coming).
    GameObject* CurrentControl() const;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    void TutorialStepIn();
    Routine TutorialStepOut(float delay);
    Routine LoadingLevel();
    void Finish();
    void GiveBackLayout();
    Image* StepImage(int step) const;
    bool Tinted(int step) const;

    bool started_ = false;  // only a started tutorial hears the controls (the scene has it on every level)
    // Whether the phone's layout showed before the tutorial showed it, so a
    // desktop player gets the keyboard and mouse back when it ends.
    bool layoutWasShown_ = false;
    bool layoutGivenBack_ = false;
};

}  // namespace sortie
