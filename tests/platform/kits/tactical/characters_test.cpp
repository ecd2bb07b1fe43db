/*
 * Checks the kit's soldiers: how they die, how body parts scale damage, how the AI approaches and
 * shoots, and how the registry and corpse remover manage them. Tests build figures inactive on the
 * rig's floor, add and configure components, then activate them and step the engine. Results are
 * read from the components and from the recording hooks, whose list of calls also preserves their
 * order. The hooks and the bomb marker are reached through static pointers, so a test must point
 * them at its own recorder and unhook them before that recorder goes away.
 */
#include <gtest/gtest.h>

#include "TacticalRig.h"
#include "platform/core/Reflection.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitBodies.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/kits/tactical/TacticalAI.h"

using namespace sortie;
using namespace sortie::tactest;

namespace sortie::tactest {
// Notes in the hooks' record when a dropped bomb appears, and where.
class BombMarker : public Component {
    SORTIE_TYPE(BombMarker)
public:
    // Static because the markers are created from template JSON, where no test can hand them a
    // pointer. It refers to a test's local object, so it is set back to null at the end; while
    // null, markers stay silent.
    static inline RecordingHooks* record = nullptr;
    void OnCreated() override {
        if (record) record->calls.push_back("BombDropped");
    }
};
// Registration lets the type name in the bomb template's JSON resolve to this class.
SORTIE_REGISTER(BombMarker) {}
}  // namespace sortie::tactest

namespace {

TemplateRef BombTemplate() {
    return TacticalRig::InlineTemplate(
        "Test/Bomb", R"({"objects": [{"name": "Bomb", "tag": "Bomb", "components": [{"type": "BombMarker"}]}]})");
}

// Both health types are returned as their common base, so one test body can put them through the
// same death.
KitCharacterHealth* AddHealth(GameObject* o, bool tactical) {
    if (tactical) return o->Add<TacticalAgentHealth>();
    return o->Add<KitEnemyHealth>();
}

}  // namespace

TEST(KitCharacterDeath, TellsTheGameThenRemovesTheIconThenDropsTheBombOnceAtTheFeet) {
    for (bool tactical : {false, true}) {
        SCOPED_TRACE(tactical ? "tactical agent" : "kit enemy");
        TacticalRig rig;
        BombMarker::record = &rig.hooks;
        GameObject* soldier = rig.Figure("Soldier", {3, 0, 4}, "Enemy");
        KitCharacterHealth* health = AddHealth(soldier, tactical);
        // Two hits of 30 against 50: the first leaves 20 and must report nothing, the second
        // kills. The result is held at 0 rather than going to -10.
        health->hitPoints = 50;
        health->isSpecialEnemy = true;
        health->dropBomb = true;
        health->bombTemplate = BombTemplate();
        health->bodyStayTime = 2;
        soldier->Add<MinimapItem>();
        // Activated last, so that the components come to life with the settings made above.
        soldier->SetActive(true);
        rig.Frames(2);  // the icon has shown

        health->ApplyDamage(30);
        EXPECT_TRUE(rig.hooks.calls.empty());
        KitHit hit;
        hit.object = soldier;
        hit.damage = 30;
        EXPECT_TRUE(DeliverKitHit(hit));

        const std::vector<std::string> expected{"EnemyDied:Soldier:special", "MinimapItemRemoved:Soldier",
                                                "BombDropped"};
        EXPECT_EQ(rig.hooks.calls, expected);
        EXPECT_TRUE(health->dead());
        EXPECT_EQ(health->hitPoints, 0);
        // The drop clears the flag, so the same death cannot leave a second bomb.
        EXPECT_FALSE(health->dropBomb);
        GameObject* bomb = rig.engine.FindWithTag("Bomb");
        ASSERT_NE(bomb, nullptr);
        EXPECT_NEAR(glm::length(bomb->transform().position() - Vec3(3, 0, 4)), 0, 1e-4f);

        // Later hits, by message or by the kit, change nothing.
        soldier->Send("ApplyDamage", 40.0f);
        DeliverKitHit(hit);
        rig.Frames(1);
        EXPECT_EQ(rig.hooks.calls, expected);
        EXPECT_EQ(rig.engine.FindAllWithTag("Bomb").size(), 1u);
        // The body no longer stops shots, and is cleared away after its stay time.
        EXPECT_FALSE(soldier->Find<CapsuleCollider>()->enabled());
        Ref<GameObject> body(soldier);
        // One frame has passed since the death, so this reaches about 1.82 seconds of the 2 second
        // stay; the next 0.4 goes past it.
        rig.Seconds(1.8f);
        EXPECT_TRUE(body);
        rig.Seconds(0.4f);
        EXPECT_FALSE(body);
        BombMarker::record = nullptr;
    }
}

