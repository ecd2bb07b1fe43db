/*
 * Checks which component Instance() gives as copies are added, switched off, destroyed or replaced
 * by a scene load, and when a second copy is warned about. ScenePeer and RunPeer differ in their
 * singleton base alone, so differing results come from the rules of those bases, while CoinLabel
 * covers an interface with several implementers. Instance() answers for the current engine, so a
 * test makes its Engine first. Log entries are read through the shared LogSink.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Singleton.h"
#include "support/TempContent.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

// A scene singleton, a long-lived one, an interface several screens may
// implement, and a component that asks for the singleton at its creation.
class ScenePeer : public Component, public SceneSingleton<ScenePeer> {
    SORTIE_TYPE(ScenePeer)
};

class RunPeer : public Component, public LongLivedSingleton<RunPeer> {
    SORTIE_TYPE(RunPeer)
};

class CoinLabel : public SingletonRole<CoinLabel> {
public:
    virtual ~CoinLabel() = default;
    virtual int Shown() const = 0;
};

// CoinLabel is no Component itself; ReachableAs ties the screen to the interface it can be found
// under. The number shows through Shown() which of two screens was found.
class CoinScreen : public Component, public CoinLabel, public ReachableAs<CoinScreen, CoinLabel> {
    SORTIE_TYPE(CoinScreen)
public:
    int number = 0;
    int Shown() const override { return number; }
};

class PeerAsker : public Component {
    SORTIE_TYPE(PeerAsker)
public:
    Ref<ScenePeer> seen;
    // Asks once, at creation, and keeps the answer, so seen records what could be found at that
    // moment.
    void OnCreated() override { seen = ScenePeer::Instance(); }
};

}  // namespace

SORTIE_REGISTER(ScenePeer) {}
SORTIE_REGISTER(RunPeer) {}
SORTIE_REGISTER(CoinScreen) { t.field("number", &CoinScreen::number); }
SORTIE_REGISTER(PeerAsker) {}

namespace {

// Goes by the level and the start of the message, whatever type it names. The checks that expect 0
// mean something only while the real warning begins this way, which the full text compared in the
// second-copy test pins down.
int SecondCopyWarnings() {
    int n = 0;
    for (const LogEntry& e : LogSink::Instance().Entries())
        if (e.level == LogLevel::Warning && e.message.starts_with("A second ")) ++n;
    return n;
}

}  // namespace

TEST(Singleton, NullWhenAbsentThenTheComponentUntilItIsDestroyedAndEachSessionStartsEmpty) {
    {
        // The block ends this engine before the next one is made, so the last check meets a new
        // session and not two at once.
        Engine engine;
        EXPECT_EQ(ScenePeer::Instance(), nullptr);
        EXPECT_EQ(RunPeer::Instance(), nullptr);
        // Held as a Ref because it is tested after the component is destroyed, when a plain
        // pointer could not be.
        Ref<ScenePeer> peer(engine.New("Peer")->Add<ScenePeer>());
        EXPECT_EQ(ScenePeer::Instance(), peer.get());
        engine.Destroy(&peer->gameObject());
        engine.Step(0.02);
        EXPECT_FALSE(peer);
        EXPECT_EQ(ScenePeer::Instance(), nullptr) << "never a dangling pointer";

        // A component whose own destruction was asked for is passed over at once.
        auto* again = engine.New("Again")->Add<ScenePeer>();
        engine.Destroy(again);
        EXPECT_EQ(ScenePeer::Instance(), nullptr);
        // Still alive when the block closes, which gives the next session something it could
        // wrongly inherit.
        engine.New("Run")->Add<RunPeer>();
        ASSERT_NE(RunPeer::Instance(), nullptr);
    }
    Engine next;
    EXPECT_EQ(RunPeer::Instance(), nullptr) << "a new session starts like a new program";
}

TEST(Singleton, ASecondSceneCopyWarnsOnceAndTakesOverOnlyWhenTheFirstIsGone) {
    Engine engine;
    // Empties the shared log so that the count further down covers this test's copies alone.
    LogSink::Instance().Clear();
    auto* first = engine.New("First")->Add<ScenePeer>();
    GameObject* secondObject = engine.New("Second");
    auto* second = secondObject->Add<ScenePeer>();
    EXPECT_EQ(ScenePeer::Instance(), first);
    EXPECT_TRUE(LogSink::Instance().Contains(
        "A second ScenePeer on \"Second\" is not used: the one on \"First\" stays in charge"));
    // Going off and on again makes the copy active a second time, a second chance to warn.
    secondObject->SetActive(false);
    secondObject->SetActive(true);
    EXPECT_EQ(SecondCopyWarnings(), 1) << "one warning per copy, not per activation";

    engine.Destroy(&first->gameObject());
    engine.Step(0.02);
    // The second copy takes over without being added or activated again; it was waiting.
    EXPECT_EQ(ScenePeer::Instance(), second);

    // Long-lived managers bring a copy with every scene and destroy it
    // themselves: their copies wait without a word.
    LogSink::Instance().Clear();
    auto* run = engine.New("Run")->Add<RunPeer>();
    engine.New("RunCopy")->Add<RunPeer>();
    EXPECT_EQ(RunPeer::Instance(), run);
    EXPECT_EQ(SecondCopyWarnings(), 0);
}

TEST(Singleton, ASceneLoadBringsItsOwnAndAComponentEarlierInTheFileFindsIt) {
    TempContent content;
    // Asker comes first in the file and looks for the peer in OnCreated, so it succeeds only if
    // the peer can be found before its own turn. The inactive copy stands before the real one, so
    // taking the first ScenePeer in the file would give the wrong object. Both scenes use the same
    // text, so the second load replaces like with like.
    const char* scene = R"({"objects": [
        {"name": "Asker", "components": [{"type": "PeerAsker"}]},
        {"name": "Off", "active": false, "components": [{"type": "ScenePeer"}]},
        {"name": "Peer", "components": [{"type": "ScenePeer"}]}]})";
    content.Write("scenes/One.json", scene);
    content.Write("scenes/Two.json", scene);
    EngineConfig config;
    config.contentRoot = content.root();
    Engine engine(config);
    LogSink::Instance().Clear();

    ASSERT_TRUE(engine.LoadSceneNow("One"));
    Ref<ScenePeer> one(ScenePeer::Instance());
    ASSERT_TRUE(one);
    EXPECT_EQ(&one->gameObject(), engine.FindByName("Peer")) << "a switched-off copy is not the one";
    EXPECT_EQ(engine.FindByName("Asker")->Find<PeerAsker>()->seen.get(), one.get());

    ASSERT_TRUE(engine.LoadSceneNow("Two"));
    EXPECT_FALSE(one);
    ScenePeer* two = ScenePeer::Instance();
    ASSERT_NE(two, nullptr);
    // The asker is looked up afresh, since the earlier one went with scene One. It must hold the
    // new peer, not the one being replaced.
    EXPECT_EQ(engine.FindByName("Asker")->Find<PeerAsker>()->seen.get(), two);
    EXPECT_EQ(SecondCopyWarnings(), 0) << "a scene's successor is no second copy";
}

TEST(Singleton, AnInterfaceIsTheFirstImplementerEnabledOnAnActiveObject) {
    Engine engine;
    EXPECT_EQ(CoinLabel::Instance(), nullptr);
    auto* menu = engine.New("Menu")->Add<CoinScreen>();
    menu->number = 1;
    auto* store = engine.New("Store")->Add<CoinScreen>();
    store->number = 2;
    ASSERT_NE(CoinLabel::Instance(), nullptr);
    // The answers run 1, then 2 with the menu disabled, null with the store's object off as well,
    // and 1 again once the menu is enabled. The choice is therefore made from the present state
    // and does not stick to an earlier winner.
    EXPECT_EQ(CoinLabel::Instance()->Shown(), 1);
    menu->SetEnabled(false);
    EXPECT_EQ(CoinLabel::Instance()->Shown(), 2);
    store->gameObject().SetActive(false);
    EXPECT_EQ(CoinLabel::Instance(), nullptr) << "hidden screens are skipped";
    menu->SetEnabled(true);
    EXPECT_EQ(CoinLabel::Instance()->Shown(), 1);
    EXPECT_EQ(SecondCopyWarnings(), 0) << "several screens may implement one interface";
}
