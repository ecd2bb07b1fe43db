#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "support/TestComponents.h"

using namespace sortie;
using namespace sortie::testing;

TEST(Lifecycle, NewObjectIsCreatedAndEnabledAtOnceAndStartsBeforeItsFirstFrame) {
    CallLog log;  // outlives the engine, which reports to it while shutting down
    Engine engine;
    GameObject* o = engine.New("A");
    auto* c = o->Add<Recorder>();
    c->log = &log;
    c->label = "a";
    // Added before the log was attached: created and enabled already ran.
    EXPECT_TRUE(log.calls.empty());
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"a.first", "a.physics", "a.frame", "a.after", "a.physics", "a.frame", "a.after"}));
}

TEST(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    CallLog log;  // outlives the engine, which reports to it while shutting down
    Engine engine;
    GameObject* o = engine.New("A");
    GameObject* child = engine.New("B", o);
    Ref<GameObject> ref(o), childRef(child);
    auto* c = child->Add<Recorder>();
    c->log = &log;
    c->label = "b";
    engine.Step(0.02);
    log.calls.clear();
    engine.Destroy(o);
    EXPECT_TRUE(ref);  // still there until the frame ends
    EXPECT_TRUE(o->IsDestroyRequested());
    engine.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);  // children go with the parent
    EXPECT_EQ(log.calls, (std::vector<std::string>{"b.physics", "b.frame", "b.after", "b.disabled", "b.destroyed"}));
}

TEST(Lifecycle, DestroyedReferenceRefusesAccess) {
    Engine engine;
    Ref<GameObject> ref(engine.New("A"));
    engine.Destroy(ref.get());
    engine.Step(0.02);
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_DEATH((void)ref->name, "destroyed or empty reference");
}

namespace sortie::testing {
SORTIE_REGISTER(Recorder) {
    t.field("label", &Recorder::label)
        .field("number", &Recorder::number)
        .field("speed", &Recorder::speed)
        .field("waves", &Recorder::waves)
        .field("other", &Recorder::other)
        .field("peer", &Recorder::peer)
        .method("Ping", &Recorder::Ping)
        .method("ApplyDamage", &Recorder::ApplyDamage);
}
SORTIE_REGISTER(Quiet) { t.field("value", &Quiet::value); }
}  // namespace sortie::testing

namespace {
struct LateService : EngineService {
    int updates = 0;
    void FrameUpdate(double) override { ++updates; }
};
// Asks for another service from inside its own per-frame call, the way the
// UI service brings up the input service on first use.
struct EagerService : EngineService {
    void FrameUpdate(double) override { Engine::Current().Service<LateService>(); }
};
}  // namespace

TEST(Services, AServiceMadeDuringAPassJoinsItSafely) {
    Engine engine;
    engine.Service<EagerService>();
    engine.Step(0.02);
    ASSERT_NE(engine.FindService<LateService>(), nullptr);
    EXPECT_EQ(engine.FindService<LateService>()->updates, 1) << "joins the pass it was made in";
    engine.Step(0.02);
    EXPECT_EQ(engine.FindService<LateService>()->updates, 2);
}
