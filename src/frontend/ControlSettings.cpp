/*
 * Turns the player's key and mouse settings into JSON and back. Loading begins with the built-in
 * defaults and lays the file's valid entries over them, so the result is complete whatever the
 * file holds. An entry that is refused adds a line to the list of problems and leaves its default
 * in place. Saving writes beside the target and then renames, and loading uses that same path to
 * create the file when there is none.
 */
#include "frontend/ControlSettings.h"

#include "platform/input/InputBindings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/JsonFile.h"
#include "platform/input/KeyNames.h"

namespace sortie::frontend {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The defaulted comparison of ControlSettings relies on this for its list. The order of the keys
// counts: {"w", "up"} differs from {"up", "w"}.
bool operator==(const ActionKeys& a, const ActionKeys& b) { return a.action == b.action && a.keys == b.keys; }

// The result refers into `bindings`, so it must not be held across a change to that list. An
// unknown action and an action without keys both give an empty list.
const std::vector<std::string>& ControlSettings::KeysOf(const std::string& action) const {
    static const std::vector<std::string> none;
    for (const ActionKeys& b : bindings)
        if (b.action == action) return b.keys;
    return none;
}

// The actions listed here are the only ones ReadBindings accepts from a file, and their order is
// the order ControlsToJson writes.
ControlSettings DefaultControls() {
    ControlSettings s;
    // The movement keys drive the move stick; every named button starts with
    // the engine's own binding, so the window and a headless run agree.
    s.bindings = {
        {"Move Forward", {"w", "up"}},
        {"Move Back", {"s", "down"}},
        {"Move Left", {"a", "left"}},
        {"Move Right", {"d", "right"}},
    };
    const InputBindings engineDefaults;
    for (const ButtonBinding& b : engineDefaults.buttons()) s.bindings.push_back({b.name, b.keys});
    s.bindings.push_back({"Full Screen", {"f11"}});
    return s;
}

// A variable that is set but empty counts as unset, and a relative XDG folder such as "conf" falls
// through to HOME. The caller has to handle the empty result, which is no usable path.
std::string DefaultControlsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative folder.
    if (xdg && *xdg == '/') return (fs::path(xdg) / "sortie" / "controls.json").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".config" / "sortie" / "controls.json").string();
    return {};
}

std::string ControlsToJson(const ControlSettings& s) {
    // Written by hand, one action a line, so the file is easy to edit.
    std::ostringstream out;
    out << "{\n  \"bindings\": {\n";
    for (size_t i = 0; i < s.bindings.size(); ++i) {
        // Names and key lists go through the JSON library, so quotes and backslashes in them come
        // out escaped.
        out << "    " << Json(s.bindings[i].action).dump() << ": " << Json(s.bindings[i].keys).dump();
        out << (i + 1 < s.bindings.size() ? ",\n" : "\n");
    }
    // The sensitivity is widened to double before it is printed, so 0.1f appears as
    // 0.10000000149011612 and reads back as the same float.
    out << "  },\n  \"mouse\": { \"sensitivity\": " << Json(s.mouseSensitivity).dump()
        << ", \"invertY\": " << (s.invertMouseY ? "true" : "false") << " }\n}\n";
    return out.str();
}

bool SaveControls(const std::string& path, const ControlSettings& settings, std::string& error) {
    std::error_code ec;
    const fs::path file(path);
    // A bare file name has no folder to make; `ec` then stays clear and the check below passes.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A new file goes in whole or not at all.
    const fs::path temp = file.string() + ".new";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ControlsToJson(settings);
        // Flushing brings out a full disk here, while the old file is still untouched. A failed
        // open lands here too, because the stream stays in its failed state.
        if (!out.flush()) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return false;
        }
    }
    // The temporary file sits in the target's own folder, so the rename stays on one file system
    // and can replace the old file in one step.
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        // This reuses `ec`, so the message has to be built before it.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

