#include "mission/MissionAutoPlay.h"

#include <cmath>
#include <limits>

#include "menus/MissionManager.h"
#include "menus/SoundController.h"
#include "menus/StoreManager.h"
#include "menus/WeaponsStoreController.h"
#include "mission/BaseUI.h"
#include "mission/InGameController.h"
#include "mission/BombHandler.h"
#include "mission/HostageController.h"
#include "mission/InGameTutorial.h"
#include "mission/MissionLauncher.h"
#include "mission/InGameUIController.h"
#include "mission/KitBridge.h"
#include "mission/MissionSoldiers.h"
#include "mission/MissionPeers.h"
#include "mission/_LevelManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/NumberText.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponPickup.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/OnScreenStick.h"
#include "platform/ui/Text.h"

namespace sortie {

SORTIE_REGISTER(MissionAutoPlayer) {
    t.field("turnDegreesPerSecond", &MissionAutoPlayer::turnDegreesPerSecond)
        .field("aimToleranceDegrees", &MissionAutoPlayer::aimToleranceDegrees)
        .field("gunRange", &MissionAutoPlayer::gunRange)
        .field("shotDamage", &MissionAutoPlayer::shotDamage)
        .field("shotInterval", &MissionAutoPlayer::shotInterval);
}

namespace {

std::string Seconds(double s) { return FormatFloat(static_cast<float>(std::round(s * 10) / 10)); }

std::string Count(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// ------------------------------------------------------------------ selection

// The managers a run of the menus leaves behind, made from their content
// templates when this session has none yet.
bool MakeMissingManagers(Engine& engine, std::string& error) {
    auto spawn = [&](const char* name) {
        TemplateRef tmpl = engine.content().LoadTemplate(std::string("Managers/") + name, error);
        return tmpl && engine.Spawn(tmpl);
    };
    if (!MissionManager::Instance() && !spawn("MissionManager")) return false;
    if (!StoreManager::Instance() && !spawn("StoreManager")) return false;
    if (!SoundController::Instance() && !spawn("SoundController")) return false;
    if (!WeaponsStoreController::Instance() && !spawn("WeaponsStoreController")) return false;
    return true;
}

// ------------------------------------------------------------------ the course of the mission

// Watches the level manager between frames and tells what changed.
class CourseWatcher {
public:
    explicit CourseWatcher(const MissionCourseReport& report) : report_(report) {}

    void Started(const _LevelManager& level) {
        wave_ = level.currentWave;
        killed_ = level.totalEnemeisKilled;
        tasks_ = level.currentLevel.totalSpecialTask;
        std::string line = "tap to play: " + Count(level.totalEnemies, "enemy", "enemies") + " in " +
                           Count(level.totalWaves, "wave", "waves");
        if (level.currentLevel.isSpecialTask)
            line += ", " + Count(level.currentLevel.totalSpecialTask, "special task", "special tasks");
        if (level.currentLevel.GoToExractionPoint) line += ", an extraction point";
        Say(line);
        if (level.totalWaves > 0) SayWave(level);
    }

    void Update(const _LevelManager& level) {
        while (killed_ < level.totalEnemeisKilled) {
            ++killed_;
            const int left = level.totalEnemiesLeft + (level.totalEnemeisKilled - killed_);
            Say("death " + std::to_string(killed_) + " of " + std::to_string(level.totalEnemies) + ": " +
                std::to_string(left) + " left");
        }
        if (level.currentLevel.totalSpecialTask != tasks_) {
            tasks_ = level.currentLevel.totalSpecialTask;
            Say("special task done: " + std::to_string(tasks_ > 0 ? tasks_ : 0) + " open");
        }
        if (level.currentWave != wave_) {
            wave_ = level.currentWave;
            if (wave_ < level.totalWaves) SayWave(level);
        }
    }

    void Say(const std::string& line) const {
        if (report_) report_(line);
    }

private:
    void SayWave(const _LevelManager& level) const {
        const GameObject* group = level.currentLevel.Enemies[static_cast<size_t>(level.currentWave)].get();
        const size_t size = group ? group->transform().children().size() : 0;
        std::string line = "wave " + std::to_string(level.currentWave + 1) + " of " + std::to_string(level.totalWaves) +
                           " released: " + Count(static_cast<int>(size), "enemy", "enemies");
        if (level.currentWave + 1 < level.totalWaves)
            line += ", the next after " + Count(level.totalWaveEnemy, "death", "deaths");
        Say(line);
    }

    const MissionCourseReport& report_;
    int wave_ = 0;
    int killed_ = 0;
    int tasks_ = 0;
};

void RunFor(Engine& engine, double seconds, double frame) {
    const double until = engine.clock().time + seconds;
    while (engine.clock().time < until) engine.Step(frame);
}

// Frames until `done` holds, at most `seconds` of them; false if it never did.
template <class F>
bool StepUntil(Engine& engine, double seconds, double frame, F done) {
    for (double t = 0; t < seconds; t += frame) {
        if (done()) return true;
        engine.Step(frame);
    }
    return done();
}

InGameUIController* HudOf(InGameController& mission) {
    return dynamic_cast<InGameUIController*>(mission.ref_InGameUIController.get());
}

}  // namespace

bool SelectMissionLevel(Engine& engine, const std::string& campaign, int level, std::string& error) {
    if (!MakeMissingManagers(engine, error)) return false;
    MissionManager* missions = MissionManager::Instance();
    if (!missions) {
        error = "no mission catalogue";
        return false;
    }
    const int levels = missions->GetTotalLevel(campaign);
    if (levels == 0) {
        error = "no campaign \"" + campaign + "\" in the mission catalogue";
        return false;
    }
    if (level < 0 || level >= levels) {
        error = "campaign \"" + campaign + "\" has levels 0 to " + std::to_string(levels - 1) + ", not " +
                std::to_string(level);
        return false;
    }
    missions->SetSelectedMission(campaign);
    missions->SelectedLevel = level;
    return true;
}

namespace {

// One automatic run, step by step.
class MissionRun {
public:
    MissionRun(Engine& engine, const MissionRunSettings& settings, const MissionCourseReport& report)
        : engine_(engine), settings_(settings), course_(report) {}

