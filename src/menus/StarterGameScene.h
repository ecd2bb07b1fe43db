#pragma once
// The start scene: a first-time player is asked to accept the privacy
// policy; once accepted (now or on an earlier run) the main menu scene
// "MainMenuUI" loads in the background behind a loading bar.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;
class Image;

class StarterGameScene : public Component {
    SORTIE_TYPE(StarterGameScene)
public:
    // Any of them may be missing.
    Ref<GameObject> panel;  // the consent panel
    Ref<GameObject> loadingPanel;
    Ref<Image> loadingBar;  // a fill image

    // The consent panel's buttons.
    void ReadBtnClicked();    // opens the privacy-policy page
    void AcceptBtnClicked();  // consent, then the main menu loads

    bool loading() const { return loading_; }

    void OnCreated() override;

private:
    void StartLoading();
    Routine LoadMainMenu();

    bool loading_ = false;
};

}  // namespace sortie