namespace {

// A controls file is a few hundred bytes; these are far beyond any real one.
const JsonLimits kControlsLimits{1u << 20, 16, 100'000};
// The limit itself is accepted. The message in ReadMouse spells the number out, so the two must
// change together.
constexpr double kMaxSensitivity = 100;

// One action's keys from the file; false with a reason when they cannot be used.
bool ReadKeys(const Json& value, std::vector<std::string>& keys, std::string& why) {
    // One bad entry refuses the whole list. An empty list is valid and leaves the action without
    // keys.
    if (!value.is_array()) {
        why = "is not a list of key names";
        return false;
    }
    // After a refusal this may still hold the names before the bad one, so the caller must drop
    // it.
    keys.clear();
    for (const Json& k : value) {
        if (!k.is_string()) {
            why = "has an entry that is not a key name";
            return false;
        }
        const std::string name = k.get<std::string>();
        if (!keys::IsKnown(name)) {
            why = "names the unknown key \"" + Printable(name) + "\"";
            return false;
        }
        keys.push_back(name);
    }
    return true;
}

// A list in the file replaces the action's default keys rather than adding to them, and an action
// the file leaves out keeps its defaults.
void ReadBindings(const Json& bindings, ControlsLoad& load, const std::string& where) {
    for (const auto& item : bindings.items()) {
        const std::string& action = item.key();  // named, not bound: lambdas below capture it
        const Json& value = item.value();
        auto it = std::find_if(load.settings.bindings.begin(), load.settings.bindings.end(),
                               [&](const ActionKeys& b) { return b.action == action; });
        if (it == load.settings.bindings.end()) {
            load.problems.push_back(where + ": unknown action \"" + Printable(action) + "\" ignored");
            continue;
        }
        // Read into a local list first, so a refused one never reaches the defaults.
        std::vector<std::string> keys;
        std::string why;
        if (ReadKeys(value, keys, why)) it->keys = std::move(keys);
        else load.problems.push_back(where + ": \"" + Printable(action) + "\" " + why + "; its default keys are used");
    }
}

// The two settings are judged separately: a bad sensitivity does not stop a good "invertY" from
// being used.
void ReadMouse(const Json& mouse, ControlsLoad& load, const std::string& where) {
    if (!mouse.is_object()) {
        load.problems.push_back(where + ": \"mouse\" is not an object; the default mouse settings are used");
        return;
    }
    if (auto s = mouse.find("sensitivity"); s != mouse.end()) {
        // The type test must come first, since asking the library for a number from a string
        // throws.
        if (s->is_number() && s->get<double>() > 0 && s->get<double>() <= kMaxSensitivity)
            load.settings.mouseSensitivity = s->get<float>();
        else
            load.problems.push_back(where + ": mouse \"sensitivity\" must be a number above 0 and at most 100; 1 is used");
    }
    if (auto inv = mouse.find("invertY"); inv != mouse.end()) {
        if (inv->is_boolean()) load.settings.invertMouseY = inv->get<bool>();
        else load.problems.push_back(where + ": mouse \"invertY\" must be true or false; false is used");
    }
}

}  // namespace

ControlsLoad LoadControls(const std::string& path) {
    ControlsLoad load;
    load.settings = DefaultControls();
    const std::string where = "controls file " + Printable(path, 300);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        std::string error;
        if (SaveControls(path, load.settings, error)) load.wroteDefaults = true;
        else load.problems.push_back("could not write the default controls: " + error);
        return load;
    }
    const std::string untouched = "; the default controls are used and the file is left as it is";
    Json doc;
    std::string error;
    if (!ReadJsonFile(path, where, doc, error, kControlsLimits)) {
        // "controls file F: malformed JSON: parse error at line 3, column 2: ..." reads
        // better as "controls file F is not valid JSON (line 3, column 2: ...)".
        std::string why = error.substr(std::min(error.size(), where.size() + 2));
        if (why.rfind("malformed JSON: parse error at ", 0) == 0)
            load.problems.push_back(where + " is not valid JSON (" + why.substr(31) + ")" + untouched);
        else if (why == "file not found" || why.rfind("cannot", 0) == 0)
            load.problems.push_back(where + " cannot be read (" + why + "); the default controls are used");
        else
            load.problems.push_back(where + ": " + why + untouched);
        return load;
    }
    // "bindings" may be missing, so a file with only "mouse" is fine. A "mouse" of the wrong type
    // does not fail the file; ReadMouse reports it and the bindings still count.
    if (!doc.is_object() || (doc.contains("bindings") && !doc["bindings"].is_object())) {
        load.problems.push_back(where + " must hold an object with \"bindings\" from action names to key lists" +
                                untouched);
        return load;
    }
    if (auto b = doc.find("bindings"); b != doc.end()) ReadBindings(*b, load, where);
    if (auto m = doc.find("mouse"); m != doc.end()) ReadMouse(*m, load, where);
    return load;
}

}  // namespace sortie::frontend