TEST(KitCharacterDeath, AnOrdinaryEnemyWithoutABombTemplateOnlyCounts) {
    TacticalRig rig;
    GameObject* soldier = rig.Figure("Soldier", {0, 0, 0}, "Enemy");
    KitCharacterHealth* health = AddHealth(soldier, false);
    health->dropBomb = true;  // but nothing to drop
    soldier->SetActive(true);
    rig.Frames(1);
    health->ApplyDamage(1000);
    EXPECT_EQ(rig.hooks.calls, std::vector<std::string>{"EnemyDied:Soldier:ordinary"});
}

TEST(KitCharacterDeath, StillCompletesWhenTheGameSwitchesEveryoneOffWhileCountingIt) {
    // The last death ends the mission, and the level manager switches every kit character off.
    struct EndOnDeath : RecordingHooks {
        // Switches the soldier off in the middle of its own death, while the health component is
        // still inside the EnemyDied call. Icon removal and the bomb come after that call, so they
        // must not depend on the soldier still being active.
        void EnemyDied(GameObject& enemy, bool special) override {
            RecordingHooks::EnemyDied(enemy, special);
            KitAIRegistry::DisableAll();
        }
    };
    EndOnDeath hooks;
    TacticalRig rig;
    // Has to follow the rig, whose constructor installs its own hooks. The local hooks are
    // declared before the rig and so outlive its engine.
    InstallKitHooks(&hooks);
    BombMarker::record = &hooks;
    GameObject* soldier = rig.Figure("Soldier", {0, 0, 0}, "Enemy");
    KitCharacterHealth* health = AddHealth(soldier, false);
    // The AI component puts the soldier in the registry; without it DisableAll would not reach
    // him.
    soldier->Add<KitAICharacter>()->targetTag.clear();
    soldier->Add<MinimapItem>();
    health->dropBomb = true;
    health->bombTemplate = BombTemplate();
    soldier->SetActive(true);
    rig.Frames(2);
    health->ApplyDamage(1000);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"EnemyDied:Soldier:ordinary", "MinimapItemRemoved:Soldier",
                                                     "BombDropped"}));
    EXPECT_FALSE(soldier->activeSelf());
    BombMarker::record = nullptr;
    InstallKitHooks(&rig.hooks);
}

