#pragma once
// Plays a mission with no one at the controls: picks the campaign and level
// the way the selection screens do, loads the level's scene, taps to play,
// and lets a simple automatic player fight until the mission ends. Each
// step of the mission's course (waves released, deaths counted, the end) is
// handed to a report callback as one line. Used by the program's headless
// mission run and by the end-to-end tests.
#include <functional>
#include <string>
#include <vector>

#include "mission/AutoPlayerRoute.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"  // target() reads a Ref<GameObject> inline
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "mission/AutoPlayTouch.h"

namespace sortie {

class Engine;
class GameObject;
class KitPlayer;
class KitWeaponSwitcher;
class _LevelManager;

struct MissionRunSettings {
    std::string campaign = "Mission 1";
    int level = 1;
    double maxSeconds = 300;       // of game time; the run stops there, finished or not
    double frameSeconds = 1.0 / 60;
    // Game time the run goes on after the end, so the end screens' waits run
    // out; with the HUD it goes on until the result screen has finished
    // (at most `resultScreenSeconds` of frames).
    double afterEndSeconds = 2.5;
    // Called after every frame of play; returning false stops the run there
    // (the playtest's watch for a run that makes no progress).
    std::function<bool()> keepPlaying;
    double resultScreenSeconds = 30;
    // The level's scene is loaded already (the menus started it): play the
    // selection as it stands instead of selecting and loading it here.
    bool sceneLoaded = false;
};

// What the result screen showed and paid.
struct MissionResultScreen {
    bool shown = false;
    int stars = 0;
    std::string kills, reward;  // as the screen shows them
    int cashPaid = 0, experiencePaid = 0;
};

struct MissionRunResult {
    std::string error;  // why the mission could not be started; empty when it ran
    std::string resource;  // the level resource; empty on the tutorial level
    bool completed = false;
    bool failed = false;
    int totalEnemies = 0;
    int totalWaves = 0;
    int wavesReleased = 0;
    int killed = 0;
    int left = 0;
    double seconds = 0;  // game time from tapping to play to the end (or the time limit)
    // The tutorial level of a scene with no tutorial in it: nothing could end it.
    bool nothingToPlay = false;
    bool stopped = false;  // keepPlaying said stop
    MissionResultScreen screen;

    bool ran() const { return error.empty(); }
};

using MissionCourseReport = std::function<void(const std::string& line)>;

// Makes the long-lived managers the menus would have made (from their
// content templates) where they are missing, and selects `campaign` and
// `level`. False, with `error` set, for a campaign that is not in the
// catalogue or a level it does not have.
bool SelectMissionLevel(Engine& engine, const std::string& campaign, int level, std::string& error);

// Selects the level, loads its scene, waits for the HUD's objective and taps
// to play, plays to the end or the time limit, and reads the result screen.
MissionRunResult PlayMissionAutomatically(Engine& engine, const MissionRunSettings& settings,
                                          const MissionCourseReport& report);

// The automatic player. On a kit player it turns towards the nearest living
// enemy of the level's released waves, walks up until the weapon in hand
// reaches it, and fires, all through the kit's own input (taking the next
// weapon it carries when the one in hand is empty, and first walking over
// rounds for it lying in the level when it runs low);
// on a plain stand-in player object it hands each target the kit damage of
// one shot per `shotInterval` instead.
class MissionAutoPlayer : public Component {
    SORTIE_TYPE(MissionAutoPlayer)
public:
    float turnDegreesPerSecond = 360;
    float aimToleranceDegrees = 2;
    // Fires from this far at most, walking closer when the target is further
    // (or the weapon in hand reaches less far).
    float gunRange = 30;
    float shotDamage = 34;      // stand-in player only
    float shotInterval = 0.25f;  // stand-in player only

    // The enemy it is after, or null.
    GameObject* target() const { return target_.get(); }
    // Every enemy of the level's released waves it would still fight
    // (special targets included).
    static std::vector<GameObject*> LivingEnemies();
    // The same, into a list the caller keeps (emptied first).
    static void LivingEnemiesInto(std::vector<GameObject*>& living);
    // What it still has to reach: the living enemies, then the hostages
    // waiting to be rescued.
    static std::vector<GameObject*> PlacesToReach();

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnAfterFrame() override;

private:
    void Play();
    // What the thumbs should do this frame, given to the controls at its end.
    struct Wanted {
        Vec2 move{0};
        Vec2 look{0};
        bool fire = false;
        bool selectNext = false;
        bool plant = false;  // the planting button stays held
    };
    void ReleasePlantingButton();
    GameObject* NearestLivingEnemy() const;
    GameObject* NearestWaitingHostage() const;
    void WalkInto(KitPlayer& player, GameObject& hostage);
    // The bomb objective: a bomb to pick up or a site to plant on, nearest first.
    static GameObject* NextBombTask();
    void UseTutorialControl(GameObject& control);
    void WorkOnBomb(KitPlayer& player, GameObject& bomb);
    // A planted bomb counts down: away from it.
    bool GetClear(KitPlayer& player);
    // Turns towards `point`; true once the crosshair is on it.
    bool LookAt(KitPlayer& player, Vec3 point);
    void Apply(KitPlayer& player);
    void PullTrigger(KitPlayer& player, bool fire);
    void AimAndFire(KitPlayer& player, GameObject& enemy);
    GameObject* RoundsWorthFetching(KitPlayer& player) const;
    void FetchRounds(KitPlayer& player, GameObject& pickup);
    void ShootDirectly(GameObject& enemy);
    Vec3 AimPoint(GameObject& enemy) const;
    float WeaponReach(KitPlayer& player) const;
    float GunSpread(KitPlayer& player) const;
    // How far a soldier may be for the weapon in hand to hit its body.
    float SteadyRange(KitPlayer& player) const;
    float SideStepAroundObstacles();
    bool OutOfAmmunition(KitPlayer& player) const;
    bool CarriesLoadedGun(const KitWeaponSwitcher& switcher) const;
    void HandOverTheControls();

    Ref<GameObject> target_;
    double nextShotAt_ = 0;
    Vec3 progressFrom_{0};
    double progressCheckAt_ = 0;
    double sideStepUntil_ = 0;
    float sideStep_ = 1;
    int sideSteps_ = 0;
    // The way round walls to the target, and when the target was last seen.
    AutoPlayerRoute route_;
    AutoPlayerRoute fetchRoute_;  // the way to rounds lying in the level
    Ref<GameObject> watched_;
    double lastSeenAt_ = 0;
    mutable std::vector<GameObject*> living_;  // kept between frames: a frame allocates nothing
    Wanted want_;
    AutoPlayTouch thumbs_;
    bool touch_ = false;  // plays through the on-screen controls
    int usesSeen_ = -1;   // a tutorial step's stick: its use count when the step began
};

}  // namespace sortie
