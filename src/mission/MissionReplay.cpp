/*
 * Stores a run as a text file and plays it back: a recorder gathers the input fed between steps
 * into frames, WriteReplay and ReadReplay move them to and from disk, and PlayReplay feeds them to
 * the engine again with the same frame times. An automatic replay needs no input, since the
 * automatic player is simply run again with the recorded settings. GameStateHash condenses the
 * state at the end into one number, so two runs can be compared. The writer and the reader must
 * agree on every word and its order, so a change to one needs the same change in the other.
 */
#include "mission/MissionReplay.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "menus/MissionManager.h"
#include "menus/StoreManager.h"
#include "mission/InGameController.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

namespace {

constexpr const char* kMagic = "sortie replay";

std::string Exact(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}

std::string Xy(Vec2 v) { return Exact(v.x) + " " + Exact(v.y); }

// ------------------------------------------------------------------ writing

void WriteFeed(std::ostream& out, const InputFeed& f) {
    using K = InputFeed::Kind;
    // Names come last on their line because they may contain spaces; the reader takes them with
    // Rest. Each word here has its counterpart in ReadFeed.
    switch (f.kind) {
        case K::Key: out << "key " << (f.down ? 1 : 0) << " " << f.name; break;
        case K::MousePosition: out << "mouse-at " << Xy(f.value); break;
        case K::MouseMove: out << "mouse-by " << Xy(f.value); break;
        case K::Scroll: out << "scroll " << Xy(f.value); break;
        case K::TouchBegan: out << "touch-began " << f.id << " " << Xy(f.value); break;
        case K::TouchMoved: out << "touch-moved " << f.id << " " << Xy(f.value); break;
        case K::TouchEnded: out << "touch-ended " << f.id << " " << Xy(f.value); break;
        case K::TouchCanceled: out << "touch-canceled " << f.id; break;
        case K::PadAxis: out << "pad " << Exact(f.axis) << " " << f.name; break;
        case K::ReleaseAll: out << "release-all"; break;
    }
    out << "\n";
}

// ------------------------------------------------------------------ reading

// One line taken apart into words, with the rest of the line kept for names.
class Line {
public:
    explicit Line(const std::string& text) : text_(text) {}

    // Gives an empty string at the end of the line, which the number readers refuse and the
    // callers treat as a missing word.
    std::string Word() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
        const size_t begin = at_;
        while (at_ < text_.size() && text_[at_] != ' ') ++at_;
        return text_.substr(begin, at_ - begin);
    }
    // Drops the spaces before the text but keeps those inside and after it, and uses up the line.
    std::string Rest() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
        std::string rest = text_.substr(at_);
        at_ = text_.size();
        return rest;
    }
    bool Number(double& out) {
        const std::string w = Word();
        char* end = nullptr;
        out = std::strtod(w.c_str(), &end);
        // The whole word must be a number: "1.5x" stops at the x and is refused. strtod also
        // accepts "inf" and "nan", which the finite test keeps out.
        return !w.empty() && !*end && std::isfinite(out);
    }
    bool Whole(long long& out, long long lowest, long long highest) {
        const std::string w = Word();
        char* end = nullptr;
        // strtoll reports overflow through errno but never clears it, so an old error would
        // otherwise refuse a good number.
        errno = 0;
        out = std::strtoll(w.c_str(), &end, 10);
        return !w.empty() && !*end && !errno && out >= lowest && out <= highest;
    }
    bool Int(int& out) {
        long long v = 0;
        // The limits keep the value well inside an int, so the cast below cannot change it.
        if (!Whole(v, -1000000, 1000000)) return false;
        out = static_cast<int>(v);
        return true;
    }
    // Input values are floats: a number beyond a float would be infinite in
    // the game, and written back as a file no reader takes.
    bool Float(float& out) {
        double v = 0;
        if (!Number(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(v);
        return true;
    }
    bool Xy(Vec2& out) {
        float x = 0, y = 0;
        if (!Float(x) || !Float(y)) return false;
        out = Vec2(x, y);
        return true;
    }
    // Tells whether only spaces are left. Readers ask this last, so a line with extra words is
    // refused rather than half understood.
    bool Done() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
        return at_ == text_.size();
    }

private:
    // A reference, not a copy: the string must outlive the Line and stay unchanged while it is
    // read. ReadReplay makes a new Line for each line of the file.
    const std::string& text_;
    size_t at_ = 0;
};

