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
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

class Camera;
class CanvasGroup;
class GameObject;
class KitWeapon;
class KitWeaponSwitcher;
class MissionHud;
class MissionKitHooks;
class Text;
class _LevelManager;

class InGameController : public Component, public SceneSingleton<InGameController> {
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

    // --- weapons (InGameControllerWeapons.cpp) ---
    Ref<KitWeaponSwitcher> ref_PlayerWeapon;  // the kit's weapon inventory
    Ref<GameObject> WeaponSwitcherBtn;        // next/previous weapon control; may be absent
    Ref<GameObject> GrenadeButtonn;           // may be absent
    Ref<GameObject> FireButton;               // may be absent
    Ref<GameObject> RGPButton;                // rocket fire button, hidden until launcher mode
    // The object whose launcher fires one rocket per shot (see MissionLauncher).
    Ref<GameObject> RocketLauncher;
    int totalRGP = 0;  // rockets for launcher mode; never refilled
    // The weapons next and previous cycle through, in the order they were
    // added, with each one's index in the kit's weapon order beside it.
    std::vector<Ref<GameObject>> UnlockedWeapons;
    std::vector<int> UnlockedWeaponsIndex;
    int currentWeaponIndex = 0;  // position in UnlockedWeaponsIndex
    bool isCurrentWeaponSet = false;
    int lastActiveWeapon = 0;  // weapon-order index to go back to after launcher mode
    bool isRGPLoaded = false;  // launcher mode is on
    bool isRocketReload = false;  // a rocket is loading: no shot
    Ref<KitWeapon> temp;  // the launcher's kit weapon; its mesh has the "Reload" clip

    // Instance() (inherited): the first one in the loaded scenes, while it lasts; null when there is none.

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

    // Weapon list and switching.
    void SetPlayerWeapon();               // the equipped weapon
    void AllUnlockedWeapons();            // every owned weapon not yet listed
    void AddAllWeapons();                 // the tutorial's arsenal
    bool CheckIfNotAdded(const std::string& weaponName) const;  // true when already listed
    void SetPlayerWeapon(int weaponIndex);  // a picked-up weapon: listed and selected
    void NextWeapon();
    void PreWeapon();
    // Launcher mode: a rocket launcher while a vehicle attacks.
    void SwtichToRGP();
    void FireRGP();
    void UnLoadRGP();
    Routine ReloadRocketLauncher();
    Routine SwitchToGun();
    // Before a scene change: the player goes, and so does every pooled copy.
    void DisableWhileLoad();
    void CleaningUsedResources();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // Level set-up at creation: the selection, the level or the tutorial,
    // the weapons and the auto-fire setting.
    void SetInitialReference();

private:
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

    void AddToWeaponList(int weaponIndex);
    void ShowWeaponImage(const std::string& weaponName);
    void TakeActiveWeaponPosition();
    void SelectListedWeapon();
    bool ListedWeaponIsActive(int position) const;

    bool MissionIsOver() const { return isMissionComplete || isGameOver; }
    void StopMissionRoutines();
    void ReportCompletion();
    void ReportFailure();

    std::unique_ptr<MissionKitHooks> kitHooks_;
};

}  // namespace sortie
