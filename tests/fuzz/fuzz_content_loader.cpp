// Loads arbitrary bytes the way the game loads its content: the input is
// written into a scratch content folder (beside the game's own templates and
// assets) as a scene and as a template, and a full engine loads both from
// the files and plays a few frames of each. It must report one error or
// play, and never crash, hang or leak.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Actions.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

using namespace sortie;

namespace {

enum class Mode { Walk, Run, Hide };

struct Wave {
    SORTIE_TYPE(Wave)
public:
    std::vector<int> sizes;
    Ref<GameObject> spawn;
    float delay = 0;
};

class FuzzTarget : public Component {
    SORTIE_TYPE(FuzzTarget)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Mode mode = Mode::Walk;
    Vec3 offset{0};
    Quat turn = math::Identity();
    Color tint;
    std::vector<int> numbers;
    std::vector<std::string> names;
    std::vector<Ref<GameObject>> targets;
    Ref<FuzzTarget> peer;
    std::vector<Wave> waves;
    ActionList onHit;
    TemplateRef spawnable;
    void Hit() {}
    void Hurt(float) {}
};

}  // namespace

SORTIE_ENUM_NAMES(Mode, {Mode::Walk, "Walk"}, {Mode::Run, "Run"}, {Mode::Hide, "Hide"})

SORTIE_REGISTER(Wave) { t.field("sizes", &Wave::sizes).field("spawn", &Wave::spawn).field("delay", &Wave::delay); }

SORTIE_REGISTER(FuzzTarget) {
    t.field("flag", &FuzzTarget::flag)
        .field("count", &FuzzTarget::count)
        .field("speed", &FuzzTarget::speed)
        .field("label", &FuzzTarget::label)
        .field("mode", &FuzzTarget::mode)
        .field("offset", &FuzzTarget::offset)
        .field("turn", &FuzzTarget::turn)
        .field("tint", &FuzzTarget::tint)
        .field("numbers", &FuzzTarget::numbers)
        .field("names", &FuzzTarget::names)
        .field("targets", &FuzzTarget::targets)
        .field("peer", &FuzzTarget::peer)
        .field("waves", &FuzzTarget::waves)
        .field("onHit", &FuzzTarget::onHit)
        .field("spawnable", &FuzzTarget::spawnable)
        .method("Hit", &FuzzTarget::Hit)
        .method("Hurt", &FuzzTarget::Hurt);
}

namespace {

namespace fs = std::filesystem;

// The scratch content folder: scenes/Fuzz.json and resources/Fuzz.json hold
// the input; scenes/Host.json places the template; everything else links to
// the game's content, so inputs can use every real template and asset.
struct Scratch {
    std::string root;
    Scratch() {
        char name[] = "/tmp/sortie-fuzz-XXXXXX";
        root = mkdtemp(name) ? name : "/tmp/sortie-fuzz";
        const fs::path game = SORTIE_CONTENT_DIR;
        fs::create_directories(fs::path(root) / "scenes");
        fs::create_directories(fs::path(root) / "resources");
        std::error_code ec;
        fs::create_directory_symlink(game / "assets", fs::path(root) / "assets", ec);
        for (const auto& entry : fs::directory_iterator(game / "resources", ec))
            fs::create_symlink(entry.path(), fs::path(root) / "resources" / entry.path().filename(), ec);
        Write("scenes/Host.json", R"({"objects": [{"template": "Fuzz", "id": "host"}]})");
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Write(const std::string& rel, std::string_view bytes) const {
        std::ofstream(fs::path(root) / rel, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    }
};

void Play(Engine& engine, const char* scene) {
    if (!engine.LoadSceneNow(scene)) return;
    for (int i = 0; i < 3; ++i) engine.Step(1.0 / 30);
    for (auto* t : engine.FindAllInScene<FuzzTarget>(true)) t->onHit.Invoke();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        LogSink::Instance().SetEchoToStderr(false);
        LogSink::Instance().SetCapacity(64);
        return true;
    }();
    (void)quiet;
    static Scratch scratch;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    scratch.Write("scenes/Fuzz.json", input);
    scratch.Write("resources/Fuzz.json", input);
    EngineConfig cfg;
    cfg.contentRoot = scratch.root;
    Engine engine(cfg);
    Play(engine, "Fuzz");
    Play(engine, "Host");
    LogSink::Instance().Clear();
    return 0;
}
