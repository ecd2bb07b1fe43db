// The Sortie program: plays a scene in a window (or headless, with no
// display or --headless), and checks the authored content.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Frontend.h"
#include "frontend/UiArt.h"
#include "frontend/WeaponPictures.h"
#include "frontend/InputMapping.h"
#include "frontend/Window.h"
#include "AdsCommand.h"
#include "CommandLine.h"
#include "HeadlessMission.h"
#include "HeadlessMenus.h"
#include "ads/AdsOnMissionStatus.h"
#include "ads/UltimatePluginManager.h"
#include "Playtest.h"
#include "Replay.h"
#include "menus/GraphicsQualityChoice.h"
#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/MissionDemoPilot.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFile.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

// The defaults named in this text are written by hand and must follow those in Options: 1280 x
// 720, seed 1, scene Start.
const char* kUsage =
    "Usage:\n"
    "  sortie play [options]        play the game\n"
    "  sortie playtest [options]    the automatic player plays every level (sortie playtest --help)\n"
    "  sortie replay FILE           play a recording headless (sortie replay --help)\n"
    "  sortie content check [--content DIR]\n"
    "                               load every content file; exit 1 on any error\n"
    "  sortie make-art [--content DIR]\n"
    "                               redraw the HUD's pictures (PNGs and sprites under content/)\n"
    "  sortie make-weapon-pictures [--content DIR]\n"
    "                               render the weapon store's pictures from the weapon models\n"
    "                               (needs a display: xvfb-run)\n"
    "  sortie --help\n"
    "\n"
    "Play options:\n"
    "  --campaign NAME --level N\n"
    "                    play level N (from 0) of a campaign (\"Mission 1\" or \"Mission 2\"):\n"
    "                    in the window you play it; headless the automatic player does,\n"
    "                    printing the mission's course (exit 0 completed; 1 failed, out of\n"
    "                    game time, or a tutorial level with no tutorial to follow; 2 not played)\n"
    "                    headless with no level, the automatic player walks the menus from\n"
    "                    the start scene through a mission and home, printing each screen\n"
    "  --scene NAME      start scene (default: Start)\n"
    "  --menu NAME       the main menu opens this screen (\"LevelSelection\", \"WeaponStore\", ...)\n"
    "  --frames N        run N frames, then quit\n"
    "  --seconds S       run S seconds of game time, then quit\n"
    "  --seed N          random seed (default 1)\n"
    "  --content DIR     content folder (default: $SORTIE_CONTENT_DIR, else beside the program,\n"
    "                    else the source tree it was built from)\n"
    "  --profile DIR     keep the player's profile in DIR (default: the user's data folder)\n"
    "  --temporary-profile  play with a profile that is not saved\n"
    "  --headless        no window (also when there is no display)\n"
    "  --record FILE     keep the play in FILE for `sortie replay` (the seed, each frame's\n"
    "                    time and input); recorded play starts from a new, unsaved profile\n"
    "                    and uses the default controls, as its replay will\n"
    "  --autoplay        in the window, the automatic player plays the mission\n"
    "  --pause-after S   with --autoplay: open the pause screen after S seconds of play\n"
    "\n"
    "Window options:\n"
    "  --width W, --height H   window size in pixels (default 1280 x 720)\n"
    "  --fullscreen      start full screen (F11 switches)\n"
    "  --no-vsync        draw as fast as possible instead of with the display\n"
    "  --screenshot FILE write the picture of the last frame as a PNG, then quit\n"
    "                    (after --frames N frames, default 1)\n"
    "  --fps             print the frame rate and the time in game logic and drawing\n"
    "                    once a second, and the time of each drawing pass\n"
    "  --quality Q       low, medium or high: shadows, texture filtering, highlights\n"
    "                    (default: the choice in the settings menu, else high)\n"
    "  --touch           play like a phone: the on-screen sticks and buttons show and\n"
    "                    the mouse's left button is a finger on them\n"
    "  --controls FILE   the controls file (default: $XDG_CONFIG_HOME/sortie/controls.json)\n"
    "  --mute            no sound\n";

