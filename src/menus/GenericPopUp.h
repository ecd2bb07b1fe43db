#pragma once
// The one popup of the game: a title, a message, one action button whose
// behaviour an action key chooses, and an optional exit button. It is
// raised by instantiating a popup template and calling SetPopUp; the menus
// place their copies under the main menu's canvas object, the ad layer's
// template carries a canvas of its own and is placed under nothing.
//
// Action keys:
//   "FreeCash"      the main menu's free-cash video, then the popup closes
//   "WatchVideo"    a rewarded video for 200 cash; the popup stays open with
//                   a message when no video can be shown
//   "RATEUS"        the game's store listing, then the popup closes
//   "PrivacyPolicy" the privacy-policy page, then the popup closes
//   "OK"            closes the popup
//   "Close"         hides the popup (no sound, not destroyed)
// Any other key is reported once as an error and closes the popup, so a
// popup can never trap the player.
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
    // The object the popup's template made, which closing takes away; empty:
    // the popup's own object.
    Ref<GameObject> PopUpRoot;

    void SetPopUp(const std::string& title, const std::string& message, const std::string& buttonText,
                  const std::string& actionKey, bool hasExitButton);
    // The action button.
    void PopUpAction();
    // Click sound (when sound effects are on), then the popup goes.
    void ClosePopUp();

    // Whether the key is one PopUpAction knows.
    static bool IsKnownAction(const std::string& actionKey);
    // The object closing destroys.
    GameObject& popUpObject();
};

}  // namespace sortie