    MissionRunResult Play() {
        if (settings_.sceneLoaded) {
            scene_ = engine_.ActiveSceneName();
        } else {
            if (!SelectMissionLevel(engine_, settings_.campaign, settings_.level, result_.error)) return result_;
            if (!LoadScene()) return result_;
        }
        if (!FindMission()) return result_;
        PutTheAutoPlayerIn();
        engine_.Step(settings_.frameSeconds);  // the first frame: music, the start event
        if (!TapToPlay()) return result_;
        PlayToTheEnd();
        if (!mission_) {
            result_.error = "the mission's scene went away";
            return result_;
        }
        TellTheEnd();
        Summarise();
        return result_;
    }

private:
    bool LoadScene() {
        scene_ = MissionManager::Instance()->GetSceneName();
        std::string error;
        if (engine_.LoadSceneNow(scene_, &error)) return true;
        result_.error = "scene \"" + scene_ + "\" not loaded: " + error;
        return false;
    }

    bool FindMission() {
        mission_ = InGameController::Instance();
        if (!mission_) {
            result_.error = "scene \"" + scene_ + "\" has no mission controller";
            return false;
        }
        result_.resource = InGameController::LevelResourceName(mission_->SelectedMission, mission_->levelNo);
        course_.Say("\"" + mission_->SelectedMission + "\" level " + std::to_string(mission_->levelNo) +
                    " in scene \"" + scene_ + "\": " +
                    (result_.resource.empty() ? "the tutorial level" : "level resource \"" + result_.resource + "\""));
        if (!result_.resource.empty() && !mission_->_levelManager) {
            result_.error = "level resource \"" + result_.resource + "\" has no level manager";
            return false;
        }
        return true;
    }

    void PutTheAutoPlayerIn() {
        GameObject* player = mission_->Player.get();
        if (player && !player->Find<MissionAutoPlayer>()) player->Add<MissionAutoPlayer>();
    }

    // The HUD types the objective; the player taps to play once the button
    // shows. A scene without the HUD starts the level directly.
    bool TapToPlay() {
        if (!mission_) {
            result_.error = "the mission's scene went away";
            return false;
        }
        if (InGameUIController* hud = HudOf(*mission_)) {
            Ref<InGameUIController> watched(hud);
            if (!StepUntil(engine_, 60, settings_.frameSeconds, [&] { return !watched || watched->waitingForTap(); }) ||
                !watched) {
                result_.error = "the HUD never offered tap to play";
                return false;
            }
            const std::string objective = watched->objectiveText ? watched->objectiveText->text : std::string();
            course_.Say("objective: \"" + objective + "\"");
            started_ = engine_.clock().time;
            if (Button* button = watched->objectiveBtn->Find<Button>())
                button->Press();
            else
                watched->TAPTOPlay();
        } else {
            started_ = engine_.clock().time;
            mission_->StartGameLevel();
            Time::SetTimeScale(1);
        }
        if (!mission_) {
            result_.error = "the mission's scene went away";
            return false;
        }
        level_ = mission_->_levelManager;
        if (!level_) {
            // Only the tutorial ends a tutorial level; without one nothing would.
            result_.nothingToPlay = !MissionTutorial::Instance();
            course_.Say(result_.nothingToPlay ? "no tutorial in the scene: nothing to play"
                                              : "no level to start: nothing to fight");
            return true;
        }
        course_.Started(*level_);
        if (level_->currentLevel.ShowTargetOnStart) {
            course_.Say("target preview, then begin");
            mission_->BeginGameBtnPressed();
        }
        return true;
    }

    bool Over() const { return !mission_ || mission_->isMissionComplete || mission_->isGameOver; }