// What the command line asked for. A negative level, frames, seconds or pauseAfter means "not
// given", because 0 is a valid value for each: --frames 0 is a request for no frames, not for the
// default.
struct Options {
    std::string command;
    std::string campaign;  // with `level`: play one mission
    long level = -1;
    std::string scene = "Start";
    std::string menu;  // the screen the main menu opens first
    std::string content;
    std::string profile;
    bool temporaryProfile = false;
    long frames = -1;
    double seconds = -1;
    unsigned long long seed = 1;
    bool headless = false;
    bool autoplay = false;
    double pauseAfter = -1;
    long width = 1280;
    long height = 720;
    bool fullScreen = false;
    bool vsync = true;
    std::string screenshot;
    bool fps = false;
    bool touch = false;
    frontend::RenderQuality quality = frontend::RenderQuality::High;
    // High is both the default and a possible choice, so the value alone cannot tell whether
    // --quality was given.
    bool qualityGiven = false;  // otherwise the settings menu's stored choice
    std::string controls;
    bool mute = false;
    std::string record;
};

// Numbers on the command line are whole and within their option's range
// (CommandLine.h); these are the ranges.
constexpr long long kMaxFrames = 100'000'000;
// At 60 frames a second this is 600,000,000 frames, which still fits a 32-bit long when
// FramesToRun converts it.
constexpr double kMaxSeconds = 10'000'000;
constexpr long long kMaxLevel = 1000;

// Writes `out` only when the text is accepted, so a refused number leaves the default. The ranges
// passed by the callers all fit a long, even one of 32 bits, so the cast loses nothing.
bool ParseNumber(const std::string& option, const char* text, long long min, long long max, long& out,
                 std::string& error) {
    long long v = 0;
    if (!cli::WholeNumber(option, text, min, max, v, error)) return false;
    out = static_cast<long>(v);
    return true;
}

// Reads an optional command and then the options into `o`. Returns false with `error` set at the
// first thing it cannot take; `o` may be partly filled by then. Whether options go together is not
// judged here but in Play.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    // A first argument that starts with "--" is left for the loop: `sortie --fps` has no command
    // and becomes "play" at the end.
    if (i < args.size() && args[i].rfind("--", 0) != 0) o.command = args[i++];
    // The one command of two words. They are joined into "content check", the name main compares
    // with.
    if (o.command == "content") {
        if (i >= args.size() || args[i] != "check") {
            error = "unknown content command (expected \"content check\")";
            return false;
        }
        o.command = "content check";
        ++i;
    }
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves `i` onto it, so that the loop does not
        // read it as an option. When there is none it sets `error` and returns null, and the
        // callers then return without a message of their own. The pointer stays good as long as
        // `args` is unchanged.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return args[++i].c_str();
        };
        if (a == "--help" || a == "-h") {
            // The loop goes on, so a bad option after --help is still reported as an error.
            o.command = "help";
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return false;
            o.scene = v;
        } else if (a == "--menu") {
            const char* v = value("a menu screen name");
            if (!v) return false;
            o.menu = v;
        } else if (a == "--content") {
            const char* v = value("a folder");
            if (!v) return false;
            o.content = v;
        } else if (a == "--frames") {
            const char* v = value("a number of frames");
            if (!v || !ParseNumber(a, v, 0, kMaxFrames, o.frames, error)) return false;
        } else if (a == "--seconds") {
            const char* v = value("a number of seconds");
            if (!v || !cli::Seconds(a, v, 0, kMaxSeconds, o.seconds, error)) return false;
        } else if (a == "--campaign") {
            const char* v = value("a campaign name");
            if (!v) return false;
            o.campaign = v;
        } else if (a == "--level") {
            const char* v = value("a level number");
            if (!v || !ParseNumber(a, v, 0, kMaxLevel, o.level, error)) return false;
        } else if (a == "--seed") {
            const char* v = value("a number");
            if (!v || !cli::Seed(a, v, o.seed, error)) return false;
        } else if (a == "--profile") {
            const char* v = value("a folder");
            if (!v) return false;
            o.profile = v;
        } else if (a == "--temporary-profile") {
            o.temporaryProfile = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--pause-after") {
            const char* v = value("a number of seconds");
            if (!v) return false;
            char* end = nullptr;
            o.pauseAfter = std::strtod(v, &end);
            // `!(x >= 0)` is written this way round to refuse NaN as well, for which every
            // comparison is false. Infinity fails the upper limit, and "5s" fails because strtod
            // stops at the "s".
            if (!end || *end || !(o.pauseAfter >= 0) || o.pauseAfter > 1e6) {
                error = "--pause-after needs a number of seconds, got \"" + std::string(v) + "\"";
                return false;
            }
        } else if (a == "--width" || a == "--height") {
            const char* v = value("a number of pixels");
            // Both options share one range, and the reference picks the field the number goes to.
            long& out = a == "--width" ? o.width : o.height;
            if (!v || !ParseNumber(a, v, 64, 16384, out, error)) return false;
        } else if (a == "--fullscreen") {
            o.fullScreen = true;
        } else if (a == "--no-vsync") {
            o.vsync = false;
        } else if (a == "--screenshot") {
            const char* v = value("a file name");
            if (!v) return false;
            o.screenshot = v;
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--quality") {
            const char* v = value("low, medium or high");
            if (!v) return false;
            const auto q = frontend::ParseQuality(v);
            if (!q) {
                error = "--quality needs low, medium or high, got \"" + Printable(v) + "\"";
                return false;
            }
            o.quality = *q;
            o.qualityGiven = true;
        } else if (a == "--controls") {
            const char* v = value("a file name");
            if (!v) return false;
            o.controls = v;
        } else if (a == "--record") {
            const char* v = value("a file name");
            if (!v) return false;
            o.record = v;
        } else if (a == "--mute") {
            o.mute = true;
        } else {
            error = "unknown option \"" + Printable(a) + "\"";
            return false;
        }
    }
    if (o.command.empty()) o.command = "play";
    return true;
}