TEST(KitBodyPart, CountsShotsByItsMultiplierAndBlastsOnce) {
    struct Case {
        const char* name;
        bool explosion;
        bool byMessage;
        float expectedLoss;
    };
    // The head doubles a shot: 30 becomes 60, leaving 40 of 100. A blast counts at its plain 30,
    // and a damage message is treated like a shot.
    const Case cases[] = {
        {"a shot", false, false, 60},
        {"a blast", true, false, 30},
        {"a damage message", false, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TacticalRig rig;
        GameObject* soldier = rig.engine.Spawn(rig.Template("Kit/Enemies/Soldier"), {0, 0, 0}, math::Identity());
        auto* health = soldier->Find<KitEnemyHealth>();
        GameObject* head = &soldier->transform().Find("Head")->gameObject();
        ASSERT_NE(head->Find<KitBodyPart>(), nullptr);
        if (c.byMessage) {
            head->Send("ApplyDamage", 30.0f);
        } else {
            KitHit hit;
            hit.object = head;
            hit.damage = 30;
            hit.explosion = c.explosion;
            EXPECT_TRUE(DeliverKitHit(hit));
        }
        EXPECT_FLOAT_EQ(health->hitPoints, 100 - c.expectedLoss);
    }
}

TEST(KitAICharacter, WalksUpToItsTargetAndShootsItFromWithinRange) {
    for (bool gameTakesHits : {false, true}) {
        SCOPED_TRACE(gameTakesHits ? "the game takes the hits" : "the kit damages the target");
        TacticalRig rig;
        rig.hooks.takeHits = gameTakesHits;
        GameObject* player = rig.Figure("Player", {0, 0, 20}, "Player", 8);
        auto* dummy = player->Add<Dummy>();
        player->SetActive(true);
        GameObject* soldier = rig.Figure("Soldier", {0, 0, -20}, "Enemy", 9);
        rig.Legs(soldier);
        auto* ai = soldier->Add<KitAICharacter>();
        // The two start 40 apart, so the soldier has to walk about 28 before he may fire.
        ai->range = 12;
        ai->damage = 7;
        ai->accuracy = 1;
        soldier->SetActive(true);

        // Negative means no shot yet; the distance is then taken once, on the first check that
        // sees a shot.
        float distanceAtFirstShot = -1;
        const bool shot = rig.RunUntil([&] {
            if (ai->shotsFired() > 0 && distanceAtFirstShot < 0)
                distanceAtFirstShot = Flat(soldier->transform().position(), player->transform().position());
            return ai->shotsFired() >= 3;
        }, 20);
        ASSERT_TRUE(shot);
        EXPECT_GT(distanceAtFirstShot, 6);  // it did not walk right up to it ...
        EXPECT_LE(distanceAtFirstShot, 12.5f);  // ... but into range
        EXPECT_TRUE(ai->engaging());
        // Standing still while it shoots.
        const Vec3 standing = soldier->transform().position();
        rig.Seconds(1);
        EXPECT_LT(Flat(soldier->transform().position(), standing), 0.3f);

        ASSERT_GE(rig.hooks.hits.size(), 3u);
        for (const KitHit& h : rig.hooks.hits) {
            EXPECT_EQ(h.object.get(), player);
            EXPECT_EQ(h.shooter.get(), soldier);
            EXPECT_FLOAT_EQ(h.damage, 7);
        }
        const float reached = 100 - dummy->hitPoints;
        // When the game takes a hit the kit must not apply it as well, so the dummy loses nothing.
        // Otherwise each recorded hit costs 7, for example 21 after three.
        EXPECT_FLOAT_EQ(reached, gameTakesHits ? 0.0f : 7.0f * rig.hooks.hits.size());
    }
}

TEST(KitAICharacter, HoldsFireWhileAWallIsInTheWayAndWalksRoundIt) {
    TacticalRig rig;
    GameObject* player = rig.Figure("Player", {0, 0, 8}, "Player", 8);
    player->Add<Dummy>();
    player->SetActive(true);
    rig.Wall("Wall", {0, 0, 0}, {8, 3, 0.5f});
    GameObject* soldier = rig.Figure("Soldier", {0, 0, -6}, "Enemy", 9);
    rig.Legs(soldier);
    auto* ai = soldier->Add<KitAICharacter>();
    // Player and soldier are 14 apart, well inside this range, so it is the wall alone that holds
    // the fire.
    ai->range = 20;
    soldier->SetActive(true);
    rig.Frames(5);
    EXPECT_EQ(ai->shotsFired(), 0);
    EXPECT_FALSE(ai->engaging());
    ASSERT_TRUE(rig.RunUntil([&] { return ai->shotsFired() > 0; }, 15));
    // The wall is 8 wide and centred on x = 0, so its ends are at 4 and -4.
    EXPECT_GT(std::fabs(soldier->transform().position().x), 3.5f);  // came out past the wall's end
}

TEST(KitAIRegistry, ListsEveryCharacterAndSwitchesThemAllOff) {
    TacticalRig rig;
    std::vector<GameObject*> soldiers;
    for (int i = 0; i < 3; ++i) {
        GameObject* s = rig.Figure("Soldier" + std::to_string(i), {float(i) * 3, 0, 0}, "Enemy");
        s->Add<KitAICharacter>();
        s->SetActive(true);
        soldiers.push_back(s);
    }
    soldiers[2]->SetActive(false);  // a wave not yet released
    rig.Frames(1);
    // The inactive soldier still counts: a character leaves the registry when destroyed, not when
    // switched off.
    EXPECT_EQ(KitAIRegistry::Count(), 3);

    KitAIRegistry::DisableAll();
    for (GameObject* s : soldiers) EXPECT_FALSE(s->activeSelf());
    rig.engine.Destroy(soldiers[0]);
    rig.Frames(1);
    EXPECT_EQ(KitAIRegistry::Count(), 2);
    // EnableAll does not restore the earlier state: the third soldier was already off before
    // DisableAll, yet is switched on too.
    KitAIRegistry::EnableAll();
    EXPECT_TRUE(soldiers[1]->activeSelf());
    EXPECT_TRUE(soldiers[2]->activeSelf());
}

TEST(CorpseRemover, DeletesItsObjectOnceEnabledForTheStayTime) {
    TacticalRig rig;
    GameObject* body = rig.engine.New("Body");
    auto* remover = body->Add<CorpseRemover>();
    remover->stayTime = 1;
    Ref<GameObject> alive(body);
    rig.Seconds(0.6f);
    remover->SetEnabled(false);  // the count stops ...
    rig.Seconds(2);
    EXPECT_TRUE(alive);
    remover->SetEnabled(true);  // ... and starts afresh
    // The earlier 0.6 plus this 0.9 would exceed the stay time of 1, so survival here proves the
    // count restarted. The last 0.2 brings the new count to 1.1.
    rig.Seconds(0.9f);
    EXPECT_TRUE(alive);
    rig.Seconds(0.2f);
    EXPECT_FALSE(alive);
}