    void PlayToTheEnd() {
        if (result_.nothingToPlay) return;
        while (!Over() && engine_.clock().time - started_ < settings_.maxSeconds) {
            engine_.Step(settings_.frameSeconds);
            if (level_) course_.Update(*level_);
            if (settings_.keepPlaying && !settings_.keepPlaying()) {
                result_.stopped = true;
                break;
            }
        }
        result_.seconds = engine_.clock().time - started_;
    }

    void TellTheEnd() {
        result_.completed = mission_->isMissionComplete;
        result_.failed = mission_->isGameOver;
        if (result_.completed)
            course_.Say("mission completed after " + Seconds(result_.seconds) + " s");
        else if (result_.failed)
            course_.Say("mission failed after " + Seconds(result_.seconds) + " s");
        else if (!result_.nothingToPlay && !result_.stopped)  // those were told as they happened
            course_.Say("time limit of " + Seconds(settings_.maxSeconds) + " s reached, the mission goes on");
        if (!result_.completed && !result_.failed) return;
        if (mission_ && HudOf(*mission_))
            ReadTheResultScreen();
        else
            RunFor(engine_, settings_.afterEndSeconds, settings_.frameSeconds);
    }

    // Waits for the result screen's sequence to end (the game stands still
    // behind it then) and tells what it showed and paid.
    void ReadTheResultScreen() {
        StoreManager* store = StoreManager::Instance();
        const int cash = store ? store->GetTotalCoins() : 0, experience = store ? store->GetTotalXP() : 0;
        Ref<InGameUIController> hud(HudOf(*mission_));
        auto screen = [&]() -> BaseUI* { return hud ? hud->currentScreen() : nullptr; };
        const bool done = StepUntil(engine_, settings_.resultScreenSeconds, settings_.frameSeconds,
                                    [&] { return screen() && screen()->sequenceDone(); });
        BaseUI* ui = screen();
        if (!ui) {
            course_.Say("no result screen came up");
            return;
        }
        MissionResultScreen& r = result_.screen;
        r.shown = true;
        r.stars = ui->starsShown();
        r.kills = ui->TotalKillText ? ui->TotalKillText->text : std::string();
        r.reward = ui->TotalRewardText ? ui->TotalRewardText->text : std::string();
        if (store) {
            r.cashPaid = store->GetTotalCoins() - cash;
            r.experiencePaid = store->GetTotalXP() - experience;
        }
        course_.Say(std::string(result_.completed ? "completion" : "failure") + " screen" +
                    (done ? "" : " (still counting)") + ": " + Count(r.stars, "star", "stars") + ", kills " + r.kills +
                    ", reward " + r.reward + "; paid " + std::to_string(r.cashPaid) + " cash and " +
                    std::to_string(r.experiencePaid) + " experience");
        if (result_.completed) {
            if (MissionManager* missions = MissionManager::Instance()) {
                const std::string campaign = missions->GetSelectedMission();
                course_.Say("next: \"" + campaign + "\" level " + std::to_string(missions->SelectedLevel) + ", unlocked up to level " +
                            std::to_string(missions->GetunLockedLevels(campaign)) + "; the menu opens \"" +
                            missions->CurrentMenu + "\"");
            }
        }
    }

    void Summarise() {
        if (!level_) return;
        course_.Update(*level_);
        result_.totalEnemies = level_->totalEnemies;
        result_.totalWaves = level_->totalWaves;
        result_.wavesReleased = level_->totalWaves > 0 ? std::min(level_->currentWave + 1, level_->totalWaves) : 0;
        result_.killed = level_->totalEnemeisKilled;
        result_.left = level_->totalEnemiesLeft;
        course_.Say(std::to_string(result_.killed) + " killed, " + std::to_string(result_.left) + " left, " +
                    std::to_string(result_.wavesReleased) + " of " + Count(result_.totalWaves, "wave", "waves") +
                    " released");
    }

