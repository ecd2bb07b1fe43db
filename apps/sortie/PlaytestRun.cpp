/*
 * Plays one level with one seed in this process and reduces it to one tab-separated text line, and
 * also turns such a line back into a PlaytestResult. PlaytestRunCommand reads the options,
 * installs a preference store in memory and calls PlayOnce, which builds the engine and hands the
 * mission player a callback into ProgressWatch. That callback can end the run early, and PlayOnce
 * then names the outcome from the mission's result and the watch together. WriteResult and
 * ReadPlaytestResult share the tag, the order of the fields and their count, so a change to one
 * needs the same change in the other.
 */
#include "PlaytestRun.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

constexpr const char* kResultTag = "playtest-result";

// An empty campaign and a level of -1 stand for "not given"; ParseRunOptions refuses a run that
// still has either at the end.
struct RunOptions {
    std::string campaign;
    long level = -1;
    unsigned long long seed = 1;
    double gameSeconds = 300;
    double stuckSeconds = 40;
    std::string content;
};

// Takes the arguments as pairs of option and value; a later pair overwrites an earlier one. With
// an odd count the loop stops before the last argument: for "--level 3 --seed" it takes the level,
// and the check after the loop reports that --seed has no value. On failure `o` may be partly
// filled.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& o, std::string& error) {
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& a = args[i];
        const char* v = args[i + 1].c_str();
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // make a good number look bad.
        errno = 0;
        if (a == "--campaign") {
            o.campaign = v;
            continue;
        }
        if (a == "--content") {
            o.content = v;
            continue;
        }
        if (a == "--level" || a == "--seed") {
            const long n = std::strtol(v, &end, 10);
            // `*v` refuses an empty value and `*end` one with trailing text, such as "3x". A
            // refused number skips the `continue` and reaches the error below, as an unknown
            // option does.
            if (*v && !*end && !errno && n >= 0) {
                if (a == "--level")
                    o.level = n;
                else
                    o.seed = static_cast<unsigned long long>(n);
                continue;
            }
        } else if (a == "--game-seconds" || a == "--stuck-seconds") {
            const double s = std::strtod(v, &end);
            // strtod accepts "inf" and "nan", and turns 1e999 into infinity; isfinite refuses them
            // all. A limit of zero is refused too.
            if (*v && !*end && std::isfinite(s) && s > 0) {
                (a == "--game-seconds" ? o.gameSeconds : o.stuckSeconds) = s;
                continue;
            }
        }
        error = "cannot take " + a + " \"" + v + "\"";
        return false;
    }
    if (args.size() % 2 != 0) {
        error = "a value is missing after " + args.back();
        return false;
    }
    if (o.campaign.empty() || o.level < 0) {
        error = "a run needs --campaign and --level";
        return false;
    }
    return true;
}

std::string Where(Vec3 p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return buffer;
}

// The weapon in hand and its rounds, for the report of a run that went wrong.
std::string WeaponInHand(KitPlayer& player) {
    KitWeaponSwitcher* switcher = player.weapons.get();
    KitWeapon* weapon = switcher ? switcher->CurrentKitWeapon() : nullptr;
    if (!weapon) return "no weapon in hand";
    std::string text = "\"" + weapon->gameObject().name + "\" in hand";
    if (auto* firearm = dynamic_cast<KitFirearm*>(weapon); firearm && !firearm->melee)
        text += " with " + std::to_string(firearm->ammo) + " + " + std::to_string(firearm->reserveAmmo) + " rounds";
    return text;
}

// Looked up afresh at each call, so no pointer is kept while the scene changes. Null when there is
// no mission, no player object or no KitPlayer found on it.
KitPlayer* ThePlayer() {
    InGameController* mission = InGameController::Instance();
    GameObject* player = mission ? mission->Player.get() : nullptr;
    return player ? player->Find<KitPlayer>() : nullptr;
}

// Watches a run for progress: a death counted, a wave released or a special
// task done, or the player a metre nearer an enemy than ever since the last
// of those. After `stuckSeconds` of game time with none of them the run is
// stopped and where the player and the enemies stood is written down.
class ProgressWatch {
public:
    explicit ProgressWatch(Engine& engine, double stuckSeconds) : engine_(engine), stuckSeconds_(stuckSeconds) {}

