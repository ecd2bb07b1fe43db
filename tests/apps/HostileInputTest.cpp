// Hostile files and arguments given to the real program: each must end it
// with its exit code and one clear message, never by a signal, a hang or a
// flood of lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

using sortie::testing::TempDir;
using sortie::testing::WriteBytes;

namespace {

// The path is joined from adjacent string literals at compile time, so SORTIE_BINARY_DIR must be
// defined as a quoted string.
const std::string kSortie = SORTIE_BINARY_DIR "/apps/sortie/sortie";

struct ProgramRun {
    bool exited = false;  // false: ended by a signal (a crash, or killed as hung)
    int code = -1;
    std::string output;   // stdout and stderr together
    // Counts newline characters, so a last line without one is not counted.
    int Lines() const {
        int n = 0;
        for (char c : output) n += c == '\n';
        return n;
    }
};

// Inside single quotes the shell treats everything literally except the quote itself. Each quote
// therefore closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the program from `cwd` with `args` (already quoted), after `setup`
// shell commands; a run longer than two minutes counts as hung.
ProgramRun Sortie(const std::string& args, const std::string& cwd = "/", const std::string& setup = "") {
    // Each run has a home of its own: nothing is written into the user's
    // folders, and runs side by side never share a profile (a second copy on
    // one profile is refused, which would fail a case by chance).
    TempDir home("sortie-home");
    std::string env;
    for (const char* kind : {"DATA", "STATE", "CACHE", "CONFIG"})
        env += std::string("export XDG_") + kind + "_HOME=" + Quote(home.Path() + "/" + kind) + "; ";
    // The setup text stands directly before exec and must bring its own closing semicolon. Because
    // exec replaces the shell, its limits and ignored signals carry over to the program, and the
    // status that comes back is that of timeout.
    const std::string command = "cd " + Quote(cwd) + " && " + env + setup + " exec timeout -s KILL 120 " +
                                Quote(kSortie) + " " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    // When no pipe can be opened the defaults remain, exited false and code -1, so a caller's
    // check of exited fails instead of passing on empty output.
    if (!pipe) return run;
    // The output is read to its end before pclose. Closing earlier could end a program that is
    // still writing, and waiting without reading could block it on a full pipe.
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // timeout reports a killed program as 128 + 9.
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) < 128;
    // A run killed by timeout keeps its code of 137 here although exited is false, so callers
    // check exited first.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Only the newline is allowed, since it separates the messages; tabs and carriage returns count as
// raw. The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, are not taken
// for negative values below 0x20.
bool HasRawControlCharacters(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

}  // namespace

TEST(HostileInput, EachBadContentFileGetsOneMessageFromTheCheckAndFromTheGame) {
    struct Case {
        const char* what;
        std::string scene;    // scenes/Bad.json
        // The message is searched for as a substring, so a row can leave out the parts of the line
        // that it doesn't test.
        std::string message;  // part of the one error line
    };
    // Each repeat opens one object and one array, and the second Repeat closes them in the same
    // number, so the text is valid JSON and only its depth can be refused.
    const std::string deep = "{\"objects\": [" + Repeat("{\"children\": [", 30000) + Repeat("]}", 30000) + "]}";
    const std::string longName(300, 'a');
    const Case cases[] = {
        {"a number too big for a double", R"({"objects": [{"position": [0, 1e309, 0]}]})",
         "content/scenes/Bad.json: /objects/0/position/1: number overflow parsing '1e309'"},
        {"a number too big for a float", R"({"objects": [{"components": [{"type": "RigidBody", "mass": 1e39}]}]})",
         "/objects/0/components/0/mass: expected a number (1e+39 is out of range for a float)"},
        {"a position too big for a float", R"({"objects": [{"position": [0, 0, -1e39]}]})",
         "/objects/0/position: expected an array of 3 numbers (-1e+39 is out of range for a float)"},
        {"a collider wider than any level", R"({"objects": [{"components": [{"type": "BoxCollider", "size": [1, 1e39, 1]}]}]})",
         "/objects/0/components/0/size/1: expected a number from -20000 to 20000, got 1e+39"},
        {"a wave count of INT_MIN",
         R"({"objects": [{"components": [{"type": "_LevelManager", "currentLevel": {"nextWave": [-2147483648]}}]}]})",
         "/objects/0/components/0/currentLevel/nextWave/0: expected a number from 0 up, got -2147483648"},
        {"children nested 30000 deep", deep, "nested more than 96 levels deep"},
        {"a navigation box 500 km wide",
         R"({"objects": [{"components": [{"type": "NavMeshSource", "size": [500000, 1, 500000]}]}]})",
         "/objects/0/components/0/size/0: expected a number from 0 to 20000, got 500000"},
        {"navigation geometry 20 km wide",
         R"({"objects": [{"components": [{"type": "NavMeshSource", "shape": "Mesh",
            "vertices": [[-9999, 0, -9999], [9999, 0, -9999], [0, 0, 9999]], "indices": [0, 1, 2]}]}]})",
         "level too large for the navigation grid (1567 x 1567 tiles of 12.8 m, more than 16384)"},
        {"a position beyond the level's extent", R"({"objects": [{"position": [0, 0, 1e7]}]})",
         "/objects/0/position/2: expected a number from -10000 to 10000, got 10000000"},
        {"a template name longer than a file name", R"({"objects": [{"template": ")" + longName + "\"}]}",
         "/objects/0/template: bad template path \"" + std::string(200, 'a') + "...\""},
        {"an asset name longer than a file name",
         R"({"objects": [{"components": [{"type": "SoundController", "buttonClickClip": ")" + longName + "\"}]}]}",
         "buttonClickClip: bad asset path \"" + std::string(200, 'a') + "...\""},
        {"control characters in a name", R"({"objects": [{"template": "x\u001b[2J\ny"}]})",
         "missing template \"x\\x1b[2J\\ny\""},
        {"control characters in a key", R"({"objects": [{"na\u0007me": "x"}]})",
         "/objects/0/na\\x07me: unknown key \"na\\x07me\" of an object"},
        {"a pool that preloads two billion objects",
         R"({"objects": [{"components": [{"type": "ObjectPool", "pools": [{"name": "p", "preload": 2000000000}]}]}]})",
         "/objects/0/components/0/pools/0/preload: expected a number from 0 to 10000, got 2000000000"},
        {"a whole number too big for an int", R"({"objects": [{"layer": 18446744073709551615}]})",
         "/objects/0/layer: expected a layer number 0 ... 31"},
    };
    for (const Case& c : cases) {
        TempDir content;
        content.Write("scenes/Bad.json", c.scene);
        const ProgramRun check = Sortie("content check --content " + Quote(content.Path()));
        // A run ended by a signal stops the whole test, so later rows aren't tried. The output is
        // cut to 2000 characters to keep a flood of lines out of the test report.
        ASSERT_TRUE(check.exited) << c.what << ": ended by a signal\n" << check.output.substr(0, 2000);
        EXPECT_EQ(check.code, 1) << c.what;
        EXPECT_NE(check.output.find(c.message), std::string::npos) << c.what << "\n" << check.output.substr(0, 2000);
        EXPECT_NE(check.output.find("content check: 1 error(s)"), std::string::npos) << c.what;
        EXPECT_FALSE(HasRawControlCharacters(check.output)) << c.what;

        // The same file must also be refused by the game itself. The 30 frames end the run in case
        // the scene loads after all.
        const ProgramRun play = Sortie("play --scene Bad --headless --temporary-profile --frames 30 --content " +
                                Quote(content.Path()));
        ASSERT_TRUE(play.exited) << c.what << ": ended by a signal\n" << play.output.substr(0, 2000);
        // The branch is chosen by the row's description, so rewording that row in the table also
        // means changing this text.
        if (std::string(c.what) == "navigation geometry 20 km wide") {
            // The scene itself is sound; its navigation mesh is refused, once, and the game plays on.
            EXPECT_EQ(play.code, 0) << c.what << "\n" << play.output;
        } else {
            EXPECT_EQ(play.code, 1) << c.what << "\n" << play.output.substr(0, 2000);
        }
        EXPECT_NE(play.output.find(c.message), std::string::npos) << c.what << "\n" << play.output.substr(0, 2000);
        // A message repeated in each of the 30 frames would far exceed four lines, so this bound
        // catches an error that is reported again and again.
        EXPECT_LE(play.Lines(), 4) << c.what << "\n" << play.output.substr(0, 2000);
        EXPECT_FALSE(HasRawControlCharacters(play.output)) << c.what;
    }
}

