#pragma once
// A first look at the main menu for a new player: one highlight at a time
// over the controls that matter, each press moving on to the next, and an
// operation that unlocks everything at once (10000 cash and every weapon).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

class MainMenuTutorial : public Component {
    SORTIE_TYPE(MainMenuTutorial)
public:
    Ref<GameObject> TutorialPanel;
    std::vector<Ref<GameObject>> AllButtons;  // the step highlights, in order
    int index = 0;

    static constexpr int kUnlockAllCash = 10000;

    void ShowNextStep();
    void ForVideoUnlockAll();
    // Hides the panel and every highlight (the tutorial's skip control).
    void SkipTutorial();

    // A player who has not equipped a weapon yet sees the tutorial.
    static bool IsForNewPlayer();

    void OnFirstFrame() override;

private:
    void HideAll();
    Routine StepRoutine();
};

}  // namespace sortie
