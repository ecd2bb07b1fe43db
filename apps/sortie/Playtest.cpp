/*
 * Plays each chosen level with each chosen seed in a child process of this same program, then
 * reports the results as tables and JSON. Playtest reads the options, ListLevels finds the levels
 * and RunAll keeps a limited number of children going, each writing stdout and stderr into one
 * pipe. A Run passes through Start, Drain and Finish in that order, and Finish fills in the result
 * the reports read. Separate processes keep a crash or a hang in one run from taking the others
 * down.
 */
#include "Playtest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PlaytestRun.h"
#include "menus/MissionManager.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

// POSIX leaves this declaration to the program; Start passes it on so that the children get the
// same environment.
extern char** environ;

using namespace sortie;

namespace {

// Goes to stdout for --help and to stderr after a usage error. The defaults named in it repeat
// those of PlaytestOptions, so both must change together.
const char* kPlaytestUsage =
    "Usage:\n"
    "  sortie playtest [options]    the automatic player plays every level of both campaigns\n"
    "\n"
    "Options:\n"
    "  --seeds N           seeds per level (default 1), from --first-seed on\n"
    "  --first-seed N      the first seed (default 1)\n"
    "  --campaign NAME     only this campaign\n"
    "  --level N           only this level (with or without --campaign)\n"
    "  --jobs N            runs side by side (default: the number of cores)\n"
    "  --game-seconds S    game time a run may take (default 300)\n"
    "  --wall-seconds S    wall time a run may take before it is stopped (default 120)\n"
    "  --stuck-seconds S   game time without a kill, an objective step or a step toward an\n"
    "                      enemy after which a run counts as stuck (default 40)\n"
    "  --json FILE         where the results go as JSON (default playtest.json)\n"
    "  --content DIR       content folder\n"
    "\n"
    "Exit status: 0 when every run completed its level (the tutorial level too: the automatic\n"
    "player follows its steps), 1 when any run failed, ran out of time, got stuck, crashed or\n"
    "found no tutorial to follow, 2 on a usage or content error.\n";

// An empty campaign and level -1 mean no restriction. Jobs 0 means one per core and is replaced by
// a real count before any run starts.
struct PlaytestOptions {
    int seeds = 1;
    long firstSeed = 1;
    std::string campaign;
    long level = -1;
    int jobs = 0;
    double gameSeconds = 300;
    double wallSeconds = 120;
    double stuckSeconds = 40;
    std::string json = "playtest.json";
    std::string content;
};

// Accepts the text only when strtol used all of it. errno is cleared first because strtol sets it
// on overflow but never resets it. Empty text needs its own test: it would otherwise read as 0 and
// pass wherever lowest is 0.
bool ParseWhole(const std::string& text, long lowest, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < lowest) return false;
    out = v;
    return true;
}

// Zero, negative values, infinity and NaN are refused. A number too large for a double, such as
// "1e999", becomes infinity and is refused with them.
bool ParseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || !std::isfinite(v) || v <= 0) return false;
    out = v;
    return true;
}