// Ten references on each of six levels lead to 10 x 10 x 10 x 10 x 10 x 10 = 1000000 leaves, ten
// times the limit of 100000. No single file is large or refers back to itself, so only a count
// over the whole load can stop it.
TEST(HostileInput, TemplatesThatMultiplyAreStoppedAtAnObjectCount) {
    TempDir content;
    // Each level places ten of the next: a million objects from six small files.
    for (int level = 0; level < 6; ++level) {
        std::string children;
        // Only the first entry goes without a leading comma, which keeps the list valid JSON. The
        // last round names L6, the leaf written after the loop.
        for (int i = 0; i < 10; ++i) children += std::string(i ? ", " : "") + "{\"template\": \"L" + std::to_string(level + 1) + "\"}";
        content.Write("resources/L" + std::to_string(level) + ".json",
                      "{\"objects\": [{\"children\": [" + children + "]}]}");
    }
    content.Write("resources/L6.json", R"({"objects": [{"name": "Leaf"}]})");
    content.Write("scenes/Bad.json", R"({"objects": [{"template": "L0"}]})");
    const ProgramRun play = Sortie("play --scene Bad --headless --temporary-profile --frames 1 --content " +
                                   Quote(content.Path()));
    ASSERT_TRUE(play.exited) << play.output;
    EXPECT_EQ(play.code, 1);
    EXPECT_NE(play.output.find("more than 100000 objects in one load"), std::string::npos) << play.output;
}