// The content folder: the --content folder, else the first one found beside
// the program or in the source tree. Says where it looked when there is none.
bool FindContent(Options& o) {
    // The folder found is stored back in `o`, so that the advertising setup, the engine and the
    // headless runs all use the same one.
    ContentSearch found = FindContentFolder(o.content);
    if (found.root.empty()) {
        std::fprintf(stderr, "sortie: %s\n", found.Explain().c_str());
        return false;
    }
    o.content = found.root;
    return true;
}

// Both checks add to one list, so a single run shows the errors of all files and of the ad
// settings instead of stopping at the first.
int ContentCheck(const Options& o) {
    std::string root = o.content.empty() ? ContentLibrary::DefaultRoot() : o.content;
    LogSink::Instance().SetEchoToStderr(false);
    std::vector<std::string> errors = CheckContent(root);
    CheckAdSettingsFile(root, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "content check: %zu error(s)\n", errors.size());
        return 1;
    }
    std::printf("content check: all files load\n");
    return 0;
}

int MakeArt(const Options& o) {
    std::vector<std::string> written;
    std::string error;
    // main looks for the content folder only for play and the content check, so this command falls
    // back to the default root itself.
    const std::string root = o.content.empty() ? ContentLibrary::DefaultRoot() : o.content;
    // The count is printed on failure as well, ahead of the reason, because `written` may already
    // hold files by then.
    const bool ok = frontend::MakeUiArt(root, written, error);
    std::printf("make-art: %zu files written under %s\n", written.size(), root.c_str());
    if (!ok) std::fprintf(stderr, "sortie: %s\n", error.c_str());
    return ok ? 0 : 1;
}

// Works as MakeArt does, with the same fallback for the folder and the same exit status: 0 when
// all went well, else 1.
int MakeWeaponPictures(const Options& o) {
    std::vector<std::string> written;
    std::string error;
    const std::string root = o.content.empty() ? ContentLibrary::DefaultRoot() : o.content;
    const bool ok = frontend::MakeWeaponPictures(root, root, written, error);
    std::printf("make-weapon-pictures: %zu files written under %s\n", written.size(), root.c_str());
    if (!ok) std::fprintf(stderr, "sortie: %s\n", error.c_str());
    return ok ? 0 : 1;
}

// The player's profile: the default data folder, a --profile folder, or a
// store that is thrown away. A profile that cannot be opened (another copy of
// the game is running on it) stops the game rather than risk it.
bool OpenProfile(const Options& o) {
    // Comes first, so --temporary-profile wins over a --profile folder given with it.
    if (o.temporaryProfile) {
        InstallPreferences(PreferenceStore::OpenInMemory());
        return true;
    }
    PreferenceOpenResult r = o.profile.empty() ? OpenDefaultPreferences() : OpenProfilePreferences(o.profile);
    if (!r) {
        std::fprintf(stderr, "sortie: cannot open the player's profile: %s\n", r.error.c_str());
        return false;
    }
    // A store can open and still carry a warning, which is printed without stopping the game. An
    // error, above, leaves nothing to install.
    if (!r.warning.empty()) std::fprintf(stderr, "sortie: %s\n", r.warning.c_str());
    InstallPreferences(std::move(r.store));
    return true;
}