// An input line of a frame; false when it is not one or is damaged.
bool ReadFeed(const std::string& word, Line& line, InputFeed& f) {
    using K = InputFeed::Kind;
    if (word == "key") {
        long long down = 0;
        f.kind = K::Key;
        // Only 0 and 1 pass, so any other value counts as damage instead of being taken for
        // "down".
        if (!line.Whole(down, 0, 1)) return false;
        f.down = down == 1;
        f.name = line.Rest();
        return !f.name.empty();
    }
    if (word == "pad") {
        f.kind = K::PadAxis;
        if (!line.Float(f.axis)) return false;
        f.name = line.Rest();
        return !f.name.empty();
    }
    // The comma sets the kind first and then returns whether the values could be read. On false, f
    // may be partly filled and must be dropped.
    if (word == "mouse-at") return f.kind = K::MousePosition, line.Xy(f.value) && line.Done();
    if (word == "mouse-by") return f.kind = K::MouseMove, line.Xy(f.value) && line.Done();
    if (word == "scroll") return f.kind = K::Scroll, line.Xy(f.value) && line.Done();
    if (word == "touch-began") return f.kind = K::TouchBegan, line.Int(f.id) && line.Xy(f.value) && line.Done();
    if (word == "touch-moved") return f.kind = K::TouchMoved, line.Int(f.id) && line.Xy(f.value) && line.Done();
    if (word == "touch-ended") return f.kind = K::TouchEnded, line.Int(f.id) && line.Xy(f.value) && line.Done();
    if (word == "touch-canceled") return f.kind = K::TouchCanceled, line.Int(f.id) && line.Done();
    if (word == "release-all") return f.kind = K::ReleaseAll, line.Done();
    return false;
}