    // The run's callback: true to go on, false once the run is stuck. The report is made here,
    // while the player and the enemies still stand where they got stuck.
    bool KeepPlaying() {
        const double now = engine_.clock().time;
        // The count starts at the first call, not at construction, so game time that passed before
        // it is not held against the run.
        if (!started_) {
            started_ = true;
            Progress(now);
        }
        InGameController* mission = InGameController::Instance();
        _LevelManager* level = mission ? mission->_levelManager.get() : nullptr;
        if (level && (level->totalEnemeisKilled != kills_ || level->currentWave != wave_ ||
                      level->currentLevel.totalSpecialTask != tasks_)) {
            kills_ = level->totalEnemeisKilled;
            wave_ = level->currentWave;
            tasks_ = level->currentLevel.totalSpecialTask;
            Progress(now);
        }
        const float nearest = NearestEnemyDistance();
        // A gain counts when it beats the best distance by more than a metre. From 20 m, 19.5 m
        // changes nothing and 18.9 m becomes the new mark, so a slow approach adds up while pacing
        // back and forth does not.
        if (nearest < closest_ - 1.0f) {
            closest_ = nearest;
            lastProgress_ = now;
        }
        if (now - lastProgress_ < stuckSeconds_) return true;
        stuck_ = true;
        report_ = Report(now);
        return false;
    }

    bool stuck() const { return stuck_; }
    const std::string& report() const { return report_; }

private:
    // The distance is measured anew as well as the time. If the mark stayed at 2 m after a kill,
    // walking towards the next enemy 50 m away would not count as progress.
    void Progress(double now) {
        lastProgress_ = now;
        closest_ = NearestEnemyDistance();
    }

    // The largest float means that there is no player or no place to reach; KeepPlaying cannot
    // take it for an approach.
    float NearestEnemyDistance() const {
        KitPlayer* player = ThePlayer();
        float best = std::numeric_limits<float>::max();
        if (!player) return best;
        const Vec3 here = player->transform().position();
        for (GameObject* place : MissionAutoPlayer::PlacesToReach())
            best = std::min(best, glm::distance(here, place->transform().position()));
        return best;
    }

    std::string Report(double now) const {
        std::string text = "no progress for " + std::to_string(static_cast<int>(now - lastProgress_)) + " s";
        if (KitPlayer* player = ThePlayer())
            text += "; player at " + Where(player->transform().position()) + " with " +
                    std::to_string(static_cast<int>(player->hitPoints)) + " hp, " + WeaponInHand(*player);
        const std::vector<GameObject*> enemies = MissionAutoPlayer::LivingEnemies();
        text += "; " + std::to_string(enemies.size()) + (enemies.size() == 1 ? " enemy" : " enemies") + " left";
        // Names at most eight enemies. With eleven left the text says "11 enemies left", lists
        // eight and ends in ", ...".
        const size_t shown = std::min<size_t>(enemies.size(), 8);
        for (size_t i = 0; i < shown; ++i)
            text += (i == 0 ? ": \"" : ", \"") + enemies[i]->name + "\" at " + Where(enemies[i]->transform().position());
        if (shown < enemies.size()) text += ", ...";
        return text;
    }

    Engine& engine_;
    double stuckSeconds_;
    bool started_ = false;
    bool stuck_ = false;
    int kills_ = 0, wave_ = 0, tasks_ = 0;
    float closest_ = std::numeric_limits<float>::max();
    double lastProgress_ = 0;
    std::string report_;
};

// A tab in the detail would add a ninth field and a line break would cut the line short, so each
// becomes a space.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// Flushed at once, because output to a pipe is buffered and the line would be lost if the process
// crashed on its way out.
void WriteResult(const PlaytestResult& r) {
    std::printf("%s\t%s\t%.3f\t%d\t%d\t%d\t%.1f\t%s\n", kResultTag, r.outcome.c_str(), r.gameSeconds, r.kills,
                r.enemies, r.playerDeaths, r.hitPoints, OneLine(r.detail).c_str());
    std::fflush(stdout);
}