// Turns the limits into a count of frames; -1 means no limit. --frames wins when both are given.
// The 0.5 rounds to the nearest frame: 2.5 s at 1/60 s is 150 frames even if the division comes
// out just below 150, which the cast alone would cut to 149.
long FramesToRun(const Options& o, double frame) {
    if (o.frames >= 0) return o.frames;
    if (o.seconds >= 0) return static_cast<long>(o.seconds / frame + 0.5);
    return -1;
}

// Steps the engine by a fixed 1/60 s rather than by the real clock, so the game time played
// depends on the count of frames and not on the machine's speed. With no window to close, there
// must be a limit even when none was given.
int PlayHeadless(Engine& engine, const Options& o) {
    const double frame = 1.0 / 60.0;
    long frames = FramesToRun(o, frame);
    if (frames < 0) frames = 600;  // ten seconds of play headless
    for (long i = 0; i < frames; ++i) engine.Step(frame);
    std::printf("played %ld frames (%.2f s of game time) of scene \"%s\"\n", frames, engine.clock().time,
                engine.ActiveSceneName().c_str());
    return 0;
}

// The mouse looks around only while a mission is being played with no
// screen up; on the objective, pause and result screens and in the menus
// it is free to press buttons.
bool GameWantsMouseLook() {
    // The window calls this rule without arguments, so the engine is looked up here. With no
    // engine, or no HUD in the scene as in the menus, the answer is false and the mouse stays
    // free.
    Engine* engine = Engine::CurrentOrNull();
    const InGameUIController* hud = engine ? engine->FindInScene<InGameUIController>() : nullptr;
    return hud && hud->WantsMouseLook();
}

// The window, when there is a display to open it on; otherwise null after
// a one-line note (the game then plays headless).
std::unique_ptr<frontend::Frontend> OpenWindow(Engine& engine, const Options& o, ReplayRecorder* recorder = nullptr) {
    if (o.headless) return nullptr;
    if (!frontend::DisplayAvailable()) {
        std::fprintf(stderr, "sortie: no display (DISPLAY and WAYLAND_DISPLAY are unset); playing headless\n");
        return nullptr;
    }
    frontend::Frontend::Options w;
    w.width = static_cast<int>(o.width);
    w.height = static_cast<int>(o.height);
    w.fullScreen = o.fullScreen;
    w.vsync = o.vsync;
    w.frames = FramesToRun(o, 1.0 / 60.0);
    // A picture is taken of the last frame, so without a limit there would be no last frame to
    // take; one frame is then enough.
    if (!o.screenshot.empty() && w.frames < 0) w.frames = 1;
    w.screenshotPath = o.screenshot;
    w.printFrameRate = o.fps;
    w.quality = o.quality;
    w.controlsPath = o.controls;
    w.audio = !o.mute;
    w.touchLayout = o.touch;
    if (recorder) {
        // The callback keeps a plain pointer, so the recorder must outlive the window. Play sees
        // to that by declaring the recorder first, which makes it the later one to be destroyed.
        recorder->Attach();
        w.beforeStep = [recorder](double dt, bool captured) { recorder->BeforeStep(dt, captured); };
        w.useDefaultControls = true;  // the controls a replay knows
    }
    std::string error;
    // Played like a phone, the mouse is a finger and never looks by itself.
    if (o.touch) frontend::SetMouseCaptureRule([] { return false; });
    else frontend::SetMouseCaptureRule(GameWantsMouseLook);
    // Null is not fatal here. The caller decides: Play goes on headless with a scene, but gives up
    // on a mission that was to be played by hand.
    std::unique_ptr<frontend::Frontend> window = frontend::Frontend::Open(engine, w, error);
    if (!window) std::fprintf(stderr, "sortie: no window (%s); playing headless\n", error.c_str());
    return window;
}

// One mission headless: the automatic player plays it and its course is printed.
int PlayMissionHeadless(const Options& o) {
    HeadlessMissionOptions m;
    m.campaign = o.campaign;
    m.level = static_cast<int>(o.level);
    m.seed = o.seed;
    m.content = o.content;
    m.profile = o.profile;
    m.temporaryProfile = o.temporaryProfile;
    // Without --seconds the limit HeadlessMissionOptions starts with stays in force; copying the
    // -1 would replace it.
    if (o.seconds >= 0) m.maxSeconds = o.seconds;
    m.record = o.record;
    return RunHeadlessMission(m);
}

