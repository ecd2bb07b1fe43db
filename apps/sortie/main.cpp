// The Sortie program: plays a scene (headless until the window comes), and
// checks the authored content.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

using namespace sortie;

namespace {

const char* kUsage =
    "Usage:\n"
    "  sortie play [options]        play the game\n"
    "  sortie content check [--content DIR]\n"
    "                               load every content file; exit 1 on any error\n"
    "  sortie --help\n"
    "\n"
    "Play options:\n"
    "  --scene NAME      start scene (default: Start)\n"
    "  --frames N        run N frames, then quit (headless)\n"
    "  --seconds S       run S seconds of game time, then quit (headless)\n"
    "  --seed N          random seed (default 1)\n"
    "  --content DIR     content folder\n"
    "  --profile DIR     keep the player's profile in DIR (default: the user's data folder)\n"
    "  --temporary-profile  play with a profile that is not saved\n"
    "  --headless        no window\n";

struct Options {
    std::string command;
    std::string scene = "Start";
    std::string content;
    std::string profile;
    bool temporaryProfile = false;
    long frames = -1;
    double seconds = -1;
    unsigned long long seed = 1;
    bool headless = true;
};

bool ParseNumber(const char* text, long& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0) return false;
    out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    size_t i = 0;
    if (i < args.size() && args[i].rfind("--", 0) != 0) o.command = args[i++];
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
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return args[++i].c_str();
        };
        if (a == "--help" || a == "-h") {
            o.command = "help";
        } else if (a == "--scene") {
            const char* v = value("a scene name");
            if (!v) return false;
            o.scene = v;
        } else if (a == "--content") {
            const char* v = value("a folder");
            if (!v) return false;
            o.content = v;
        } else if (a == "--frames") {
            const char* v = value("a number of frames");
            if (!v || !ParseNumber(v, o.frames)) {
                if (v) error = "--frames needs a whole number, got \"" + std::string(v) + "\"";
                return false;
            }
        } else if (a == "--seconds") {
            const char* v = value("a number of seconds");
            if (!v) return false;
            char* end = nullptr;
            o.seconds = std::strtod(v, &end);
            if (!end || *end || o.seconds < 0) {
                error = "--seconds needs a number, got \"" + std::string(v) + "\"";
                return false;
            }
        } else if (a == "--seed") {
            const char* v = value("a number");
            long s;
            if (!v || !ParseNumber(v, s)) {
                if (v) error = "--seed needs a whole number, got \"" + std::string(v) + "\"";
                return false;
            }
            o.seed = static_cast<unsigned long long>(s);
        } else if (a == "--profile") {
            const char* v = value("a folder");
            if (!v) return false;
            o.profile = v;
        } else if (a == "--temporary-profile") {
            o.temporaryProfile = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    if (o.command.empty()) o.command = "play";
    return true;
}

int ContentCheck(const Options& o) {
    std::string root = o.content.empty() ? ContentLibrary::DefaultRoot() : o.content;
    LogSink::Instance().SetEchoToStderr(false);
    std::vector<std::string> errors = CheckContent(root);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    if (!errors.empty()) {
        std::fprintf(stderr, "content check: %zu error(s)\n", errors.size());
        return 1;
    }
    std::printf("content check: all files load\n");
    return 0;
}

// The player's profile: the default data folder, a --profile folder, or a
// store that is thrown away. A profile that cannot be opened (another copy of
// the game is running on it) stops the game rather than risk it.
bool OpenProfile(const Options& o) {
    if (o.temporaryProfile) {
        InstallPreferences(PreferenceStore::OpenInMemory());
        return true;
    }
    PreferenceOpenResult r = o.profile.empty() ? OpenDefaultPreferences() : OpenProfilePreferences(o.profile);
    if (!r) {
        std::fprintf(stderr, "sortie: cannot open the player's profile: %s\n", r.error.c_str());
        return false;
    }
    InstallPreferences(std::move(r.store));
    return true;
}

int Play(const Options& o) {
    if (!OpenProfile(o)) return 1;
    EngineConfig config;
    config.seed = o.seed;
    config.contentRoot = o.content;
    Engine engine(config);
    if (!engine.LoadSceneNow(o.scene)) return 1;
    const double frame = 1.0 / 60.0;
    long frames = o.frames;
    if (frames < 0 && o.seconds >= 0) frames = static_cast<long>(o.seconds / frame + 0.5);
    if (frames < 0) frames = 600;  // ten seconds of play headless
    for (long i = 0; i < frames; ++i) engine.Step(frame);
    std::printf("played %ld frames (%.2f s of game time) of scene \"%s\"\n", frames, engine.clock().time,
                engine.ActiveSceneName().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "sortie: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (o.command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (o.command == "content check") return ContentCheck(o);
    if (o.command == "play") return Play(o);
    std::fprintf(stderr, "sortie: unknown command \"%s\"\n%s", o.command.c_str(), kUsage);
    return 2;
}
