/*
 * Checks that the object pool hands out, takes back and forgets copies of a template correctly. A
 * copy moves from idle to taken with Take and back with Return, and leaves the pool for good when
 * it is destroyed, whether by EmptyAll, by game code or by a scene change. LifeCounter components
 * on the copies count their life-cycle calls, which shows whether a copy was reused or newly made.
 * Destruction is checked after an engine step.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitTestSupport.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/pool/ObjectPool.h"

using namespace sortie;
using kittest::LifeCounter;

namespace {

// Builds the template in memory, so the fixture needs no content folder. The scale of 2 differs
// from the default on purpose: the reuse test can then tell a scale restored from the template
// from one merely reset to 1.
TemplateRef BulletTemplate() {
    auto data = std::make_shared<TemplateData>();
    data->path = "Weapons/Bullet_MachineGun";
    data->displayPath = "content/resources/Weapons/Bullet_MachineGun.json";
    data->document = Json::parse(R"({"objects": [{"name": "Bullet", "scale": [2, 2, 2],
        "components": [{"type": "LifeCounter"}], "children": [{"name": "Trail"}]}]})");
    return TemplateRef(data);
}

struct PoolFixture : ::testing::Test {
    Engine engine;
    ObjectPool* pool = nullptr;
    void SetUp() override {
        pool = engine.New("Pool")->Add<ObjectPool>();
        ASSERT_TRUE(pool->Register("Bullet_MachineGun", BulletTemplate()));
    }
};

}  // namespace

TEST_F(PoolFixture, ReturnedCopyTakenAgainIsTheSameObjectReactivatedAtTheNewPose) {
    GameObject* first = pool->Take("Bullet_MachineGun", Vec3(1, 2, 3), math::Euler(Vec3(0, 90, 0)));
    ASSERT_NE(first, nullptr);
    auto* life = first->Find<LifeCounter>();
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_EQ(first->transform().parent(), nullptr);
    EXPECT_EQ(life->created, 1);
    EXPECT_EQ(life->enabled, 1);
    first->transform().SetLocalScale(Vec3(5));  // a tween left it grown

    engine.Step(0.1);
    EXPECT_TRUE(pool->Return(first));
    EXPECT_FALSE(first->activeInHierarchy());
    EXPECT_EQ(life->disabled, 1);
    EXPECT_FALSE(pool->Return(first));  // a second return is a no-op
    engine.Run(15, 0.1);                // past the tick scheduled while taken
    // The 15 steps cover 1.5 seconds. A count of 0 shows that returning the copy also silenced
    // work it had scheduled while it was out.
    EXPECT_EQ(life->ticks, 0);

    GameObject* again = pool->Take("Bullet_MachineGun", Vec3(-4, 0, 7), math::Euler(Vec3(0, 0, 0)));
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeInHierarchy());
    // Reuse must not create the copy a second time: created stays at 1 while enabled rises to 2.
    // Components therefore have to reset their per-use state when enabled, not when created.
    EXPECT_EQ(life->created, 1);
    EXPECT_EQ(life->enabled, 2);
    Vec3 p = again->transform().position();
    EXPECT_NEAR(p.x, -4, 1e-5);
    EXPECT_NEAR(p.z, 7, 1e-5);
    EXPECT_LT(math::Angle(again->transform().rotation(), math::Identity()), 0.01f);
    EXPECT_NEAR(again->transform().localScale().x, 2, 1e-5);  // the template's scale again
    EXPECT_EQ(pool->TakenCount("Bullet_MachineGun"), 1);
    EXPECT_EQ(pool->IdleCount("Bullet_MachineGun"), 0);
}

TEST_F(PoolFixture, EmptyAllDestroysTakenAndIdleCopies) {
    // Held through Ref because a Ref tests false once its object is destroyed; a raw pointer could
    // not be checked after that.
    Ref<GameObject> taken(pool->Take("Bullet_MachineGun", Vec3(0), math::Identity()));
    Ref<GameObject> idle(pool->Take("Bullet_MachineGun", Vec3(0), math::Identity()));
    pool->Return(idle.get());
    ASSERT_EQ(pool->TotalCount(), 2);

    pool->EmptyAll();
    // The pool's own count drops to 0 at once, before the step after which the objects themselves
    // are found gone.
    EXPECT_EQ(pool->TotalCount(), 0);
    EXPECT_TRUE(pool->PooledObjects().empty());
    engine.Step(0.02);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(idle);
    // The registration survives, so the next mission can take copies again.
    GameObject* fresh = pool->Take("Bullet_MachineGun", Vec3(0), math::Identity());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Find<LifeCounter>()->created, 1);
}

TEST_F(PoolFixture, CopyDestroyedByGameCodeLeavesTheRegistry) {
    GameObject* a = pool->Take("Bullet_MachineGun", Vec3(0), math::Identity());
    GameObject* b = pool->Take("Bullet_MachineGun", Vec3(0), math::Identity());
    // One copy is destroyed while taken and the other while idle, so both of the pool's lists have
    // to let go. Otherwise the next Take could hand out the dead idle copy.
    pool->Return(b);
    engine.Destroy(a);
    engine.Destroy(b);
    engine.Step(0.02);
    EXPECT_EQ(pool->TotalCount(), 0);
    GameObject* c = pool->Take("Bullet_MachineGun", Vec3(0), math::Identity());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->activeInHierarchy());
}

TEST_F(PoolFixture, BadRequestsAreRefusedAndChangeNothing) {
    LogSink::Instance().Clear();
    EXPECT_EQ(pool->Take("Bullet_Rifle", Vec3(0), math::Identity()), nullptr);
    EXPECT_TRUE(LogSink::Instance().Contains("Object pool \"Pool\" has nothing named \"Bullet_Rifle\""));

    EXPECT_FALSE(pool->Register("Bullet_MachineGun", BulletTemplate()));
    EXPECT_TRUE(LogSink::Instance().Contains("Object pool \"Pool\": \"Bullet_MachineGun\" is registered already"));
    // A null template is refused, and the name stays free.
    EXPECT_FALSE(pool->Register("Empty", TemplateRef()));
    EXPECT_FALSE(pool->IsRegistered("Empty"));

    GameObject* stranger = engine.New("Crate");
    // The static call is given no pool, so it has to tell from the object itself whether it came
    // from one.
    EXPECT_FALSE(ObjectPool::ReturnToPool(stranger));
    EXPECT_TRUE(LogSink::Instance().Contains("\"Crate\" was not taken from an object pool; left as it is"));
    EXPECT_TRUE(stranger->activeInHierarchy());
}

TEST_F(PoolFixture, CopyReturnsItselfAfterItsLifetime) {
    GameObject* bullet = pool->Take("Bullet_MachineGun", Vec3(0), math::Identity());
    bullet->Find<PooledObject>()->ReturnAfter(0.5f);
    // Four steps reach 0.4 seconds, short of the 0.5 second lifetime; two more reach 0.6 and are
    // past it.
    engine.Run(4, 0.1);
    EXPECT_TRUE(pool->IsTaken(bullet));
    engine.Run(2, 0.1);
    EXPECT_FALSE(pool->IsTaken(bullet));
    EXPECT_TRUE(pool->IsPooled(bullet));
}

TEST(ObjectPoolContent, AuthoredPoolPreloadsUnderTheTemplateNameAndGoesWithItsScene) {
    kittest::TempContent content("pool");
    content.Write("resources/Weapons/Bullet_MachineGun.json",
                  R"({"objects": [{"name": "Bullet", "components": [{"type": "LifeCounter"}]}]})");
    // No name is given for the pool entry, so it is registered under the last part of the template
    // path, Bullet_MachineGun.
    content.Write("scenes/Level.json", R"({"objects": [{"name": "Pool", "components": [
        {"type": "ObjectPool", "pools": [{"template": "Weapons/Bullet_MachineGun", "preload": 3}]}]}]})");
    content.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
    Engine engine(EngineConfig{.contentRoot = content.root()});
    ASSERT_TRUE(engine.LoadSceneNow("Level"));

    ObjectPool* pool = ObjectPool::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->IdleCount("Bullet_MachineGun"), 3);
    std::vector<GameObject*> copies = pool->PooledObjects();
    ASSERT_EQ(copies.size(), 3u);
    // Idle copies have not come to life yet.
    EXPECT_FALSE(copies[0]->activeInHierarchy());
    EXPECT_EQ(copies[0]->Find<LifeCounter>()->created, 0);

    Ref<GameObject> taken(pool->Take("Bullet_MachineGun", Vec3(0), math::Identity()));
    // Which of the three copies Take hands out is left open. If it was the first, the second must
    // still be idle.
    Ref<GameObject> idle(copies[0] == taken.get() ? copies[1] : copies[0]);
    ASSERT_TRUE(engine.LoadSceneNow("Menu"));
    engine.Step(0.02);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(idle);
    EXPECT_EQ(ObjectPool::Instance(), nullptr);
}
