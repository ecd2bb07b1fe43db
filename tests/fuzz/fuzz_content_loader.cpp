// Feeds arbitrary bytes to the content loader as a scene file: it must
// report an error or build the scene, and never crash or leak.
#include <cstddef>
#include <cstdint>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        LogSink::Instance().SetEchoToStderr(false);
        LogSink::Instance().SetCapacity(64);
        return true;
    }();
    (void)quiet;
    Json doc = Json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return 0;
    EngineConfig cfg;
    cfg.contentRoot = "/nonexistent-sortie-fuzz";  // templates resolve to "missing"
    Engine engine(cfg);
    ContentLoader loader(engine, engine.content());
    if (loader.BuildScene(doc, "content/scenes/Fuzz.json", &engine.ActiveScene()) && loader.Finish(true)) {
        engine.Step(0.02);
        for (auto* t : engine.FindAllInScene<FuzzTarget>(true)) t->onHit.Invoke();
    }
    return 0;
}