// Reads the arguments in pairs, as each option here takes a value. An argument left over at the
// end is therefore an error, whether its name is known or not.
bool ParsePlaytestOptions(const std::vector<std::string>& args, PlaytestOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            error = "unknown option \"" + a + "\" or a value missing after it";
            return false;
        }
        const std::string& v = args[++i];
        long n = 0;
        bool ok = true;
        if (a == "--seeds") {
            // The upper bound keeps the number well inside an int. The field is set even when the
            // test fails, but the false return below makes Playtest drop the options.
            ok = ParseWhole(v, 1, n) && n <= 10000;
            o.seeds = static_cast<int>(n);
        } else if (a == "--first-seed") {
            ok = ParseWhole(v, 0, o.firstSeed);
        } else if (a == "--campaign") {
            o.campaign = v;
        } else if (a == "--level") {
            ok = ParseWhole(v, 0, o.level);
        } else if (a == "--jobs") {
            ok = ParseWhole(v, 1, n) && n <= 1024;
            o.jobs = static_cast<int>(n);
        } else if (a == "--game-seconds") {
            ok = ParseSeconds(v, o.gameSeconds);
        } else if (a == "--wall-seconds") {
            ok = ParseSeconds(v, o.wallSeconds);
        } else if (a == "--stuck-seconds") {
            ok = ParseSeconds(v, o.stuckSeconds);
        } else if (a == "--json") {
            o.json = v;
        } else if (a == "--content") {
            o.content = v;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
        if (!ok) {
            error = a + " cannot take \"" + v + "\"";
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------ what to play

struct LevelToPlay {
    std::string campaign;
    // Counted from 0 within the campaign; the child gets the same number as --level.
    int level = 0;
};

// Every level of the catalogue the content holds, campaign by campaign, so
// that a level or a campaign added to the catalogue is played too.
bool ListLevels(const PlaytestOptions& o, std::vector<LevelToPlay>& levels, std::string& error) {
    // Listing works on a store in memory, so the player's saved profile is not used for it.
    InstallPreferences(PreferenceStore::OpenInMemory());
    {
        EngineConfig config;
        config.contentRoot = o.content;
        Engine engine(config);
        // The catalogue object is spawned before the manager's instance is asked for, as the list
        // of missions is read from that instance.
        TemplateRef catalogue = engine.content().LoadTemplate("Managers/MissionManager", error);
        if (!catalogue || !engine.Spawn(catalogue)) {
            // Spawn gives no message of its own, so a failure there needs this text.
            if (error.empty()) error = "the mission catalogue did not load";
            InstallPreferences(nullptr);
            return false;
        }
        MissionManager* missions = MissionManager::Instance();
        // Without a manager the loop runs over an empty list, and the test for no levels below
        // reports it.
        for (const MissionManager::Mission& m : missions ? missions->TotalMissions : std::vector<MissionManager::Mission>()) {
            if (!o.campaign.empty() && m.MissionName != o.campaign) continue;
            const int count = missions->GetTotalLevel(m.MissionName);
            // A campaign with 3 levels gives 0, 1 and 2; with --level 1 only the middle one is
            // kept.
            for (int level = 0; level < count; ++level)
                if (o.level < 0 || o.level == level) levels.push_back({m.MissionName, level});
        }
    }
    InstallPreferences(nullptr);
    // An empty list is an error; otherwise a mistyped campaign would end as a playtest with no
    // failures.
    if (levels.empty()) {
        error = "no level of the mission catalogue matches";
        if (!o.campaign.empty()) error += " campaign \"" + o.campaign + "\"";
        if (o.level >= 0) error += " level " + std::to_string(o.level);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ runs in child processes

using WallClock = std::chrono::steady_clock;

// One level with one seed, from its place in the queue to its result. Start opens the pipe and
// Finish closes it, and between the two this object owns the descriptor, so a Run must not be
// copied while its child is alive.
struct Run {
    LevelToPlay level;
    long seed = 1;
    PlaytestResult result;
    double wallSeconds = 0;
    // While it runs:
    pid_t pid = -1;
    // The read end of the child's pipe; -1 before the start and after the end.
    int output = -1;
    std::string captured;
    WallClock::time_point started;
    // Tells Finish that the kill signal came from here and was no crash.
    bool killedForTime = false;
};

// Linux keeps a link to the running program under /proc. readlink adds no terminating zero, so one
// byte is held back for it. An empty result makes RunAll report the runs as not started.
std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    buffer[n] = 0;
    return buffer;
}

// Starts this program again as "playtest run", which PlaytestCommand hands to PlaytestRunCommand.
// On failure both pipe ends are closed again and the run owns nothing.
bool Start(Run& run, const PlaytestOptions& o, const std::string& self) {
    std::vector<std::string> args = {self, "playtest", "run", "--campaign", run.level.campaign,
                                     "--level", std::to_string(run.level.level), "--seed", std::to_string(run.seed),
                                     "--game-seconds", std::to_string(o.gameSeconds), "--stuck-seconds",
                                     std::to_string(o.stuckSeconds)};
    if (!o.content.empty()) {
        args.push_back("--content");
        args.push_back(o.content);
    }
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn; that is why the content option is added before.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the children; without it a child would
    // also inherit the read ends of runs already going. The copies dup2 makes do not carry the
    // flag, so the child's stdout and stderr stay open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const int failed = posix_spawn(&run.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end: as long as any copy is open, read never reports the
    // end of the output and a finished child would go unnoticed.
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        return false;
    }
    run.output = pipeEnds[0];
    // Non-blocking, so that Drain can empty the pipe and return instead of waiting for one child
    // while others need attention.
    fcntl(run.output, F_SETFL, fcntl(run.output, F_GETFL) | O_NONBLOCK);
    run.started = WallClock::now();
    return true;
}

// Reads what the run has written so far; false once it closed its output.
bool Drain(Run& run) {
    char buffer[8192];
    for (;;) {
        // Loops until the pipe is empty or closed, since one read takes at most 8192 bytes. A read
        // interrupted by a signal is simply tried again.
        const ssize_t n = read(run.output, buffer, sizeof buffer);
        if (n > 0) {
            run.captured.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return false;
        } else if (errno != EINTR) {
            // An empty pipe means the run is still open; any other error counts as closed, and the
            // run is then brought to its end.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
}

// Skips newlines at the end first: "a\nb\n\n" gives "b". Text without a newline comes back whole,
// and text of newlines alone gives an empty string.
std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\n");
    if (end == std::string::npos) return {};
    size_t begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

// Expects a child that has already been waited for, with its output fully read. The order of the
// tests decides the outcome: time limit, then a reported result, then the exit status.
void Finish(Run& run, int status) {
    run.wallSeconds = std::chrono::duration<double>(WallClock::now() - run.started).count();
    close(run.output);
    run.output = -1;
    run.pid = -1;
    // Comes first, because a child stopped for its time would otherwise be listed as crashed by
    // the kill signal.
    if (run.killedForTime) {
        run.result.outcome = "wall time limit";
        run.result.detail = "stopped after " + std::to_string(static_cast<int>(run.wallSeconds)) +
                            " s of wall time; last line: " + LastLine(run.captured);
        return;
    }
    // A result found in the output counts whatever the exit status was, so a child that reports a
    // failed level is not taken for a crash.
    if (ReadPlaytestResult(run.captured, run.result)) return;
    if (WIFSIGNALED(status)) {
        run.result.outcome = "crashed";
        run.result.detail = std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
                            strsignal(WTERMSIG(status)) + "); last line: " + LastLine(run.captured);
    } else {
        // Ending without a result counts as a crash too, even with status 0.
        run.result.outcome = "crashed";
        run.result.detail = "exited with status " + std::to_string(WEXITSTATUS(status)) +
                            " and no result; last line: " + LastLine(run.captured);
    }
}

// Runs everything from a single thread: fill the free places, wait briefly for output, then look
// at each child. running holds pointers into runs, so runs must not grow or shrink until this
// returns.
void RunAll(std::vector<Run>& runs, const PlaytestOptions& o) {
    const std::string self = SelfPath();
    size_t next = 0;
    std::vector<Run*> running;
    while (next < runs.size() || !running.empty()) {
        while (next < runs.size() && running.size() < static_cast<size_t>(o.jobs)) {
            Run& run = runs[next++];
            // A run that cannot start gets its outcome at once and takes up no place, so the inner
            // loop goes on to the next one.
            if (self.empty() || !Start(run, o, self)) {
                run.result.outcome = "crashed";
                run.result.detail = std::string("could not start the run: ") + std::strerror(errno);
                continue;
            }
            running.push_back(&run);
        }
        std::vector<pollfd> fds;
        for (Run* r : running) fds.push_back({r->output, POLLIN, 0});
        // Waits 100 ms at most, so that the wall time of silent children is still checked.
        if (!fds.empty()) poll(fds.data(), fds.size(), 100);
        // fds[i] belongs to running[i]; both lists lose their entry together to keep it that way.
        for (size_t i = 0; i < running.size();) {
            Run& run = *running[i];
            // poll also reports a hang-up without being asked to, so a child that closed its
            // output gets here too; Drain then takes the rest and returns false.
            const bool open = fds[i].revents == 0 || Drain(run);
            const double wall = std::chrono::duration<double>(WallClock::now() - run.started).count();
            // With the default limit, a child still open after more than 120 s is killed and, with
            // the flag set, goes straight on to the wait below in the same pass.
            if (open && wall > o.wallSeconds) {
                run.killedForTime = true;
                kill(run.pid, SIGKILL);  // the run this playtest started, and no other
            }
            if (open && !run.killedForTime) {
                ++i;
                continue;
            }
            int status = 0;
            // Collects the exit status, which also clears the ended child from the process table.
            // Only an interruption by a signal repeats the call.
            while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
            }
            // Picks up what the child wrote between the last read and its end, so that Finish sees
            // the final lines.
            Drain(run);
            Finish(run, status);
            // i stays as it is, because the next run has just moved into this place.
            running.erase(running.begin() + static_cast<long>(i));
            fds.erase(fds.begin() + static_cast<long>(i));
        }
    }
}

// ------------------------------------------------------------------ reporting

bool Passed(const PlaytestResult& r) { return r.outcome == "completed"; }

// The buffer bounds the result: a longer number is cut off at 63 characters.
std::string Fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

void PrintTable(const std::vector<Run>& runs) {
    std::printf("%-10s %5s %5s  %-16s %8s %8s %7s %6s %5s\n", "campaign", "level", "seed", "outcome", "game s",
                "wall s", "kills", "deaths", "hp");
    for (const Run& r : runs) {
        std::printf("%-10s %5d %5ld  %-16s %8s %8s %3d/%-3d %6d %5s\n", r.level.campaign.c_str(), r.level.level,
                    r.seed, r.result.outcome.c_str(), Fixed(r.result.gameSeconds, 1).c_str(),
                    Fixed(r.wallSeconds, 2).c_str(), r.result.kills, r.result.enemies, r.result.playerDeaths,
                    Fixed(r.result.hitPoints, 0).c_str());
    }
    // Details follow in a second pass, so that their long texts do not break up the columns above.
    for (const Run& r : runs)
        if (!r.result.detail.empty())
            std::printf("  %s level %d seed %ld, %s: %s\n", r.level.campaign.c_str(), r.level.level, r.seed,
                        r.result.outcome.c_str(), r.result.detail.c_str());
}

// Per level, over its seeds: how many runs ended which way and how long they took.
struct LevelFigures {
    // Each run adds to runs and to exactly one of the other four; crashes and runs over the wall
    // time limit land in other.
    int runs = 0, completed = 0, failed = 0, stuck = 0, other = 0;
    double wallTotal = 0, wallMost = 0, gameTotal = 0;
};

void PrintLevelFigures(const std::vector<Run>& runs) {
    std::vector<std::pair<std::string, LevelFigures>> levels;
    for (const Run& r : runs) {
        const std::string key = r.level.campaign + " " + std::to_string(r.level.level);
        // Searched in a vector to keep the levels in playing order. A map sorted by text would put
        // level 10 before level 2.
        auto it = std::find_if(levels.begin(), levels.end(), [&](auto& e) { return e.first == key; });
        if (it == levels.end()) it = levels.insert(levels.end(), {key, {}});
        LevelFigures& f = it->second;
        ++f.runs;
        if (Passed(r.result)) ++f.completed;
        else if (r.result.outcome == "failed") ++f.failed;
        else if (r.result.outcome == "stuck") ++f.stuck;
        else ++f.other;
        f.wallTotal += r.wallSeconds;
        f.wallMost = std::max(f.wallMost, r.wallSeconds);
        f.gameTotal += r.result.gameSeconds;
    }
    std::printf("\n%-12s %9s %6s %5s %5s %11s %10s %11s\n", "level", "completed", "failed", "stuck", "other",
                "mean game s", "mean wall s", "most wall s");
    // An entry exists only because a run created it, so runs is at least 1 and the means never
    // divide by zero.
    for (auto& [key, f] : levels)
        std::printf("%-12s %5d/%-3d %6d %5d %5d %11s %10s %11s\n", key.c_str(), f.completed, f.runs, f.failed, f.stuck,
                    f.other, Fixed(f.gameTotal / f.runs, 1).c_str(), Fixed(f.wallTotal / f.runs, 2).c_str(),
                    Fixed(f.wallMost, 2).c_str());
}

std::string JsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool WriteJson(const std::string& path, const std::vector<Run>& runs, const PlaytestOptions& o, double wall,
               int failures) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "{\n  \"seeds\": %d, \"jobs\": %d, \"gameSecondsLimit\": %s, \"wallSecondsLimit\": %s,\n",
                 o.seeds, o.jobs, Fixed(o.gameSeconds, 1).c_str(), Fixed(o.wallSeconds, 1).c_str());
    std::fprintf(f, "  \"stuckSeconds\": %s, \"wallSeconds\": %s, \"failures\": %d,\n  \"runs\": [\n",
                 Fixed(o.stuckSeconds, 1).c_str(), Fixed(wall, 2).c_str(), failures);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        // The comma is left out after the last run, since JSON allows none before the closing
        // bracket.
        std::fprintf(f,
                     "    {\"campaign\": %s, \"level\": %d, \"seed\": %ld, \"outcome\": %s, \"passed\": %s, "
                     "\"gameSeconds\": %s, \"wallSeconds\": %s, \"kills\": %d, \"enemies\": %d, "
                     "\"playerDeaths\": %d, \"hitPoints\": %s, \"detail\": %s}%s\n",
                     JsonText(r.level.campaign).c_str(), r.level.level, r.seed, JsonText(r.result.outcome).c_str(),
                     Passed(r.result) ? "true" : "false", Fixed(r.result.gameSeconds, 2).c_str(),
                     Fixed(r.wallSeconds, 3).c_str(), r.result.kills, r.result.enemies, r.result.playerDeaths,
                     Fixed(r.result.hitPoints, 1).c_str(), JsonText(r.result.detail).c_str(),
                     i + 1 < runs.size() ? "," : "");
    }
    std::fprintf(f, "  ]\n}\n");
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(f) == 0;
}