// One mission in the window: the level's scene is loaded as the level
// selection screen would, and the player plays it.
int PlayMissionInWindow(const Options& o, Engine& engine, frontend::Frontend*& opened,
                        std::unique_ptr<frontend::Frontend>& window, ReplayRecorder* recorder) {
    // Returns 0 once the mission has started, even if no window opened; the caller must look at
    // `opened` for that. The mission is loaded first, then the ad is asked for, then the window
    // opens, and a replay repeats this order.
    std::string error;
    if (!StartMissionInWindowMode(engine, o.campaign, static_cast<int>(o.level), error)) {
        std::fprintf(stderr, "sortie: cannot play \"%s\" level %ld: %s\n", Printable(o.campaign).c_str(), o.level,
                     Printable(error, 1000).c_str());
        return 2;
    }
    // A replay asks for the same ad at the same moment (Replay.cpp).
    if (UltimatePluginManager::Instance()) AdsOnMissionStatus::LevelLoadingAd();
    // A pauseAfter of -1 is passed on as it is when --pause-after was not given. Play refuses
    // --autoplay with --record, so this object is absent from recorded sessions.
    if (o.autoplay) engine.New("MissionDemoPilot")->Add<MissionDemoPilot>()->pauseAfter = static_cast<float>(o.pauseAfter);
    window = OpenWindow(engine, o, recorder);
    // Just a view for the caller's test; `window` keeps the ownership.
    opened = window.get();
    return 0;
}

// One of the two options is enough, so that Play can notice a campaign without a level, or the
// reverse, and refuse it instead of quietly opening the menus.
bool WantsMission(const Options& o) { return !o.campaign.empty() || o.level >= 0; }

// What a recording keeps of how the game was started.
MissionReplay RecordingHeader(const Options& o) {
    // Play has already refused half a mission, so the level is either a real one together with its
    // campaign, or -1 for a session that starts from a scene.
    MissionReplay header;
    header.campaign = o.campaign;
    header.level = WantsMission(o) ? static_cast<int>(o.level) : -1;
    header.scene = o.scene;
    header.seed = o.seed;
    header.width = static_cast<int>(o.width);
    header.height = static_cast<int>(o.height);
    return header;
}

// Chooses how to play. Options that clash are refused first. A headless mission and the headless
// walk through the menus return before a profile is opened here, and take the profile options with
// them. Everything else opens the profile, builds the engine, loads a mission or a scene and runs
// it in the window, or steps it headless when there is no window.
int Play(const Options& given) {
    Options o = given;
    if (!o.record.empty()) o.temporaryProfile = true;  // so that its replay starts from the same profile
    if (!o.record.empty() && o.autoplay) {
        std::fprintf(stderr, "sortie: --record keeps the player's input; in the window it does not go with --autoplay\n");
        return 2;
    }
    // WantsMission is true with either option, so this catches the case of only one of them.
    if (WantsMission(o) && (o.campaign.empty() || o.level < 0)) {
        std::fprintf(stderr, "sortie: --campaign and --level go together\n");
        return 2;
    }
    if (WantsMission(o) && (o.headless || !frontend::DisplayAvailable())) {
        if (!o.headless) std::fprintf(stderr, "sortie: no display; the automatic player plays the mission\n");
        return PlayMissionHeadless(o);
    }
    // The walk through the menus is for a plain start without a display. A limit, another scene or
    // --record goes past it: `--headless --frames 100` steps the Start scene 100 times instead.
    if (!WantsMission(o) && o.scene == "Start" && o.frames < 0 && o.seconds < 0 && o.record.empty() &&
        (o.headless || !frontend::DisplayAvailable())) {
        HeadlessMissionOptions m;
        m.seed = o.seed;
        m.content = o.content;
        m.profile = o.profile;
        m.temporaryProfile = o.temporaryProfile;
        return WalkMenusHeadless(m);
    }
    // Must come before the stored quality is read and before the engine is built, as Preferences()
    // is read just below.
    if (!OpenProfile(o)) return 1;
    if (!o.qualityGiven) {
        std::string warning;
        // The cast relies on the stored choice and RenderQuality numbering their levels alike; a
        // change to one must be made in the other.
        o.quality = static_cast<frontend::RenderQuality>(ReadStoredGraphicsQuality(Preferences(), warning));
        if (!warning.empty()) LogWarning("sortie: " + warning);
    }
    EngineConfig config;
    config.seed = o.seed;
    config.contentRoot = o.content;
    // Declared before the recorder and the window, so it is destroyed after both. The window was
    // opened on this engine, and the recording is finished from its state.
    Engine engine(config);
    std::unique_ptr<ReplayRecorder> recorder;
    if (!o.record.empty()) recorder = std::make_unique<ReplayRecorder>(RecordingHeader(o));
    engine.SetCacheFolder(DefaultCacheFolder());
    std::unique_ptr<frontend::Frontend> window;
    if (WantsMission(o)) {
        frontend::Frontend* opened = nullptr;
        if (int code = PlayMissionInWindow(o, engine, opened, window, recorder.get()); code != 0) return code;
        // A mission is not stepped headless here, since nobody would be playing it; the message
        // names the option that lets the automatic player do so.
        if (!opened) {
            std::fprintf(stderr, "sortie: the window did not open; use --headless to let the automatic player play\n");
            return 1;
        }
    } else {
        // The scene is loaded before the menu screen is set. In a scene without a MissionManager,
        // --menu has no effect.
        if (!engine.LoadSceneNow(o.scene)) return 1;
        if (!o.menu.empty())
            if (MissionManager* missions = MissionManager::Instance()) missions->CurrentMenu = o.menu;
        window = OpenWindow(engine, o, recorder.get());
    }
    if (window) {
        // The recording is finished after the last frame and before the engine goes, and is saved
        // even when the window ended with an error. Failing to save it makes the exit status 1,
        // which also keeps back the note about the screenshot.
        int code = window->Run();
        if (recorder && !FinishRecording(*recorder, engine, o.record)) code = 1;
        if (code == 0 && !o.screenshot.empty()) std::printf("wrote %s\n", o.screenshot.c_str());
        return code;
    }
    // From here on there is no window. A picture cannot be drawn and there is no input to record,
    // so both requests end with an error rather than a run that leaves out what was asked for.
    if (!o.screenshot.empty()) {
        std::fprintf(stderr, "sortie: --screenshot needs a window\n");
        return 1;
    }
    if (recorder) {
        std::fprintf(stderr, "sortie: --record keeps a mission (--campaign, --level) or play in the window\n");
        return 2;
    }
    return PlayHeadless(engine, o);
}

}  // namespace