    Engine& engine_;
    const MissionRunSettings& settings_;
    CourseWatcher course_;
    MissionRunResult result_;
    std::string scene_;
    Ref<InGameController> mission_;
    Ref<_LevelManager> level_;
    double started_ = 0;
};

}  // namespace

MissionRunResult PlayMissionAutomatically(Engine& engine, const MissionRunSettings& settings,
                                          const MissionCourseReport& report) {
    return MissionRun(engine, settings, report).Play();
}

// ------------------------------------------------------------------ the automatic player

namespace {

bool IsLivingEnemy(GameObject& enemy) {
    if (const HostageController* h = enemy.Find<HostageController>()) return h->isToKill && h->Waiting();
    if (mission_soldiers::IsSoldier(enemy)) return mission_soldiers::IsLivingSoldier(enemy);
    return kit_bridge::IsLivingKitCharacter(enemy);
}

// The signed turn, in degrees about the vertical, that brings `from` onto `to`.
float YawBetween(Vec3 from, Vec3 to) {
    return math::kRad2Deg * (std::atan2(to.x, to.z) - std::atan2(from.x, from.z));
}

// How far the automatic player fires rockets from.
constexpr float kRocketReach = 120;

// A target hidden this long is not just ducking behind its cover.
constexpr double kOutOfSightSeconds = 2.5;

// A soldier standing this far above the player's eye, on the mesh, is posted
// on a height the player does not climb (a watchtower's platform); the player
// keeps this many metres back per metre up, where it shows over the rails.
constexpr float kPostedAbove = 3.0f;
constexpr float kKeepBackPerMetreUp = 2.2f;

bool PostedHighAbove(GameObject& enemy, Vec3 toTarget) {
    if (toTarget.y < kPostedAbove) return false;
    const NavMeshAgent* agent = enemy.Find<NavMeshAgent>();
    return agent && agent->enabled() && agent->isOnNavMesh();
}

// Rounds further away than this are not worth leaving the fight for.
constexpr float kRoundsFetchDistance = 100;

float WrapDegrees(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

}  // namespace

void MissionAutoPlayer::OnFirstFrame() { HandOverTheControls(); }

// A player with the game's InputControl is played through the phone's
// on-screen controls; a bare kit player gets its input written directly, and
// nobody else writes it meanwhile.
void MissionAutoPlayer::HandOverTheControls() {
    touch_ = AutoPlayTouch::Drives(gameObject());
    if (touch_) {
        thumbs_.Begin(gameObject());
        return;
    }
    std::vector<KitInputFromDevices*> devices;
    gameObject().FindAllInChildren<KitInputFromDevices>(devices, /*includeInactive=*/true);
    for (KitInputFromDevices* d : devices) d->SetEnabled(false);
}

std::vector<GameObject*> MissionAutoPlayer::PlacesToReach() {
    std::vector<GameObject*> places = LivingEnemies();
    for (HostageController* h : Engine::Current().FindAllInScene<HostageController>())
        if (h->isHostage && h->Waiting()) places.push_back(&h->gameObject());
    if (GameObject* bomb = NextBombTask()) places.push_back(bomb);
    return places;
}

GameObject* MissionAutoPlayer::NextBombTask() {
    InGameController* controller = InGameController::Instance();
    const Vec3 here = controller && controller->Player ? controller->Player->transform().position() : Vec3(0);
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (BombHandler* b : Engine::Current().FindAllInScene<BombHandler>()) {
        if (!b->enabled() || !(b->isCollectable || b->isToActivateBomb)) continue;
        const float d = glm::distance(here, b->transform().position());
        if (d < best) {
            best = d;
            nearest = &b->gameObject();
        }
    }
    return nearest;
}

bool MissionAutoPlayer::LookAt(KitPlayer& player, Vec3 point) {
    KitMouseLook* look = player.look.get();
    Camera* camera = player.camera.get();
    if (!look || !camera) return false;
    const Vec3 toTarget = point - camera->transform().position();
    const float flat = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
    const float yawError = WrapDegrees(YawBetween(transform().forward(), toTarget));
    const float pitchError = look->pitch() - (-math::kRad2Deg * std::atan2(toTarget.y, flat));
    const float unit = look->sensitivity * look->degreesPerUnit;
    const float most = turnDegreesPerSecond * Time::deltaTime();
    want_.look = {unit > 0 ? math::Clamp(yawError, -most, most) / unit : 0,
                  unit > 0 ? math::Clamp(pitchError, -most, most) / unit : 0};
    return std::abs(yawError) < 3 && std::abs(pitchError) < 3;
}

// Walks up to the bomb or the site, looks at it, and uses the button the
// HUD offers: a tap on the grab button, the planting button held until the
// charge is placed.
void MissionAutoPlayer::WorkOnBomb(KitPlayer& player, GameObject& bomb) {
    BombHandler* handler = bomb.Find<BombHandler>();
    const Collider* c = bomb.FindInChildrenWhere<Collider>([](const Collider& c) { return !c.isTrigger && c.isInWorld(); });
    const Vec3 aim = c ? c->bounds().center() : bomb.transform().position();
    Vec3 flat = aim - transform().position();
    flat.y = 0;
    const float reach = handler && handler->isCollectable ? 1.4f : 2.0f;
    const float extent = c ? std::max(c->bounds().extents().x, c->bounds().extents().z) : 0.0f;
    const bool onIt = LookAt(player, aim);
    if (glm::length(flat) > reach + extent) {
        want_.move = {std::abs(want_.look.x) < 1 ? SideStepAroundObstacles() : 0.0f, std::abs(want_.look.x) < 1 ? 1.0f : 0.0f};
        return;
    }
    InGameController* controller = InGameController::Instance();
    auto* hud = controller ? dynamic_cast<InGameUIController*>(controller->ref_InGameUIController.get()) : nullptr;
    if (!hud || !handler || !onIt) return;
    if (handler->isCollectable) {
        if (hud->GrabButton && hud->GrabButton->activeInHierarchy()) thumbs_.Tap(hud->GrabButton.get());
        return;
    }
    GameObject* plant = hud->bombPlantingObj.empty() ? nullptr : hud->bombPlantingObj[0].get();
    if (plant && plant->activeInHierarchy()) {
        thumbs_.Hold(plant, true);
        want_.plant = true;
    }
}

void MissionAutoPlayer::ReleasePlantingButton() {
    InGameController* controller = InGameController::Instance();
    auto* hud = controller ? dynamic_cast<InGameUIController*>(controller->ref_InGameUIController.get()) : nullptr;
    if (hud && !hud->bombPlantingObj.empty()) thumbs_.Hold(hud->bombPlantingObj[0].get(), false);
}

// The control a tutorial step waits for: a stick pushed, the pad dragged, a button tapped.
void MissionAutoPlayer::UseTutorialControl(GameObject& control) {
    if (OnScreenStick* stick = control.Find<OnScreenStick>(); stick && usesSeen_ == -1 && stick->Control() &&
                                                              stick->Control()->held())
        usesSeen_ = stick->timesUsed();
    if (!touch_) return;
    if (OnScreenStick* stick = control.Find<OnScreenStick>()) {
        // A thumb resting on it since earlier lifts first: the step waits for it to be taken.
        if (TouchControl* c = stick->Control(); c && c->held() && stick->timesUsed() == usesSeen_) {
            thumbs_.Lift(stick->ControlName());
            return;
        }
        usesSeen_ = -1;
        if (stick->kind == OnScreenStickKind::Stick) want_.move = {0, 0.6f};
        else want_.look = {0.5f, 0};
        return;
    }
    thumbs_.Tap(&control);
}

bool MissionAutoPlayer::GetClear(KitPlayer& player) {
    for (BombHandler* b : Engine::Current().FindAllInScene<BombHandler>()) {
        if (!b->countDownStarted || !b->isBombShouldExplode) continue;
        Vec3 away = transform().position() - b->transform().position();
        away.y = 0;
        if (glm::length(away) > 25) return true;  // far enough: wait here
        LookAt(player, transform().position() + away + Vec3(0, 1.6f, 0));
        want_.move = {0, std::abs(want_.look.x) < 1 ? 1.0f : 0.0f};
        return true;
    }
    return false;
}

GameObject* MissionAutoPlayer::NearestWaitingHostage() const {
    const Vec3 here = transform().position();
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (HostageController* h : Engine::Current().FindAllInScene<HostageController>()) {
        if (!h->isHostage || !h->Waiting()) continue;
        const float d = glm::distance(here, h->transform().position());
        if (d < best) {
            best = d;
            nearest = &h->gameObject();
        }
    }
    return nearest;
}

std::vector<GameObject*> MissionAutoPlayer::LivingEnemies() {
    std::vector<GameObject*> living;
    LivingEnemiesInto(living);
    return living;
}

void MissionAutoPlayer::LivingEnemiesInto(std::vector<GameObject*>& living) {
    living.clear();
    InGameController* controller = InGameController::Instance();
    _LevelManager* level = controller ? controller->_levelManager.get() : nullptr;
    if (!level) return;
    for (const Ref<GameObject>& group : level->currentLevel.Enemies) {
        if (!group || !group->activeInHierarchy()) continue;
        for (Transform* child : group->transform().children()) {
            GameObject& enemy = child->gameObject();
            if (enemy.activeInHierarchy() && IsLivingEnemy(enemy)) living.push_back(&enemy);
        }
    }
}

GameObject* MissionAutoPlayer::NearestLivingEnemy() const {
    const Vec3 here = transform().position();
    GameObject* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    LivingEnemiesInto(living_);
    // Rockets in hand are for the vehicles first, unless a soldier is close.
    constexpr float kCloseSoldier = 12;
    const InGameController* mission = InGameController::Instance();
    const bool vehiclesFirst =
        mission && mission->isRGPLoaded &&
        std::any_of(living_.begin(), living_.end(), [](GameObject* e) { return mission_soldiers::IsVehicle(*e); }) &&
        std::none_of(living_.begin(), living_.end(), [&](GameObject* e) {
            return !mission_soldiers::IsVehicle(*e) && glm::distance(here, e->transform().position()) < kCloseSoldier;
        });
    for (GameObject* enemy : living_) {
        if (vehiclesFirst && !mission_soldiers::IsVehicle(*enemy)) continue;
        const float d = glm::distance(here, enemy->transform().position());
        if (d < best) {
            best = d;
            nearest = enemy;
        }
    }
    return nearest;
}

// A bare kit player's input is written before the kit reads it this frame.
void MissionAutoPlayer::OnFrame() {
    if (!touch_) Play();
}

// Through the on-screen controls the thumbs move after the frame, when this
// frame's turn has been applied: what they set is read and applied once,
// next frame, so the aim never counts a turn twice.
void MissionAutoPlayer::OnAfterFrame() {
    if (touch_) Play();
}

void MissionAutoPlayer::Play() {
    InGameController* controller = InGameController::Instance();
    if (controller && (controller->isMissionComplete || controller->isGameOver)) return;
    GameObject* enemy = NearestLivingEnemy();
    target_ = enemy;
    KitPlayer* player = gameObject().Find<KitPlayer>();
    if (player && player->dead()) {
        if (touch_) thumbs_.LetGoOfEverything();
        return;
    }
    want_ = Wanted{};
    if (!enemy) {
        // Nobody left to fight: the tutorial's steps are followed, the
        // hostages still waiting are rescued by standing against them, then
        // the bombs are seen to.
        if (player) {
            InGameTutorial* tutorial = InGameTutorial::Instance();
            if (GameObject* control = tutorial ? tutorial->CurrentControl() : nullptr) UseTutorialControl(*control);
            else if (GameObject* hostage = NearestWaitingHostage()) WalkInto(*player, *hostage);
            else if (GetClear(*player)) {}
            else if (GameObject* bomb = NextBombTask()) WorkOnBomb(*player, *bomb);
            Apply(*player);
        }
        return;
    }
    if (player) {
        if (GameObject* rounds = RoundsWorthFetching(*player))
            FetchRounds(*player, *rounds);
        else
            AimAndFire(*player, *enemy);
        Apply(*player);
    }
    else
        ShootDirectly(*enemy);
}

// Walks round the walls to the hostage, then against it until it is rescued:
// a hostage behind a ruin's low wall is reached through its gap, not by
// pushing at the wall.
void MissionAutoPlayer::WalkInto(KitPlayer& player, GameObject& hostage) {
    KitMouseLook* look = player.look.get();
    if (!look) return;
    const Vec3 here = transform().position();
    const Vec3 step = hostageRoute_.NextStep(here, hostage.transform().position(), Time::time());
    const float yawError = WrapDegrees(YawBetween(transform().forward(), step - here));
    const float unit = look->sensitivity * look->degreesPerUnit;
    const float most = turnDegreesPerSecond * Time::deltaTime();
    want_.look = {unit > 0 ? math::Clamp(yawError, -most, most) / unit : 0, 0};
    want_.move = {std::abs(yawError) < 30 ? SideStepAroundObstacles() : 0.0f, std::abs(yawError) < 30 ? 1.0f : 0.0f};
}

// The frame's wishes go to the controls: through the on-screen controls
// for a player with InputControl, straight into the kit's input otherwise.
void MissionAutoPlayer::Apply(KitPlayer& player) {
    if (touch_) {
        if (!want_.plant) ReleasePlantingButton();
        thumbs_.Move(want_.move);
        thumbs_.Look(want_.look);
        PullTrigger(player, want_.fire);
        if (want_.selectNext) thumbs_.TapNamed("Select Next Weapon");
        return;
    }
    KitInput* input = player.input.get();
    if (!input) return;
    input->moveX = want_.move.x;
    input->moveY = want_.move.y;
    input->sprintHold = want_.move.y > 0;
    input->lookX = want_.look.x;
    input->lookY = want_.look.y;
    input->firePress = want_.fire;
    input->selectNextPress = want_.selectNext;
}

// An automatic gun fires while the button is held; a single-shot one fires
// once a press, so its button is pressed and let go on alternate frames.
void MissionAutoPlayer::PullTrigger(KitPlayer& player, bool fire) {
    InGameController* controller = InGameController::Instance();
    GameObject* button = controller ? controller->FireButton.get() : nullptr;
    if (!fire) {
        thumbs_.Hold(button, false);
        return;
    }
    KitWeaponSwitcher* switcher = player.weapons.get();
    auto* firearm = switcher ? dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon()) : nullptr;
    const bool automatic = firearm && firearm->fireMode == KitFireMode::Auto;
    thumbs_.Hold(button, automatic || !thumbs_.Holding(button));
}

// The middle of what can be hit of the enemy: its first solid collider.
Vec3 MissionAutoPlayer::AimPoint(GameObject& enemy) const {
    if (const Collider* c = enemy.FindInChildrenWhere<Collider>([](const Collider& c) { return !c.isTrigger && c.isInWorld(); }))
        return c->bounds().center();
    return enemy.transform().position() + Vec3(0, 1, 0);
}

void MissionAutoPlayer::AimAndFire(KitPlayer& player, GameObject& enemy) {
    KitInput* input = player.input.get();
    KitMouseLook* look = player.look.get();
    Camera* camera = player.camera.get();
    if (!input || !look || !camera) return;

    const Transform& eye = camera->transform();
    // A soldier is shot where it shows most: its head when it can be seen,
    // and not at all while it is wholly behind its cover.
    Vec3 aim = AimPoint(enemy);
    bool clear = true;
    if (mission_soldiers::IsSoldier(enemy))
        clear = mission_soldiers::VisibleBodyPart(enemy, eye.position(), aim);
    else
        clear = InLineOfSight(eye.position(), enemy, aim);
    // The head is the best hit but small from afar: when the spread would
    // miss it, the middle of the body is the mark, if that shows.
    float spread = GunSpread(player);
    bool steady = !clear || ShotWouldLand(eye.position(), enemy, aim, spread);
    if (!steady) {
        const Vec3 body = AimPoint(enemy);
        if (InLineOfSight(eye.position(), enemy, body) && ShotWouldLand(eye.position(), enemy, body, spread)) {
            aim = body;
            steady = true;
        }
    }
    const Vec3 toTarget = aim - eye.position();
    const float flat = std::sqrt(toTarget.x * toTarget.x + toTarget.z * toTarget.z);
    const float yawError = WrapDegrees(YawBetween(transform().forward(), toTarget));
    const float wantedPitch = -math::kRad2Deg * std::atan2(toTarget.y, flat);  // negative looks up
    const float pitchError = look->pitch() - wantedPitch;

    // Walk up to the target until the weapon in hand reaches it (the knife
    // needs arm's length); guns reach from where the player stands, but a
    // soldier is worth a round only from where the gun's spread still lands
    // on its body. A target out of sight for longer than a soldier ducks
    // behind its sandbags is behind a wall: walk round to where it shows.
    float reach = WeaponReach(player);
    // A soldier up on a tower is not walked up to: under it the platform hides
    // it, close in the rails do. From where it shows, what shows is worth a round.
    const bool postedAbove = PostedHighAbove(enemy, toTarget);
    const bool keepBack = postedAbove && flat < kKeepBackPerMetreUp * toTarget.y;
    if (postedAbove)
        steady = steady || clear;
    else if (mission_soldiers::IsSoldier(enemy) && !mission_soldiers::IsVehicle(enemy))
        reach = std::min(reach, SteadyRange(player));
    // With the launcher handed over, rockets reach as far as they lock, and
    // a homing rocket needs no steady aim.
    InGameController* mission = InGameController::Instance();
    const bool rockets = mission && mission->isRGPLoaded;
    if (rockets) {
        reach = kRocketReach;
        steady = steady || clear;
    }
    const double now = Time::time();
    if (watched_.get() != &enemy) {
        watched_ = &enemy;
        lastSeenAt_ = now;
        route_.Clear();
    }
    if (clear) lastSeenAt_ = now;
    const bool tooFar = glm::length(toTarget) > reach * 0.8f;
    const bool outOfSight = now - lastSeenAt_ > kOutOfSightSeconds;
    // Only part of it shows (over cover, in a window) and too small for the
    // gun's spread from here: come closer rather than spend rounds on the wall.
    const bool walk = (tooFar || outOfSight || !steady) && !keepBack;
    // On the way the player faces where it walks (the next corner round the
    // walls) until the target is in sight and in reach.
    float turn = yawError;
    float walkError = yawError;
    if (walk) {
        const Vec3 here = transform().position();
        const Vec3 step = route_.NextStep(here, enemy.transform().position(), now);
        walkError = WrapDegrees(YawBetween(transform().forward(), step - here));
        if (!(clear && steady && glm::length(toTarget) <= reach)) turn = walkError;
    }

    // Turn through the kit's own look input, no faster than a thumb would.
    const float unit = look->sensitivity * look->degreesPerUnit;
    const float most = turnDegreesPerSecond * Time::deltaTime();
    want_.look = {unit > 0 ? math::Clamp(turn, -most, most) / unit : 0,
                  unit > 0 ? math::Clamp(pitchError, -most, most) / unit : 0};

    want_.move.y = walk && std::abs(walkError) < 30 ? 1.0f : 0.0f;
    if (keepBack && std::abs(yawError) < 30) want_.move.y = -1.0f;  // backs off, facing it
    want_.move.x = want_.move.y > 0 ? SideStepAroundObstacles() : 0.0f;

    const bool onTarget = std::abs(yawError) < aimToleranceDegrees && std::abs(pitchError) < aimToleranceDegrees;
    want_.fire = onTarget && clear && steady && glm::length(toTarget) <= reach;
    want_.selectNext = OutOfAmmunition(player);
    if (rockets) {
        // The rocket button, not the kit's trigger (FireRGP waits for its own reload).
        // A launcher that locks fires once it has its lock, so the rocket homes.
        const MissionLauncher* launcher = FindMissionLauncher(mission->RocketLauncher.get());
        const bool ready = !launcher || !launcher->Locks() || launcher->LockedTarget();
        if (want_.fire && ready) mission->FireRGP();
        want_.fire = false;
        want_.selectNext = false;
    }
}

// Rounds for the gun in hand lying in the level: the nearest pick-up whose
// rounds all fit in the reserve, or any once the gun is down to its last
// magazine; null when there is none worth the walk.
GameObject* MissionAutoPlayer::RoundsWorthFetching(KitPlayer& player) const {
    KitWeaponSwitcher* switcher = player.weapons.get();
    auto* firearm = switcher && switcher->ready() ? dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon()) : nullptr;
    if (!firearm || firearm->melee) return nullptr;
    const bool lastMagazine = firearm->ammo + firearm->reserveAmmo <= firearm->magazineSize;
    const Vec3 here = transform().position();
    GameObject* nearest = nullptr;
    float best = kRoundsFetchDistance;
    // Asked every frame: the live list holds the enabled pick-ups, so nothing is scanned.
    for (KitWeaponPickup* pickup : Engine::Current().Live<KitWeaponPickup>()) {
        if (pickup->weaponNumber != switcher->currentWeapon) continue;
        if (!lastMagazine && firearm->reserveAmmo + pickup->ammo > firearm->maxReserveAmmo) continue;
        const float d = glm::distance(here, pickup->transform().position());
        if (d < best) {
            best = d;
            nearest = &pickup->gameObject();
        }
    }
    return nearest;
}

// Turns to the pick-up and walks over it; the kit hands the rounds over on contact.
void MissionAutoPlayer::FetchRounds(KitPlayer& player, GameObject& pickup) {
    KitInput* input = player.input.get();
    KitMouseLook* look = player.look.get();
    if (!input || !look) return;
    // Round the walls, like the way to a target.
    const Vec3 here = transform().position();
    const Vec3 step = fetchRoute_.NextStep(here, pickup.transform().position(), Time::time());
    const float yawError = WrapDegrees(YawBetween(transform().forward(), step - here));
    const float unit = look->sensitivity * look->degreesPerUnit;
    const float most = turnDegreesPerSecond * Time::deltaTime();
    want_.look = {unit > 0 ? math::Clamp(yawError, -most, most) / unit : 0, 0};
    want_.move = {0, std::abs(yawError) < 30 ? 1.0f : 0.0f};
}

// Bare hands, or a gun that is empty for good: time for the next weapon carried.
bool MissionAutoPlayer::OutOfAmmunition(KitPlayer& player) const {
    KitWeaponSwitcher* switcher = player.weapons.get();
    if (!switcher || !switcher->ready() || !switcher->CurrentKitWeapon()) return false;
    auto* firearm = dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon());
    if (!firearm) return true;
    // The knife only while no gun carried has rounds: walking up to a soldier
    // round walls and through doorways costs too much health.
    if (firearm->melee) return CarriesLoadedGun(*switcher);
    return !firearm->reloading() && firearm->ammo <= 0 && firearm->reserveAmmo <= 0;
}

