// The player's controls file: written on the first run, read back, and a
// bad file reported and left alone while the game plays with the defaults.
#include <gtest/gtest.h>

#include "FrontendTestSupport.h"
#include "frontend/ControlSettings.h"

namespace sortie::frontend_test {
namespace {

using frontend::ControlSettings;
using frontend::DefaultControls;
using frontend::LoadControls;

TEST(ControlsFile, LivesInTheXdgConfigFolderOrUnderHome) {
    // A null value unsets the variable. With neither folder known the path is empty, not one
    // relative to the working folder.
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/sortie/controls.json"},
        {nullptr, "/home/p", "/home/p/.config/sortie/controls.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/sortie/controls.json"},  // XDG ignores relative folders
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        // Both objects put the old values back at the end of each pass, so a row sees only its own
        // environment and later tests see the real one.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(frontend::DefaultControlsPath(), c.expected) << (c.xdg ? c.xdg : "(no XDG)");
    }
}

TEST(ControlsFile, FirstRunWritesTheDefaultsWhichReadBackTheSame) {
    TempDir dir;
    // The sortie folder is not there yet in the fresh temporary folder, so the first load has to
    // make it as well as the file.
    const std::string path = dir / "sortie/controls.json";
    const frontend::ControlsLoad first = LoadControls(path);
    EXPECT_TRUE(first.wroteDefaults);
    EXPECT_TRUE(first.problems.empty());
    EXPECT_TRUE(std::filesystem::exists(path));

    const frontend::ControlsLoad second = LoadControls(path);
    EXPECT_FALSE(second.wroteDefaults);
    // front() runs only when the check fails, since gtest evaluates the streamed message on
    // failure alone; on the empty list of a passing run it would be undefined.
    EXPECT_TRUE(second.problems.empty()) << second.problems.front();
    EXPECT_EQ(second.settings, DefaultControls());
    // The keys the desktop player is promised.
    const std::pair<const char*, const char*> promised[] = {
        {"Fire", "mouse 0"}, {"Zoom", "mouse 1"}, {"Reload", "r"}, {"Jump", "space"}, {"Crouch", "c"},
        {"Use", "e"}, {"Select Next Weapon", "q"}, {"Grenade", "g"}, {"Rocket", "l"}, {"Pause", "escape"},
        {"Move Forward", "w"}, {"Move Left", "a"}, {"Move Back", "s"}, {"Move Right", "d"}, {"Full Screen", "f11"},
    };
    // Only the first key of each action is held to the promise, so further default keys may follow
    // it but not come before it.
    for (const auto& [action, key] : promised) EXPECT_EQ(second.settings.KeysOf(action).front(), key) << action;
}

TEST(ControlsFile, AFileThatCannotBeReadIsReportedAndLeftAsItIs) {
    struct Case {
        const char* what;
        std::string body;
        std::string problem;  // part of the one line reported
    };
    const Case cases[] = {
        {"broken JSON", "{\n  \"bindings\": {\n    \"Fire\": [\"f\",]\n", "is not valid JSON (line 3"},
        {"not an object", "[\"Fire\", \"f\"]", "must hold an object"},
        {"bindings not an object", R"({"bindings": ["Fire"]})", "must hold an object"},
        {"number too big for a double", R"({"mouse": {"sensitivity": 1e309}})",
         "/mouse/sensitivity: number overflow parsing '1e309'"},
        {"nested beyond any controls file", "{\"bindings\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
         ": /bindings/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0: nested more than 16 levels deep"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir / "controls.json";
        WriteBytes(path, c.body);
        const frontend::ControlsLoad load = LoadControls(path);
        // This one asserts, because the checks below index problems[0].
        ASSERT_EQ(load.problems.size(), 1u) << c.what;
        EXPECT_NE(load.problems[0].find(path), std::string::npos) << load.problems[0];
        EXPECT_NE(load.problems[0].find(c.problem), std::string::npos) << load.problems[0];
        EXPECT_NE(load.problems[0].find("left as it is"), std::string::npos) << load.problems[0];
        EXPECT_EQ(load.settings, DefaultControls()) << c.what;
        EXPECT_EQ(ReadBytes(path), c.body) << c.what;
        EXPECT_FALSE(load.wroteDefaults);
    }
}

TEST(ControlsFile, ABadEntryKeepsItsDefaultWhileTheRestApplies) {
    TempDir dir;
    const std::string path = dir / "controls.json";
    // Three entries are good (Fire, Use and sensitivity) and four are bad (Jump, Reload, Dance and
    // invertY), which gives the four problems counted below.
    WriteBytes(path, R"({
      "bindings": {
        "Fire": ["f", "mouse 0"],
        "Jump": ["spacebar"],
        "Reload": "r",
        "Dance": ["x"],
        "Use": []
      },
      "mouse": { "sensitivity": 2.5, "invertY": "yes" }
    })");
    const frontend::ControlsLoad load = LoadControls(path);
    const ControlSettings defaults = DefaultControls();
    EXPECT_EQ(load.settings.KeysOf("Fire"), (std::vector<std::string>{"f", "mouse 0"}));
    EXPECT_TRUE(load.settings.KeysOf("Use").empty());  // unbound on purpose
    EXPECT_EQ(load.settings.KeysOf("Jump"), defaults.KeysOf("Jump"));
    // Reload's first default key is r as well, so the report checked below is what shows that the
    // bare string was refused.
    EXPECT_EQ(load.settings.KeysOf("Reload"), defaults.KeysOf("Reload"));
    EXPECT_EQ(load.settings.KeysOf("Crouch"), defaults.KeysOf("Crouch"));  // not in the file
    EXPECT_FLOAT_EQ(load.settings.mouseSensitivity, 2.5f);
    EXPECT_FALSE(load.settings.invertMouseY);

    auto reported = [&](const std::string& part) {
        for (const std::string& p : load.problems)
            if (p.find(part) != std::string::npos) return true;
        return false;
    };
    // The count matters as much as the texts: a fifth line would mean that a good entry, such as
    // the empty list for Use, was reported too.
    EXPECT_EQ(load.problems.size(), 4u);
    EXPECT_TRUE(reported("\"Jump\" names the unknown key \"spacebar\"; its default keys are used"));
    EXPECT_TRUE(reported("\"Reload\" is not a list of key names"));
    EXPECT_TRUE(reported("unknown action \"Dance\" ignored"));
    EXPECT_TRUE(reported("\"invertY\" must be true or false"));
}

TEST(ControlsFile, AFolderThatCannotBeMadeIsReportedAndTheDefaultsStillApply) {
    TempDir dir;
    // A plain file stands where a folder is needed, so making the folder fails even for root, whom
    // a missing write permission would not stop.
    WriteBytes(dir / "blocker", "a file where the folder should be");
    const frontend::ControlsLoad load = LoadControls(dir / "blocker/sortie/controls.json");
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("could not write the default controls"), std::string::npos) << load.problems[0];
    EXPECT_EQ(load.settings, DefaultControls());
}

}  // namespace
}  // namespace sortie::frontend_test
