#pragma once
// The gameplay scene's HUD. Before play it types the level's objective and
// then offers tap to play; during play it keeps the grenade counter, the
// weapon button image, the grab button, the hostage rescue bar and the bomb
// planting controls current, opens the pause screen and the grenade video
// offer; when the mission ends it brings up the completion or failure
// screen a moment later. The three screens are templates loaded by path
// ("PrefabUI/PausePanel", "PrefabUI/MissionCompleted",
// "PrefabUI/MissionFailed"), each with a BaseUI.
//
// One per gameplay scene; it registers as the mission controller's
// ref_InGameUIController on its first frame.
#include <set>
#include <string>
#include <vector>

#include "mission/MissionPeers.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class BaseUI;
class CanvasGroup;
class Image;
class KitMouseLook;
class KitPlayer;
class Slider;
class Text;

class InGameUIController : public MissionHud, public ReachableAs<InGameUIController, MissionHud> {
    SORTIE_TYPE(InGameUIController)
public:
    // --- set in the scene ---
    Ref<GameObject> objectivePanel;
    Ref<Text> objectiveText;
    Ref<GameObject> objectiveBtn;  // tap to play; shown once the objective is typed
    Ref<GameObject> Canvas_Ref;    // loaded screens go under it
    Ref<CanvasGroup> MapCanvas;    // may be absent
    Ref<KitPlayer> player;         // found at creation when empty
    Ref<KitMouseLook> mouseLook;   // found at creation when empty
    Ref<Text> GrandeCount;         // may be absent
    Ref<GameObject> GrenadeVideoPanel, VideoPanelRoot, VideoNotAvaiblePanel, VideoSuccessfulPanle;
    Ref<GameObject> HostageRescue;  // may be absent
    Ref<Slider> rescueSlider;
    std::vector<Ref<GameObject>> wpChangeImages;           // one per weapon, named like it
    std::vector<Ref<GameObject>> tutorial_wpChangeImages;  // the same for the tutorial level
    Ref<GameObject> grabBtnForInputScript;                 // may be absent
    Ref<GameObject> GrabButton;                            // may be absent
    std::vector<Ref<GameObject>> bombPlantingObj;          // planting button, progress bar, the bar's fill
    // Seconds between two letters of the objective.
    float typingInterval = 0.1f;
    // The on-screen controls fade to this behind the objective until tap to
    // play, so they do not look usable while the panel holds every touch.
    float controlsAlphaBeforePlay = 0.3f;

    // --- set by code ---
    Ref<GameObject> currentPanel;  // the screen loaded last
    Ref<Component> selectedBombHandler;  // a MissionBombSite

    // The objective is typed, the button shows and play has not started.
    bool waitingForTap() const;
    bool playing() const { return tappedToPlay_; }
    // The mouse looks (is held by the window) only while playing with no
    // screen or offer up.
    bool WantsMouseLook() const;
    BaseUI* currentScreen() const;

    void TAPTOPlay();
    void UpdateGrenadeText() override;
    void UpdateWeaponBtnImage(const std::string& weaponName) override;
    void OnScreenGrabBtn(bool show) override;
    void pauseClicked() { PauseMenu(); }
    void PauseMenu();
    void DisablePlayerCrossHair(bool show);
    void DistroyThis();
    void Home();
    void OpenGrenadeVideoPanel() override;
    void WatchVideoToGetGrenade();
    void OpenVideoSuccessful();
    void ResumeGameAfterVideo();
    void ResouceBar(bool active, float value);
    void GrabButtonOn(bool show);
    void EnableBombPlantingBtn(bool show);
    void UpdatePlantingFiller(float value, bool on);
    void CallEventPlanting(bool planting);
    // Shows the minimap again (alpha 1, interactable) or hides it.
    void ShowMapCanvas(bool show);

    Routine MissionCompleted() override;
    Routine LevelFailed() override;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine StartTypingTheObjective(std::string objective);
    // The screen template instantiated under Canvas_Ref as currentPanel;
    // null (with one error) when the template cannot be loaded.
    BaseUI* OpenScreen(const std::string& path);
    void ResetSoldiers();
    void StopAllEnemies();
    void ClickSound();
    void FadeControlsBehindObjective(bool fade);

    bool tappedToPlay_ = false;
    bool controlsFaded_ = false;
    std::set<std::string> warnedImages_;
};

}  // namespace sortie
