// The soldier's hub: raise order, changes to the lists during a raise,
// handlers of components that went, and the two raises that keep state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/Enemy_Animation.h"
#include "enemies/Enemy_Master.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

using namespace sortie;

namespace {

// A subscriber that writes its label into a shared list, and can change the
// hub's lists from inside its handler.
class Listener : public Component {
    SORTIE_TYPE(Listener)
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    // Runs inside the handler, after the label is written, so a test can change or raise the hub's
    // events in the middle of a raise. An empty function means the listener only logs.
    std::function<void()> during;
    void Heard() {
        log->push_back(label);
        if (during) during();
    }
    void HeardHit(const std::string& hit) { log->push_back(label + ":" + hit); }
};

struct HubFixture : ::testing::Test {
    Engine engine;
    // Built by a default initializer that uses the engine, so the engine has to stay declared
    // above it: members are initialized in declaration order.
    Enemy_Master* hub = engine.New("Soldier")->Add<Enemy_Master>();
    std::vector<std::string> log;
    Listener* Make(const std::string& label) {
        auto* l = engine.New(label)->Add<Listener>();
        l->log = &log;
        l->label = label;
        return l;
    }
    // Each call builds a new handler object. Removal still works because handlers are matched by
    // component and method, so -= H(a) finds what += H(a) put in.
    static Enemy_Master::GeneralEventHandler H(Listener* l) { return EnemyHandler<&Listener::Heard>(l); }
};

}  // namespace

SORTIE_REGISTER(Listener) {}

TEST_F(HubFixture, HandlersRunInSubscriptionOrderAndRemovingAStrangerChangesNothing) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* never = Make("never");
    hub->EventEnemyEngage += H(a);
    hub->EventEnemyEngage += H(b);
    hub->EventEnemyEngage += H(a);  // twice is twice
    hub->EventEnemyEngage -= H(never);
    hub->EventEnemyHit += EnemyHandler<&Listener::HeardHit>(b);
    hub->CallEventEnemyEngage();
    hub->CallEventEnemyHit("Hit2");
    hub->CallEventEnemyIdle();  // nobody listens: nothing happens
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b:Hit2"}));
    // The list was a, b, a. Taking out the first match leaves b, a; removing the last match or
    // both would give a different log below.
    hub->EventEnemyEngage -= H(a);  // the first of the two goes
    log.clear();
    hub->CallEventEnemyEngage();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

TEST_F(HubFixture, ChangesDuringARaiseTakeEffectSafely) {
    // a removes b; a adds c; a removes itself; b raises the same event again (once).
    Listener* a = Make("a");
    Listener* b = Make("b");
    Listener* c = Make("c");
    hub->EventEnemyEngage += H(a);
    hub->EventEnemyEngage += H(b);

    // The handler for a runs first and takes b out while the raise is still walking the list, so b
    // must be skipped although it was subscribed when the raise began.
    a->during = [&] { hub->EventEnemyEngage -= H(b); };
    hub->CallEventEnemyEngage();
    EXPECT_EQ(log, (std::vector<std::string>{"a"})) << "removed during the raise: not called after it";

    log.clear();
    a->during = [&] { hub->EventEnemyEngage += H(c); a->during = nullptr; };
    hub->CallEventEnemyEngage();
    EXPECT_EQ(log, (std::vector<std::string>{"a"})) << "added during the raise: waits for the next";
    log.clear();
    hub->CallEventEnemyEngage();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));

    log.clear();
    a->during = [&] { hub->EventEnemyEngage -= H(a); };
    // At this point the list holds a and c. The outer raise logs a, which leaves, then c, which
    // raises again; the inner raise finds only c. The flag lives in the stored lambda, hence
    // mutable, and stops the recursion after one level: a, c, c.
    c->during = [&, raised = false]() mutable {
        if (!raised) { raised = true; hub->CallEventEnemyEngage(); }
    };
    hub->CallEventEnemyEngage();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "c"})) << "a handler may raise the event it is handling";
    EXPECT_EQ(hub->EventEnemyEngage.HandlerCount(), 1u);
}

TEST_F(HubFixture, HandlersOfDestroyedComponentsAreNeverCalled) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    hub->EventEnemyDie += H(a);
    hub->EventEnemyDie += H(b);
    engine.Destroy(&a->gameObject());
    // a is still in memory here but already marked for destruction, so this raise reaches b alone.
    // The one after the step does the same, which makes two entries of b.
    hub->CallEventEnemyDie();  // destruction requested, not yet carried out
    engine.Step(0.02);
    hub->CallEventEnemyDie();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
}

TEST_F(HubFixture, NavTargetIsKeptWithOrWithoutSubscribers) {
    GameObject* player = engine.New("Player");
    // Nothing has subscribed to this event, so the target can only be there because the hub stores
    // it itself when raising.
    hub->CallEventEnemySetNavTarget(player);
    EXPECT_EQ(hub->myTarget.get(), player);
    hub->CallEventEnemyLostTarget();
    EXPECT_FALSE(hub->myTarget);
}

TEST_F(HubFixture, AComponentDisabledAndEnabledAgainHearsEachEventOnce) {
    // The fixture's own hub is removed first, and the step carries the destruction out, so that a
    // single soldier remains, built here with its animation component.
    engine.Destroy(&hub->gameObject());
    engine.Step(0.02);
    GameObject* soldier = engine.New("Soldier");
    hub = soldier->Add<Enemy_Master>();
    auto* animation = soldier->Add<Enemy_Animation>();
    EXPECT_EQ(hub->EventEnemyHit.HandlerCount(), 1u);
    animation->SetEnabled(false);
    EXPECT_EQ(hub->EventEnemyHit.HandlerCount(), 0u);
    animation->SetEnabled(true);
    // One, not two: enabling subscribes and disabling has to unsubscribe, or each cycle would add
    // another reaction to the same hit.
    EXPECT_EQ(hub->EventEnemyHit.HandlerCount(), 1u);
    EXPECT_EQ(hub->EventEnemyFire.HandlerCount(), 1u);
}