// Three commands read their own arguments and are picked out before the shared parser, which would
// refuse options it does not know. AnalyticsCommand gets what follows its name, the other two the
// whole argv.
int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "analytics") == 0) return AnalyticsCommand(argc - 2, argv + 2);
    if (argc > 1 && std::strcmp(argv[1], "playtest") == 0) return PlaytestCommand(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "replay") == 0) return ReplayCommand(argc, argv);
    Options o;
    std::string error;
    std::vector<std::string> ads;
    // The ad options are handled first, because ParseOptions treats each option it does not know
    // as an error. If the first call fails the second is skipped, so `error` holds the first
    // reason.
    if (!TakeAdsOptions(argc, argv, ads, error) || !ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "sortie: %s\n%s%s", error.c_str(), kUsage, kAdsUsage);
        return 2;
    }
    if (o.command == "help") {
        std::printf("%s%s", kUsage, kAdsUsage);
        return 0;
    }
    // Done before the ads are set up and before Play, as both are given the folder found here.
    if ((o.command == "content check" || o.command == "play") && !FindContent(o)) return 2;
    if (o.command == "content check") return ContentCheck(o);
    if (o.command == "make-art") return MakeArt(o);
    if (o.command == "make-weapon-pictures") return MakeWeaponPictures(o);
    if (o.command == "play") {
        // Somebody is taken to be at the screen when nothing limits the play: a window is wanted
        // and neither a frame count, a time nor a screenshot was asked for. `--frames 100` makes
        // this false.
        const bool interactive = !o.headless && o.frames < 0 && o.seconds < 0 && o.screenshot.empty();
        // Follows the profile: a temporary one keeps nothing, and a headless run keeps analytics
        // when --profile names a folder. So `--headless` alone gives false, and `--headless
        // --profile DIR` gives true.
        const bool keepAnalytics = !o.temporaryProfile && (!o.profile.empty() || !o.headless);
        // Comes before Play because starting a mission there asks for the ad manager's instance
        // and requests the loading ad from it.
        if (!SetUpAdsAndAnalytics({o.content, ads, keepAnalytics, interactive})) return 2;
        return Play(o);
    }
    std::fprintf(stderr, "sortie: unknown command \"%s\"\n%s", Printable(o.command).c_str(), kUsage);
    return 2;
}