bool MissionAutoPlayer::CarriesLoadedGun(const KitWeaponSwitcher& switcher) const {
    for (const Ref<GameObject>& w : switcher.weapons) {
        auto* gun = w ? w->Find<KitFirearm>() : nullptr;
        if (gun && gun->have && !gun->melee && gun->ammo + gun->reserveAmmo > 0) return true;
    }
    return false;
}

// Walking straight at the target can run into a wall or a soldier's cover:
// when a second of walking got nowhere, step sideways for a second.
float MissionAutoPlayer::SideStepAroundObstacles() {
    const Vec3 here = transform().position();
    const double now = Time::time();
    if (now < sideStepUntil_) return sideStep_;
    if (now - progressCheckAt_ >= 1.0) {
        const bool stuck = glm::distance(here, progressFrom_) < 0.5f;
        progressFrom_ = here;
        progressCheckAt_ = now;
        if (stuck) {
            // One way twice, then the other: a long wall takes a few tries.
            if (++sideSteps_ % 2 == 0) sideStep_ = -sideStep_;
            sideStepUntil_ = now + 1.5;
            return sideStep_;
        }
    }
    return 0;
}

float MissionAutoPlayer::SteadyRange(KitPlayer& player) const {
    constexpr float kBodyHalfWidth = 0.3f;
    KitWeaponSwitcher* switcher = player.weapons.get();
    auto* firearm = switcher ? dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon()) : nullptr;
    if (!firearm || firearm->spread <= 0) return gunRange;
    return math::Clamp(kBodyHalfWidth / std::tan(firearm->spread * math::kDeg2Rad), 8.0f, gunRange);
}

