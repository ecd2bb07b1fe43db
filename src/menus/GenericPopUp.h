#pragma once
// The one popup of the game: a title, a message, one action button whose
// behaviour an action key chooses, and an optional exit button. It is
// raised by instantiating a popup template and calling SetPopUp; the ad
// layer's template carries a canvas of its own and is placed under nothing.
//
// Action keys handled here: "OK" (closes the popup). The menus add theirs
// (free cash, watching a video, buying) as their screens arrive; an unknown
// key closes the popup too, so a popup can never trap the player.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Text;
class GameObject;

class GenericPopUp : public Component {
    SORTIE_TYPE(GenericPopUp)
public:
    Ref<Text> popUpTitleText;
    Ref<Text> MsgText;
    Ref<Text> ButtonText;
    Ref<Text> ExitButtonText;
    std::string ButtonAction;  // the action key of the action button
    Ref<GameObject> ExitButton;

    void SetPopUp(const std::string& title, const std::string& message, const std::string& buttonText,
                  const std::string& actionKey, bool hasExitButton);
    // The action button.
    void PopUpAction();
    // Click sound (when sound effects are on), then the popup goes.
    void ClosePopUp();
};

}  // namespace sortie
