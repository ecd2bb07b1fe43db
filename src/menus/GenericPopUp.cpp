#include "menus/GenericPopUp.h"

#include "menus/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(GenericPopUp) {
    t.field("popUpTitleText", &GenericPopUp::popUpTitleText)
        .field("MsgText", &GenericPopUp::MsgText)
        .field("ButtonText", &GenericPopUp::ButtonText)
        .field("ExitButtonText", &GenericPopUp::ExitButtonText)
        .field("ButtonAction", &GenericPopUp::ButtonAction)
        .field("ExitButton", &GenericPopUp::ExitButton)
        .method("PopUpAction", &GenericPopUp::PopUpAction)
        .method("ClosePopUp", &GenericPopUp::ClosePopUp);
}

void GenericPopUp::SetPopUp(const std::string& title, const std::string& message, const std::string& buttonText,
                            const std::string& actionKey, bool hasExitButton) {
    if (popUpTitleText) popUpTitleText->text = title;
    if (MsgText) MsgText->text = message;
    if (ButtonText) ButtonText->text = buttonText;
    if (ExitButtonText) ExitButtonText->text = "CLOSE";
    ButtonAction = actionKey;
    if (ExitButton) ExitButton->SetActive(hasExitButton);
}

void GenericPopUp::PopUpAction() { ClosePopUp(); }

void GenericPopUp::ClosePopUp() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
    Engine::Current().Destroy(&gameObject().root());
}

}  // namespace sortie
