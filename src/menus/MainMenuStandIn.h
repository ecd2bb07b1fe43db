#pragma once
// The main menu scene's stand-in until the real menus arrive: it shows the
// selected campaign and level with its objective, lets the player pick a
// campaign and any unlocked level, and starts it. After a mission it
// opens on the level the completion moved the selection to, so "next" on
// the completion screen leads straight on.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Text;

class MainMenuStandIn : public Component {
    SORTIE_TYPE(MainMenuStandIn)
public:
    Ref<Text> selectionText;  // campaign and level
    Ref<Text> objectiveText;
    Ref<Text> profileText;    // cash, experience
    Ref<Text> headerText;     // what the last mission chose to open

    void Play();
    void SelectCampaign(std::string campaign);
    void NextLevel();
    void PreviousLevel();
    // The selection and the profile as text, shown again after every change.
    void Refresh();

    void OnFirstFrame() override;
};

}  // namespace sortie