TEST(HostileInput, FilesThatAreNotContentFilesAreRefusedWithoutReadingThem) {
    TempDir content;
    // Larger than any content file may be (a sparse file: no disk is used).
    WriteBytes(content / "scenes/Huge.json", "");
    // 17 shifted by 20 bits is 17825792 bytes, one MiB above the limit of 16777216 that the
    // message names. The empty file is written first because resize_file needs one that exists.
    std::filesystem::resize_file(content / "scenes/Huge.json", 17u << 20);
    const ProgramRun huge = Sortie("play --scene Huge --headless --temporary-profile --content " + Quote(content.Path()));
    ASSERT_TRUE(huge.exited);
    EXPECT_EQ(huge.code, 1);
    EXPECT_NE(huge.output.find("content/scenes/Huge.json: is 17825792 bytes, larger than the 16777216 bytes"),
              std::string::npos)
        << huge.output;

    // A pipe named like a scene is no scene: nothing waits on it.
    ASSERT_EQ(system(("mkfifo " + Quote(content / "scenes/Pipe.json")).c_str()), 0);
    // Opening a pipe to read normally blocks until someone opens it to write, and nobody does
    // here. A game that tried would hang until timeout kills it, and the check of exited below
    // would fail.
    const ProgramRun pipe = Sortie("play --scene Pipe --headless --temporary-profile --content " + Quote(content.Path()));
    ASSERT_TRUE(pipe.exited) << pipe.output;
    EXPECT_EQ(pipe.code, 1);
    EXPECT_NE(pipe.output.find("scene \"Pipe\" not found"), std::string::npos) << pipe.output;
}

