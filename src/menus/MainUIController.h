#pragma once
// The main menu scene "MainMenuUI": five full screens ("MainMenu",
// "LevelSelection", "CashStore", "WeaponStore", "MissionSelection") and the
// overlays over them ("Settings", "Store", "QuitGamePanel"), a history of
// visited screens for the back control, the cash and experience labels,
// rotating tips, music and sound toggles, free cash for a video, and the
// start of the selected level. Escape is the back control: it closes the
// newest popup or overlay first, then steps back through the history.
//
// Popups of the menus are copies of `PopUp` (offers, warnings) or `PopUp2`
// (confirmations) placed under this object, which sits on the menu canvas.
#include <string>
#include <vector>

#include "ads/RewardScreens.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/Sprite.h"

namespace sortie {

class Button;
class GameObject;
class GenericPopUp;
class Image;
class MissionSelectionUI;
class Text;

class MainUIController : public Component, public CashLabelScreen, public ReachableAs<MainUIController, CashLabelScreen> {
    SORTIE_TYPE(MainUIController)
public:
    // 0 "MainMenu", 1 "LevelSelection", 2 "CashStore", 3 "WeaponStore", 4 "MissionSelection".
    std::vector<Ref<GameObject>> MenuScreens;
    Ref<GameObject> SoundSettingPanel, StorePanel, ExitPanel;
    std::vector<std::string> LastVisitScreens;  // oldest first
    std::string LastMenu;
    bool isLoadingStart = false;
    std::vector<std::string> tips;
    Ref<Text> tipsText;
    Ref<Text> TotalCoins, TotalXP;
    Ref<Image> Music, Sound;
    // [0] music on, [1] music off, [2] sound on, [3] sound off.
    std::vector<AssetRef<Sprite>> onOffSprite;
    Ref<GameObject> FreeCashPanel, FreeCashVideoFailedPanel, FreeCashVideoCompletePanel;
    Ref<Button> secondMissionBtn;
    TemplateRef PopUp, PopUp2;
    Ref<GameObject> LoadingPanle;
    Ref<Image> LoadingBar;
    Ref<MissionSelectionUI> ref_SelectionUI;

    static constexpr const char* kScreenNames[5] = {"MainMenu", "LevelSelection", "CashStore", "WeaponStore",
                                                    "MissionSelection"};

    void OpenMenu(const std::string& menuName);
    void BackButtonPressed();
    void SelectAndLoadBasicMission();
    void SelectAndLoadAdvancedMission();
    void ShowRewardVideos();
    void DisablFreeCashPopUp();
    void ShowRewardSecuessPopUp();
    void MusicClicked();
    void SoundClicked();
    void YesBtnPressed();
    void NoBtnPressed();
    void PrivacyPolicyURL();

    void updateTotalCoinsText() override;
    void ShowVideoIFAvailble();
    void ButtonClickMusic();

    // Escape: the newest popup, then an open overlay, then the history.
    void EscapePressed();

    // A copy of `popUpTemplate` under this object, set up; null (with one
    // error) when the template is missing or has no GenericPopUp.
    GenericPopUp* RaisePopUp(const TemplateRef& popUpTemplate, const std::string& title, const std::string& message,
                             const std::string& buttonText, const std::string& actionKey, bool hasExitButton,
                             GameObject* under = nullptr);
    // The screen shown now ("MainMenu" ...), or empty.
    std::string CurrentScreenName() const;
    // The popups open now, oldest first.
    std::vector<GenericPopUp*> OpenPopUps() const;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void HideAllScreens();
    void ShowScreen(int index);
    void RefreshLevelSelection();
    void ShowMusicAndSoundIcons();
    void SetIcon(const Ref<Image>& image, size_t sprite);
    void ReportScreenVisit(const std::string& menuName);
    void ShowXP();
    Routine TipsRoutine();
    Routine LevelLoadingRoutine();
};

}  // namespace sortie