// The engine is declared before the watch, which holds a reference to it. The player's state must
// be read before returning, since the engine is destroyed then.
PlaytestResult PlayOnce(const RunOptions& o) {
    PlaytestResult out;
    EngineConfig config;
    config.seed = o.seed;
    config.contentRoot = o.content;
    Engine engine(config);
    ProgressWatch watch(engine, o.stuckSeconds);

    MissionRunSettings settings;
    settings.campaign = o.campaign;
    settings.level = static_cast<int>(o.level);
    settings.maxSeconds = o.gameSeconds;
    settings.keepPlaying = [&watch] { return watch.KeepPlaying(); };
    bool playerDied = false;
    MissionRunResult result = PlayMissionAutomatically(engine, settings, [&](const std::string& line) {
        std::printf("%s\n", line.c_str());
    });
    if (KitPlayer* player = ThePlayer()) {
        playerDied = player->dead();
        out.hitPoints = std::max(0.0f, player->hitPoints);
    }
    out.gameSeconds = result.seconds;
    out.kills = result.killed;
    out.enemies = result.totalEnemies;
    out.playerDeaths = playerDied ? 1 : 0;
    // The order matters: a run stopped by the watch and one out of game time are both neither
    // completed nor failed, so watch.stuck() is asked after those cases and the time limit is what
    // remains.
    if (!result.ran()) {
        out.outcome = "error";
        out.detail = result.error;
    } else if (result.completed) {
        out.outcome = "completed";
    } else if (result.failed) {
        out.outcome = "failed";
        out.detail = std::to_string(result.left) + (result.left == 1 ? " enemy" : " enemies") + " left";
        if (KitPlayer* player = ThePlayer()) out.detail += "; the player died with " + WeaponInHand(*player);
    } else if (result.nothingToPlay) {
        out.outcome = "no tutorial";
    } else if (watch.stuck()) {
        out.outcome = "stuck";
        out.detail = watch.report();
    } else {
        out.outcome = "time limit";
        out.detail = "still playing after " + std::to_string(static_cast<int>(o.gameSeconds)) + " s of game time";
    }
    return out;
}

}  // namespace

// Returns 0 for a failed or stuck level too, as the outcome travels in the result line; 2 means
// that the arguments were refused.
int PlaytestRunCommand(const std::vector<std::string>& args) {
    RunOptions o;
    std::string error;
    if (!ParseRunOptions(args, o, error)) {
        std::fprintf(stderr, "sortie playtest run: %s\n", error.c_str());
        return 2;
    }
    LogSink::Instance().SetEchoToStderr(false);
    InstallPreferences(PreferenceStore::OpenInMemory());
    const PlaytestResult result = PlayOnce(o);
    InstallPreferences(nullptr);
    WriteResult(result);
    return 0;
}

bool ReadPlaytestResult(const std::string& output, PlaytestResult& result) {
    const size_t at = output.rfind(std::string(kResultTag) + "\t");
    if (at == std::string::npos) return false;
    std::vector<std::string> fields;
    size_t begin = at;
    const size_t lineEnd = std::min(output.find('\n', at), output.size());
    // `<=` keeps an empty last field. A completed run has no detail, so its line ends in a tab and
    // `begin` equals `lineEnd` there; with `<` only seven fields would be found and the line
    // refused.
    while (begin <= lineEnd) {
        size_t tab = output.find('\t', begin);
        if (tab == std::string::npos || tab > lineEnd) tab = lineEnd;
        fields.push_back(output.substr(begin, tab - begin));
        begin = tab + 1;
    }
    if (fields.size() != 8) return false;
    result.outcome = fields[1];
    result.gameSeconds = std::strtod(fields[2].c_str(), nullptr);
    result.kills = std::atoi(fields[3].c_str());
    result.enemies = std::atoi(fields[4].c_str());
    result.playerDeaths = std::atoi(fields[5].c_str());
    result.hitPoints = std::strtod(fields[6].c_str(), nullptr);
    result.detail = fields[7];
    return true;
}