bool ReadHeaderLine(const std::string& word, Line& line, MissionReplay& r) {
    long long n = 0;
    double s = 0;
    // An empty campaign is accepted, while an empty scene on the next line is not.
    if (word == "campaign") return r.campaign = line.Rest(), true;
    if (word == "scene") return r.scene = line.Rest(), !r.scene.empty();
    // The assignment sits behind the checks, so a refused line leaves the old level in place; the
    // trailing true keeps a level of 0 from reading as failure.
    if (word == "level") return line.Whole(n, -1, 1000000) && line.Done() && ((r.level = static_cast<int>(n)), true);
    if (word == "seed") return line.Whole(n, 0, INT64_MAX) && line.Done() && ((r.seed = static_cast<uint64_t>(n)), true);
    if (word == "mode") {
        const std::string mode = line.Rest();
        // Set before the word is checked; an unknown mode leaves this false, but the line is
        // refused anyway.
        r.automatic = mode == "automatic";
        return mode == "automatic" || mode == "input";
    }
    if (word == "frame-seconds") return line.Number(s) && s > 0 && line.Done() && ((r.frameSeconds = s), true);
    if (word == "max-seconds") return line.Number(s) && s > 0 && line.Done() && ((r.maxSeconds = s), true);
    if (word == "screen") {
        int w = 0, h = 0;
        if (!line.Int(w) || !line.Int(h) || !line.Done() || w < 1 || h < 1) return false;
        r.width = w;
        r.height = h;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ the hash

class Fnv {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        // 64-bit FNV-1a: the byte is mixed in before the multiplication, and overflow wraps as
        // intended for unsigned numbers. Each result feeds the next, so the order of the data
        // counts as much as its content.
        for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
    void Text(const std::string& s) {
        Bytes(s.data(), s.size());
        Bytes("", 1);
    }
    void Float(float f) {
        if (f == 0) f = 0;  // -0 and 0 are the same state
        Bytes(&f, sizeof f);
    }
    // Hashes the bytes as they lie in memory, so the result depends on the machine's byte order.
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

// ------------------------------------------------------------------ recorder

ReplayRecorder::ReplayRecorder(MissionReplay header) : replay_(std::move(header)) { replay_.frames.clear(); }

// The observer holds a pointer to this recorder, so it has to be taken off before the recorder
// goes. With no engine left there is no input source to ask.
ReplayRecorder::~ReplayRecorder() {
    if (attached_ && Engine::CurrentOrNull()) Input::Source().ObserveFeeding(nullptr);
}

// The observer captures this object's address, so the recorder must not be moved or copied away
// while attached.
void ReplayRecorder::Attach() {
    attached_ = true;
    Input::Source().ObserveFeeding([this](const InputFeed& f) { pending_.push_back(f); });
}

// Call right before the engine steps: everything fed since the last call belongs to the frame
// about to run. PlayReplay keeps the same order, feeding a frame's input and then stepping.
void ReplayRecorder::BeforeStep(double dt, bool mouseCaptured) {
    replay_.frames.push_back({dt, mouseCaptured, std::move(pending_)});
    // A moved-from vector is only promised to be valid, not empty, so it is cleared before the
    // next frame collects into it.
    pending_.clear();
}

// Call after the last step, since the hash describes the state at this moment.
void ReplayRecorder::Finish(Engine& engine) {
    replay_.hasHash = true;
    replay_.hash = GameStateHash(engine);
}

bool WriteReplay(const std::string& path, const MissionReplay& r, std::string& error) {
    // The text is built in memory first, so the file is opened, and its old content lost, only
    // once everything is ready.
    std::ostringstream out;
    out << kMagic << " " << MissionReplay::kVersion << "\n";
    out << "campaign " << r.campaign << "\n";
    out << "level " << r.level << "\n";
    out << "scene " << r.scene << "\n";
    out << "seed " << r.seed << "\n";
    out << "mode " << (r.automatic ? "automatic" : "input") << "\n";
    out << "frame-seconds " << Exact(r.frameSeconds) << "\n";
    out << "max-seconds " << Exact(r.maxSeconds) << "\n";
    out << "screen " << r.width << " " << r.height << "\n";
    // The count must stand between the options and the frames: the reader takes it as the end of
    // the options and refuses a frame that comes before it.
    out << "frames " << r.frames.size() << "\n";
    for (const MissionReplay::Frame& f : r.frames) {
        out << "frame " << Exact(f.dt) << (f.mouseCaptured ? " captured" : "") << "\n";
        for (const InputFeed& feed : f.input) WriteFeed(out, feed);
    }
    if (r.hasHash) out << "hash " << HashText(r.hash) << "\n";
    out << "end\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    file << out.str();
    // Closing flushes what is still buffered, so a full disk may show only here; the stream is
    // therefore tested again afterwards.
    file.close();
    if (!file) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadReplay(const std::string& path, MissionReplay& r, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // Starts from defaults, so options the file leaves out do not keep values from an earlier
    // read. After a failure r may hold part of the file and should not be played.
    r = MissionReplay();
    std::string text;
    int number = 0;
    // Always returns false, so a caller can set the message and leave in one statement.
    auto refuse = [&](const std::string& why) {
        error = path + ": line " + std::to_string(number) + ": " + why;
        return false;
    };
    if (!std::getline(file, text)) return refuse("empty file, not a replay");
    ++number;
    const std::string magic = std::string(kMagic) + " ";
    // Searching backwards from position 0 can match only at the start, which makes this a "starts
    // with" test. At most 40 characters of a foreign file are quoted.
    if (text.rfind(magic, 0) != 0) return refuse("not a replay file (it starts \"" + text.substr(0, 40) + "\")");
    // The whole line has to match. The file is opened in binary, so on systems that do not
    // translate line ends a carriage return left by an editor is refused too.
    if (text != magic + std::to_string(MissionReplay::kVersion))
        return refuse("a replay of version \"" + text.substr(magic.size()) + "\"; this build plays version " +
                      std::to_string(MissionReplay::kVersion) + " only");
    // -1 means no count read yet, which is different from a valid count of 0.
    long long expectedFrames = -1;
    bool ended = false;
    while (std::getline(file, text)) {
        ++number;
        if (ended) return refuse("more after the end line (damaged file?)");
        Line line(text);
        const std::string word = line.Word();
        if (word == "end") {
            if (!line.Done()) return refuse("damaged end line");
            ended = true;
        } else if (word == "frames") {
            if (!line.Whole(expectedFrames, 0, 100000000) || !line.Done()) return refuse("damaged frame count");
        } else if (word == "frame") {
            double dt = 0;
            if (expectedFrames < 0) return refuse("a frame before the frame count");
            // No real frame lasts an hour; a longer one would only push the clocks toward infinity.
            if (!line.Number(dt) || dt < 0 || dt > 3600) return refuse("damaged frame time \"" + text + "\"");
            // An empty word means the mouse was not captured; any word other than "captured" is
            // damage.
            const std::string capture = line.Word();
            if ((!capture.empty() && capture != "captured") || !line.Done())
                return refuse("damaged frame line \"" + text + "\"");
            r.frames.push_back({dt, capture == "captured", {}});
        } else if (word == "hash") {
            const std::string h = line.Word();
            char* end = nullptr;
            r.hash = std::strtoull(h.c_str(), &end, 16);
            // HashText writes exactly 16 digits, so a shorter one has been cut. The end pointer
            // test catches characters that are not hexadecimal.
            if (h.size() != 16 || *end || !line.Done()) return refuse("damaged hash");
            r.hasHash = true;
        } else if (!r.frames.empty() || expectedFrames >= 0) {
            InputFeed feed;
            if (r.frames.empty() || !ReadFeed(word, line, feed)) return refuse("damaged input \"" + text + "\"");
            r.frames.back().input.push_back(feed);
        } else if (!ReadHeaderLine(word, line, r)) {
            return refuse("damaged option \"" + text + "\"");
        }
    }
    if (!ended) return refuse("the file ends before its end line (cut off?)");
    if (expectedFrames < 0) return refuse("no frame count");
    // Catches frames lost from the middle of a file whose end line survived.
    if (static_cast<long long>(r.frames.size()) != expectedFrames)
        return refuse("the file holds " + std::to_string(r.frames.size()) + " frames, its count says " +
                      std::to_string(expectedFrames));
    return true;
}

// ------------------------------------------------------------------ playing

bool StartMissionInWindowMode(Engine& engine, const std::string& campaign, int level, std::string& error) {
    if (!SelectMissionLevel(engine, campaign, level, error)) return false;
    MissionManager* missions = MissionManager::Instance();
    if (!missions || !engine.LoadSceneNow(missions->GetSceneName(), &error)) {
        // Loading may fail without a reason, and a missing mission manager gives none, so the
        // caller still gets a message.
        if (error.empty()) error = "the level's scene did not load";
        return false;
    }
    return true;  // the player taps to play on the HUD
}

bool PlayReplay(Engine& engine, const MissionReplay& r, const MissionCourseReport& report, std::string& error,
                const ReplayWindowHooks& window) {
    // An automatic run ignores the recorded frames, the screen size and the window hooks; the
    // settings alone drive it.
    if (r.automatic) {
        MissionRunSettings settings;
        settings.campaign = r.campaign;
        settings.level = r.level;
        settings.frameSeconds = r.frameSeconds;
        settings.maxSeconds = r.maxSeconds;
        const MissionRunResult result = PlayMissionAutomatically(engine, settings, report);
        error = result.error;
        return result.ran();
    }
    // Set before the scene loads, so it opens at the recorded size, to which the recorded pointer
    // positions belong.
    Screen::SetSize(r.width, r.height);
    if (r.mission()) {
        if (!StartMissionInWindowMode(engine, r.campaign, r.level, error)) return false;
    } else if (!engine.LoadSceneNow(r.scene, &error)) {
        return false;
    }
    if (window.opened) window.opened();
    InputSource& input = Input::Source();
    for (const MissionReplay::Frame& f : r.frames) {
        // Input goes in before the step, so the game sees it in the same frame as when it was
        // recorded. The hook runs between the two, with the frame's input already fed.
        for (const InputFeed& feed : f.input) input.Feed(feed);
        if (window.beforeFrame) window.beforeFrame(f);
        engine.Step(f.dt);
    }
    return true;
}

// Covers objects, money, experience and mission progress. Two runs can match only if the objects
// are also visited in the same order, because the hash is chained.
uint64_t GameStateHash(Engine& engine) {
    Fnv h;
    engine.ForEachObject(
        [&](GameObject* o) {
            h.Text(o->name);
            // Inactive objects are visited as well, so the flag is needed to tell a hidden object
            // from a shown one in the same place.
            h.Int(o->activeSelf() ? 1 : 0);
            const Vec3 p = o->transform().position();
            const Quat q = o->transform().rotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h.Float(f);
            for (const auto& c : o->Components()) {
                // Hit points do not show in a transform, so a run that differs only in damage
                // taken would otherwise look the same.
                if (auto* player = dynamic_cast<KitPlayer*>(c.get())) h.Float(player->hitPoints);
                if (auto* health = dynamic_cast<KitCharacterHealth*>(c.get())) h.Float(health->hitPoints);
            }
        },
        /*includeInactive=*/true);
    // Without a store nothing is added, so runs with and without one are not comparable.
    if (StoreManager* store = StoreManager::Instance()) {
        h.Int(store->GetTotalCoins());
        h.Int(store->GetTotalXP());
    }
    // Progress is stored in the preferences under each mission's name, so it carries over from
    // earlier play: runs to be compared must start from the same preferences.
    if (MissionManager* missions = MissionManager::Instance())
        for (const MissionManager::Mission& m : missions->TotalMissions) h.Int(Preferences().GetInt(m.MissionName));
    return h.value();
}

std::string HashText(uint64_t hash) {
    char buffer[32];
    // Padded with zeros to 16 digits, the length ReadReplay insists on: 255 becomes
    // 00000000000000ff.
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

}  // namespace sortie
