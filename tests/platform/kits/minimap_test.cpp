#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/minimap/Minimap.h"

using namespace sortie;

namespace {
// Stands in for the game's side: counts the minimap's calls.
struct HookProbe : KitHooks {
    int shown = 0, removed = 0;
    void MinimapItemShown(GameObject&) override { ++shown; }
    void MinimapItemRemoved(GameObject&) override { ++removed; }
};

// A player at the origin facing east (+X) and a map reaching 50 units.
struct MinimapFixture : ::testing::Test {
    HookProbe probe;  // outlives the engine, which reports to it while shutting down
    Engine engine;
    GameObject* player = nullptr;
    Minimap* map = nullptr;
    void SetUp() override {
        InstallKitHooks(&probe);
        player = engine.New("Player");
        player->tag = "Player";
        player->transform().SetEulerAngles(Vec3(0, 90, 0));
        map = engine.New("HUD")->Add<Minimap>();
        map->range = 50;
    }
    MinimapItem* Item(Vec3 at) {
        GameObject* o = engine.New("Enemy");
        o->transform().SetPosition(at);
        return o->Add<MinimapItem>();
    }
};
}  // namespace

TEST_F(MinimapFixture, IconsSitAroundThePlayerWithItsFacingUp) {
    MinimapItem* ahead = Item(Vec3(10, 0, 0));
    MinimapItem* south = Item(Vec3(0, 3, -20));  // to the player's right; height does not count
    MinimapItem* far = Item(Vec3(-200, 0, 0));
    MinimapItem* hiddenFar = Item(Vec3(0, 0, 200));
    hiddenFar->keepOnEdge = false;
    engine.Step(0.02);
    ASSERT_EQ(map->Marks().size(), 3u);
    EXPECT_NEAR(map->MarkOf(ahead)->mapPosition.x, 0, 1e-5);
    EXPECT_NEAR(map->MarkOf(ahead)->mapPosition.y, 0.2f, 1e-5);
    EXPECT_NEAR(map->MarkOf(south)->offset.x, 20, 1e-4);
    EXPECT_NEAR(map->MarkOf(south)->offset.y, 0, 1e-4);
    const MinimapMark* pinned = map->MarkOf(far);
    EXPECT_TRUE(pinned->onEdge);
    EXPECT_NEAR(pinned->mapPosition.y, -1, 1e-5);  // behind the player, on the rim
    EXPECT_EQ(map->MarkOf(hiddenFar), nullptr);
}

TEST_F(MinimapFixture, ItemAnnouncesItselfOnItsFirstFrameAndItsRemovalAtOnce) {
    MinimapItem* item = Item(Vec3(5, 0, 0));
    GameObject* enemy = &item->gameObject();
    MinimapItem* other = Item(Vec3(6, 0, 0));
    engine.Step(0.02);
    EXPECT_EQ(probe.shown, 2);
    ASSERT_NE(map->MarkOf(item), nullptr);

    item->DestroyItem();
    map->Refresh();  // before the frame ends
    EXPECT_EQ(map->MarkOf(item), nullptr);
    EXPECT_EQ(probe.removed, 1);
    item->DestroyItem();
    engine.Step(0.02);
    EXPECT_EQ(probe.removed, 1);
    EXPECT_EQ(enemy->Find<MinimapItem>(), nullptr);

    engine.Destroy(&other->gameObject());  // the icon goes with its object too
    engine.Step(0.02);
    EXPECT_EQ(probe.removed, 2);
}

TEST_F(MinimapFixture, DisabledOrInactiveItemsHaveNoIcon) {
    MinimapItem* item = Item(Vec3(5, 0, 0));
    item->SetEnabled(false);
    engine.Step(0.02);
    EXPECT_TRUE(map->Marks().empty());
    item->SetEnabled(true);
    engine.Step(0.02);
    EXPECT_EQ(map->Marks().size(), 1u);
    item->gameObject().SetActive(false);
    engine.Step(0.02);
    EXPECT_TRUE(map->Marks().empty());
}