int Playtest(const std::vector<std::string>& args) {
    PlaytestOptions o;
    std::string error;
    if (!ParsePlaytestOptions(args, o, error)) {
        std::fprintf(stderr, "sortie playtest: %s\n%s", error.c_str(), kPlaytestUsage);
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown. At least one job is needed, or
    // RunAll would loop forever without starting anything.
    if (o.jobs == 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Set before ListLevels, which starts an engine in this process.
    LogSink::Instance().SetEchoToStderr(false);
    std::vector<LevelToPlay> levels;
    if (!ListLevels(o, levels, error)) {
        std::fprintf(stderr, "sortie playtest: %s\n", error.c_str());
        return 2;
    }
    // The list is complete before RunAll takes pointers into it. Two levels with --seeds 3 and
    // --first-seed 5 give six runs, with seeds 5, 6 and 7 for each level.
    std::vector<Run> runs;
    for (const LevelToPlay& level : levels)
        for (int s = 0; s < o.seeds; ++s) {
            Run run;
            run.level = level;
            run.seed = o.firstSeed + s;
            runs.push_back(run);
        }

    const WallClock::time_point began = WallClock::now();
    RunAll(runs, o);
    // Time for the whole batch; with several jobs it can be far less than the sum of the single
    // runs.
    const double wall = std::chrono::duration<double>(WallClock::now() - began).count();

    PrintTable(runs);
    if (o.seeds > 1) PrintLevelFigures(runs);
    std::map<std::string, int> outcomes;
    int failures = 0;
    for (const Run& r : runs) {
        // The map puts the outcomes in alphabetical order for the summary, such as "10 completed,
        // 2 stuck".
        ++outcomes[r.result.outcome];
        if (!Passed(r.result)) ++failures;
    }
    std::string summary;
    for (auto& [outcome, n] : outcomes) summary += (summary.empty() ? "" : ", ") + std::to_string(n) + " " + outcome;
    std::printf("\nplaytest: %zu runs of %zu levels (%s) in %s s on %d jobs: %s\n", runs.size(), levels.size(),
                o.seeds == 1 ? "1 seed" : (std::to_string(o.seeds) + " seeds").c_str(), Fixed(wall, 1).c_str(),
                o.jobs, failures == 0 ? "every level played through" : (std::to_string(failures) + " failed").c_str());
    std::printf("playtest: %s\n", summary.c_str());
    // Not being able to write the results gives 2, even when all levels were completed; the tables
    // have been printed by then.
    if (!WriteJson(o.json, runs, o, wall, failures)) {
        std::fprintf(stderr, "sortie playtest: cannot write %s: %s\n", o.json.c_str(), std::strerror(errno));
        return 2;
    }
    std::printf("playtest: results written to %s\n", o.json.c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Skips the program's name and the word "playtest", so argc must be at least 2.
int PlaytestCommand(int argc, char** argv) {
    std::vector<std::string> args(argv + 2, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::printf("%s", kPlaytestUsage);
        return 0;
    }
    // The child's side of Start. It is picked out before the options are parsed, as the parser
    // knows no option called "run".
    if (!args.empty() && args[0] == "run") return PlaytestRunCommand({args.begin() + 1, args.end()});
    return Playtest(args);
}
