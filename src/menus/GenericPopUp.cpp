/*
 * Fills in a popup and carries out what its action button asks for. SetPopUp stores the wording
 * and the action key; PopUpAction later compares that key with the known ones and runs the
 * matching branch. Most branches end in ClosePopUp, which clicks and destroys the object
 * popUpObject names, while "Close" only deactivates it.
 */
#include "menus/GenericPopUp.h"

#include <array>
#include <string_view>

#include "ads/UltimatePluginManager.h"
#include "menus/MainUIController.h"
#include "menus/MenuLinks.h"
#include "menus/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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
        .field("PopUpRoot", &GenericPopUp::PopUpRoot)
        .method("PopUpAction", &GenericPopUp::PopUpAction)
        .method("ClosePopUp", &GenericPopUp::ClosePopUp);
}

namespace {
// These keys must match the branches of PopUpAction: a key added in one place only makes
// IsKnownAction disagree with what the button does.
constexpr std::array<std::string_view, 6> kActions = {"FreeCash", "WatchVideo", "RATEUS", "PrivacyPolicy", "OK", "Close"};
}  // namespace

bool GenericPopUp::IsKnownAction(const std::string& actionKey) {
    for (std::string_view known : kActions)
        if (actionKey == known) return true;
    return false;
}

// Hiding and closing both go through here, so they act on the same object whether or not PopUpRoot
// is set.
GameObject& GenericPopUp::popUpObject() { return PopUpRoot ? *PopUpRoot.get() : gameObject(); }

void GenericPopUp::SetPopUp(const std::string& title, const std::string& message, const std::string& buttonText,
                            const std::string& actionKey, bool hasExitButton) {
    // Each part is optional: a template without a title or exit button simply leaves that piece
    // out.
    if (popUpTitleText) popUpTitleText->text = title;
    if (MsgText) MsgText->text = message;
    if (ButtonText) ButtonText->text = buttonText;
    if (ExitButtonText) ExitButtonText->text = "CLOSE";
    ButtonAction = actionKey;
    if (ExitButton) ExitButton->SetActive(hasExitButton);
}

void GenericPopUp::PopUpAction() {
    if (ButtonAction == "FreeCash") {
        if (MainUIController* menu = Engine::Current().FindInScene<MainUIController>()) menu->ShowVideoIFAvailble();
        ClosePopUp();
    } else if (ButtonAction == "WatchVideo") {
        UltimatePluginManager* hub = UltimatePluginManager::Instance();
        // The hub is tested first because there may be no instance; that case falls through to the
        // message below, just like having no video.
        if (hub && hub->isAnyRewardedVideoAvailable("FreeCash200")) {
            ClosePopUp();
            return;
        }
        // Returning without closing keeps this message readable, and ButtonAction is unchanged, so
        // another press asks again.
        if (MsgText) MsgText->text = "VIDEO ADS ARE NOT AVAILABLE PLEASE TRY LATER";
        if (hub) hub->Analytics_CustomEvent("WatchVideo", "FreeCash200", "Failed");
    } else if (ButtonAction == "RATEUS") {
        menu_links::OpenStoreListing();
        ClosePopUp();
    } else if (ButtonAction == "PrivacyPolicy") {
        menu_links::OpenPrivacyPolicy();
        ClosePopUp();
    } else if (ButtonAction == "OK") {
        ClosePopUp();
    } else if (ButtonAction == "Close") {
        // The object still exists after this and can be activated again, unlike after ClosePopUp.
        popUpObject().SetActive(false);
    } else {
        LogError("GenericPopUp: unknown action key \"" + ButtonAction + "\"; the popup closes");
        ClosePopUp();
    }
}

void GenericPopUp::ClosePopUp() {
    if (SoundController* sound = SoundController::Instance()) sound->PlayButtonClick();
    Engine::Current().Destroy(&popUpObject());
}

}  // namespace sortie
