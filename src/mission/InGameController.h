#pragma once
// Runs one mission in the gameplay scene, one per scene. At creation it
// reads the campaign and level picked in the menus, loads that level's
// resource, puts the player on the level's spawn point and arms them; on the
// tutorial level it starts the tutorial instead. It is also the one place a
// mission ends: MissionComplete and LevelFailed each act at most once per
// scene, and once one has acted the other does nothing.
//
// Every mission component reaches it through Instance() and reads the level
// manager, the HUD, the player, the level, the campaign, the auto-fire
// setting and the two end flags from it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class Camera;
class CanvasGroup;
class GameObject;
class KitWeaponSwitcher;
class MissionHud;
class MissionKitHooks;
class Text;
class _LevelManager;

class InGameController : public Component {
    SORTIE_TYPE(InGameController)
public:
    InGameController();
    ~InGameController() override;

    // --- set in the scene ---
    Ref<GameObject> Player;                  // the first-person kit's player
    std::vector<Ref<Camera>> PlayerCameras;  // entries 0 and 1: the player's cameras
    Ref<CanvasGroup> GameControls;           // the on-screen controls
    Ref<Text> MissionText;                   // objective on the begin panel; may be absent
    Ref<GameObject> BeginGamePanel;          // begin button, shown during the target preview
    Ref<Text> countDownExplosion;            // bomb countdown
    std::string fontGlobal;                  // font of the off-screen marker labels

    // --- the level ---
    Ref<GameObject> currentLevelObj;   // the instance of the level resource
    Ref<_LevelManager> _levelManager;  // empty on the tutorial level
    Ref<MissionHud> ref_InGameUIController;
    int levelNo = 0;              // selected level, from 0
    std::string SelectedMission;  // selected campaign, "Mission 1" or "Mission 2"

    // --- state ---
    bool isMissionComplete = false;
    bool isGameOver = false;
    bool isAutoFire = false;
    std::vector<float> PreviousCamValue;  // far clip of cameras 0 and 1 during the preview

    // --- weapons (the weapon-switching work adds the weapon list here) ---
    Ref<KitWeaponSwitcher> ref_PlayerWeapon;  // the kit's weapon inventory
    Ref<GameObject> WeaponSwitcherBtn;        // next/previous weapon control; may be absent
    Ref<GameObject> RGPButton;                // rocket fire button, hidden until launcher mode

    // The registered controller, or the first found in the loaded scene
    // (then registered); null when there is none.
    static InGameController* Instance();

    // The resource a level is loaded from: "Mission_" + level for the basic
    // campaign (and any other but the advanced one), "A_Mission_" + (level
    // + 1) for "Mission 2"; empty for the tutorial level, level 0 of any
    // campaign but "Mission 2", which has no resource.
    static std::string LevelResourceName(const std::string& missionName, int level);
    static bool IsTutorialLevel(const std::string& missionName, int level);
    // "Mission 1" level 7 and "Mission 2" level 6 start with the kit's
    // weapon 1 and offer no weapon switch control.
    static bool StartsWithWeaponOneOnly(const std::string& missionName, int level);

    // The player tapped to play.
    void StartGameLevel();
    // The level has a target to show before play; the begin button ends it.
    void ShowTargetBeforeStart();
    void BeginGameBtnPressed();
    void MissionComplete();
    void LevelFailed();
    // Before a scene change: the player goes, and so does every pooled copy.
    void DisableWhileLoad();
    void CleaningUsedResources();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    // Level set-up at creation: the selection, the level or the tutorial,
    // the weapons and the auto-fire setting.
    void SetInitialReference();

private:
    void RegisterInstance();
    void FindHud();
    void FindKitWeaponSwitcher();
    void HideRocketButton();
    void InstallMissionKitHooks();

    void ReadSelection();
    void LoadLevel();
    void LoadTutorial();
    void PutPlayerOnSpawnPoint();
    // The weapons the player may cycle through: the equipped one, then every
    // owned one (the tutorial level gets its own arsenal instead).
    void BuildWeaponList();
    void BuildTutorialArsenal();
    void ReadAutoFireSetting();
    void ApplyWeaponOneOnlyRule();

    void ShowControls(bool on);
    void SetCameraFarClips(float distance);
    void RestoreCameraFarClips();

    bool MissionIsOver() const { return isMissionComplete || isGameOver; }
    void StopMissionRoutines();
    void PutSoldiersBack();
    void ReportCompletion();
    void ReportFailure();

    std::unique_ptr<MissionKitHooks> kitHooks_;

    static inline SessionStatic<Ref<InGameController>> _instance{Ref<InGameController>()};
};

}  // namespace sortie