float MissionAutoPlayer::GunSpread(KitPlayer& player) const {
    KitWeaponSwitcher* switcher = player.weapons.get();
    auto* firearm = switcher ? dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon()) : nullptr;
    return firearm && !firearm->melee ? firearm->spread : 0.0f;
}

float MissionAutoPlayer::WeaponReach(KitPlayer& player) const {
    KitWeaponSwitcher* switcher = player.weapons.get();
    auto* firearm = switcher ? dynamic_cast<KitFirearm*>(switcher->CurrentKitWeapon()) : nullptr;
    return firearm ? std::min(firearm->range, gunRange) : gunRange;
}

// A player without the kit: one shot's worth of kit damage at a time.
void MissionAutoPlayer::ShootDirectly(GameObject& enemy) {
    if (Time::time() < nextShotAt_) return;
    nextShotAt_ = Time::time() + shotInterval;
    KitDamageable* damageable = FindKitDamageable(enemy);
    if (!damageable) return;
    KitHit hit;
    hit.object = &enemy;
    hit.damage = shotDamage;
    hit.point = AimPoint(enemy);
    hit.shooterPosition = transform().position();
    hit.direction = glm::normalize(hit.point - hit.shooterPosition + Vec3(0, 0, 1e-4f));
    hit.shooter = &gameObject();
    damageable->TakeKitDamage(hit);
}

}  // namespace sortie
