#pragma once
// The in-game screens the HUD loads: pause, completion and failure, one
// component for all three (each screen uses the fields and buttons it has).
// The result sequence pays the mission's cash and experience at once, then
// slides the screen in, pops in up to three stars, counts the kills and
// the cash up frame by frame, asks for an interstitial and freezes the
// game behind the screen. Replay, home and next change scene with a
// loading bar; the first press wins.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Image;
class InGameUIController;
class Slider;
class Text;

// How many stars a mission earns, from the player's hit points on
// completion and the kills on a failure.
int ResultStars(bool completed, float hitPoints, int kills);

class BaseUI : public Component {
    SORTIE_TYPE(BaseUI)
public:
    Ref<InGameUIController> ref_InGameUIController;  // found at creation
    std::vector<Ref<GameObject>> Stars;               // three
    Ref<GameObject> Go_MainPrefab;                    // slides in
    Ref<GameObject> GO_Title;
    Ref<GameObject> GO_TotalKill, Go_TotalReward, Go_LowerButtons;  // pop in
    Ref<Text> TotalKillText, TotalRewardText;
    Ref<GameObject> PanelRoot;
    Ref<GameObject> ShowRewardPopUp, ShowVideoFailedPopUp;
    Ref<Slider> SensitivityBar;                 // may be absent
    Ref<GameObject> LoadingPanle;               // may be absent
    Ref<Image> LoadingBar;                      // may be absent
    std::vector<Ref<GameObject>> AutoFireObjects;  // 0: shown when auto-fire is on, 1: when off; may be absent

    float totalKill = 0;
    float totalReward = 0;
    float totalXp = 0;
    float tempNum = 0;
    bool isLoadingStart = false;

    // The result sequence has run to its end (the game is frozen behind it).
    bool sequenceDone() const { return sequenceDone_; }
    // Stars popped in by the result sequence.
    int starsShown() const { return starsShown_; }

    // "Complete" or "Failed".
    Routine GameStatusUI(std::string status);
    void Resume();
    void Replay();
    void Home();
    void LoadNextLevel();
    void IsAutoFire();
    void CHANGESensitivity();
    void ShowRewardVideosGrenade();
    void ShowRewardSecuessPopUp();
    void PlayHitSound();
    void PlaytypeSound();

    void OnCreated() override;
    void OnFirstFrame() override;

private:
    void ShowAutoFireState();
    void PopIn(GameObject* object);
    void PopInStar(int index);
    Routine CountUp(Text* label, float total, float step);
    void StartLoadSceneOnce(const std::string& scene);
    Routine StartLoadScene(std::string scene);

    bool sequenceDone_ = false;
    int starsShown_ = 0;
};

}  // namespace sortie