TEST(HostileInput, EachBadArgumentIsRefusedWithTheOptionsName) {
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // Far longer than the 200 characters after which the scene name's message cuts the text. The
    // last check of the loop makes sure that the full 5000 never appear in the output.
    const std::string longText(5000, 'a');
    // Code 2 marks what is refused as a bad argument or a missing content folder. Code 1 marks a
    // run that accepted its options and then failed on the scene or the profile. Several values
    // lie just past a border: 18446744073709551616 is one more than the largest 64-bit seed, and
    // 1e400 is too large for a double.
    const Case cases[] = {
        {"play --frames ''", 2, "--frames needs a whole number from 0 to 100000000, got \"\""},
        {"play --frames 99999999999999999999", 2, "--frames needs a whole number from 0 to 100000000, got \"999"},
        {"play --frames 12x", 2, "--frames needs a whole number from 0 to 100000000, got \"12x\""},
        {"play --seconds inf", 2, "--seconds needs a number of seconds from 0 to 10000000, got \"inf\""},
        {"play --seconds nan", 2, "--seconds needs a number of seconds from 0 to 10000000, got \"nan\""},
        {"play --seconds 1e400", 2, "--seconds needs a number of seconds from 0 to 10000000, got \"1e400\""},
        {"play --seconds -1", 2, "--seconds needs a number of seconds from 0 to 10000000, got \"-1\""},
        {"play --level -1", 2, "--level needs a whole number from 0 to 1000, got \"-1\""},
        {"play --seed -5", 2, "--seed needs a whole number from 0 to 18446744073709551615, got \"-5\""},
        {"play --seed 18446744073709551616", 2, "--seed needs a whole number from 0 to 18446744073709551615"},
        {"play --width 10", 2, "--width needs a whole number from 64 to 16384, got \"10\""},
        {"play --height ' 720'", 2, "--height needs a whole number from 64 to 16384, got \" 720\""},
        {"play --quality ultra", 2, "--quality needs low, medium or high, got \"ultra\""},
        {"play --quality " + Quote("low\x1b[31m"), 2, "--quality needs low, medium or high, got \"low\\x1b[31m\""},
        {"play --quality " + longText, 2, "--quality needs low, medium or high, got \"aaa"},
        {"play --scene " + longText + " --headless --temporary-profile", 1,
         "bad scene name \"" + std::string(200, 'a') + "...\""},
        {"play --scene " + Quote("bad\x1b[31m") + " --headless --temporary-profile", 1,
         "scene \"bad\\x1b[31m\" not found (no "},
        {Quote("--x\ny"), 2, "unknown option \"--x\\ny\""},
        {"play --headless --campaign " + Quote("M\x1b[1") + " --level 1", 2, "cannot play \"M\\x1b[1\" level 1: "},
        {"content check --content " + longText, 2, "no content folder (a folder with scenes/) found; looked in aaa"},
        {"content check --content /nonexistent", 2,
         "no content folder (a folder with scenes/) found; looked in /nonexistent"},
        {"play --headless --frames 1 --profile /tmp/" + longText, 1, "cannot open the player's profile"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Sortie(c.args);
        ASSERT_TRUE(run.exited) << c.args.substr(0, 80) << ": ended by a signal";
        EXPECT_EQ(run.code, c.code) << c.args.substr(0, 80) << "\n" << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args.substr(0, 80) << "\n"
                                                                 << run.output.substr(0, 2000);
        // Some rows put an escape character or a newline into the argument itself, so this shows
        // that the messages print such text only in its escaped form.
        EXPECT_FALSE(HasRawControlCharacters(run.output)) << c.args.substr(0, 80);
        EXPECT_EQ(run.output.find(longText), std::string::npos) << "a long argument is shown cut";
    }
}

TEST(HostileInput, TheContentFolderIsFoundFromAnyWorkingFolder) {
    TempDir elsewhere;
    // No --content is given and the working folder is an empty temporary one, so the content can't
    // have been found through the working folder.
    const ProgramRun run = Sortie("content check", elsewhere.Path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find("content check: all files load"), std::string::npos) << run.output;
}

// A profile that cannot be written (here: a file size limit, as a full disk
// acts) is reported at start with the reason; the mission is played with the
// values read, and what the profile held is still there afterwards.
TEST(HostileInput, AProfileThatCannotBeWrittenIsReportedAndTheMissionStillPlays) {
    TempDir profile;
    const std::string mission = "play --campaign 'Mission 1' --level 1 --headless --profile " + Quote(profile.Path());
    // The first run creates the profile under normal conditions; the bytes read after it are the
    // reference for both failing runs below.
    const ProgramRun first = Sortie(mission);
    ASSERT_TRUE(first.exited);
    ASSERT_EQ(first.code, 0) << first.output;
    const std::string before = sortie::testing::ReadBytes(profile / "prefs.sqlite");

    // A file size limit of 0 makes writes to files fail. Going past it also raises SIGXFSZ, which
    // by default ends the process, so the signal is ignored first and the program inherits that
    // through exec. It then sees an ordinary write error. The program's messages still arrive,
    // because a pipe is not bound by the limit.
    const ProgramRun full = Sortie(mission, "/", "trap '' XFSZ; ulimit -f 0;");
    ASSERT_TRUE(full.exited) << full.output;
    EXPECT_EQ(full.code, 0) << full.output;
    EXPECT_NE(full.output.find("sortie: preferences: cannot save to " + profile.Path() + "/prefs.sqlite ("),
              std::string::npos)
        << full.output;
    EXPECT_NE(full.output.find("playing with the values read from it"), std::string::npos) << full.output;
    // Being unable to save must not be reported as being unable to read: the values in the profile
    // are still used.
    EXPECT_EQ(full.output.find("not loaded"), std::string::npos) << full.output;
    EXPECT_EQ(sortie::testing::ReadBytes(profile / "prefs.sqlite"), before);

    // A profile whose lock cannot be taken (here its place is a folder) is read as it is.
    std::filesystem::create_directory(profile / "prefs.sqlite.lock.d");
    // A folder can't be renamed onto an existing file, so the lock file of the earlier runs has to
    // go before the folder takes its name.
    std::filesystem::remove(profile / "prefs.sqlite.lock");
    std::filesystem::rename(profile / "prefs.sqlite.lock.d", profile / "prefs.sqlite.lock");
    const ProgramRun locked = Sortie(mission);
    ASSERT_TRUE(locked.exited) << locked.output;
    EXPECT_EQ(locked.code, 0) << locked.output;
    EXPECT_NE(locked.output.find("playing with the values read from it, and nothing is saved"), std::string::npos)
        << locked.output;
    // Compared with the bytes from the first run, so a change made by either of the two later
    // missions would show here.
    EXPECT_EQ(sortie::testing::ReadBytes(profile / "prefs.sqlite"), before);
}
