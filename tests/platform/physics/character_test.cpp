#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

using Calls = std::vector<std::string>;

namespace {

// A walker 2 m tall, feet at the object's origin, on a large floor whose top is y = 0.
class WalkerScene : public PhysicsScene {
public:
    WalkerScene() {
        floor = Box("floor", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* o = Object("walker", {0, 0.1f, 0});
        mover = o->Add<CharacterMover>();
        mover->center = {0, 1, 0};
        o->SetActive(true);
        ears = Listen(mover, "walker");
    }
    // Walks at `speed` for `frames` frames, falling under gravity.
    void Walk(Vec3 speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            mover->SimpleMove(speed);
            engine.Step(0.02);
        }
    }
    Vec3 feet() const { return mover->transform().position(); }

    BoxCollider* floor;
    CharacterMover* mover;
    ContactLog* ears;
    const Calls& log = logs["walker"];
};

}  // namespace

TEST(CharacterMover, SettlesOnTheFloorAndIsGrounded) {
    WalkerScene s;
    EXPECT_FALSE(s.mover->isGrounded());
    s.Walk({0, 0, 0}, 20);
    EXPECT_TRUE(s.mover->isGrounded());
    EXPECT_NEAR(s.feet().y, s.mover->skinWidth, 0.01f);
    // Walking keeps it on the ground.
    s.Walk({3, 0, 0}, 20);
    EXPECT_TRUE(s.mover->isGrounded());
    EXPECT_NEAR(s.feet().x, 1.2f, 0.05f);
    EXPECT_NEAR(s.mover->velocity().x, 3, 0.1f);
    // Walking off the floor's edge it falls.
    s.mover->transform().SetPosition({19.8f, 0.02f, 0});
    s.Walk({5, 0, 0}, 30);
    EXPECT_FALSE(s.mover->isGrounded());
    EXPECT_LT(s.feet().y, -1);
}

TEST(CharacterMover, WalkingIntoAWallSlidesAlongItAndReportsTheHit) {
    WalkerScene s;
    BoxCollider* wall = s.Box("wall", {3, 2, 0}, {1, 4, 40});  // its face at x = 2.5
    s.Walk({0, 0, 0}, 5);
    s.Walk({4, 0, 4}, 60);
    EXPECT_NEAR(s.feet().x, 2.5f - 0.5f - s.mover->skinWidth, 0.02f);
    EXPECT_GT(s.feet().z, 4.0f);  // kept going along the wall
    EXPECT_TRUE(s.mover->collisionFlags() & kCollisionSides);
    EXPECT_TRUE(s.mover->isGrounded());
    bool hitWall = false;
    for (const ControllerHit& h : s.ears->hits) {
        if (h.collider.get() != wall) continue;
        hitWall = true;
        EXPECT_NEAR(h.normal.x, -1, 1e-3f);
        EXPECT_EQ(h.controller.get(), s.mover);
    }
    EXPECT_TRUE(hitWall);
    // Walking along a wall is no collision for the wall: statics report nothing.
    EXPECT_TRUE(s.log.empty());
}

TEST(CharacterMover, ClimbsLedgesUpToItsStepOffset) {
    struct Case {
        const char* what;
        float ledge;
        bool climbs;
    };
    const Case cases[] = {{"a kerb", 0.2f, true}, {"a crate", 0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerScene s;
        s.Box("ledge", {0, c.ledge / 2, 3}, {4, c.ledge, 2});  // from z = 2 to 4
        s.Walk({0, 0, 0}, 5);
        s.Walk({0, 0, 3}, 50);
        if (c.climbs) {
            EXPECT_GT(s.feet().z, 2.5f);
            EXPECT_NEAR(s.feet().y, c.ledge + s.mover->skinWidth, 0.03f);
        } else {
            EXPECT_NEAR(s.feet().z, 2 - 0.5f - s.mover->skinWidth, 0.03f);
            EXPECT_NEAR(s.feet().y, s.mover->skinWidth, 0.03f);
        }
    }
}

TEST(CharacterMover, WalkingThroughATriggerEntersAndExitsOnceOnBothSides) {
    WalkerScene s;
    BoxCollider* zone = s.Box("zone", {0, 1, 5}, {3, 2, 1}, 0, true);
    s.Listen(zone, "zone");
    s.Walk({0, 0, 0}, 5);
    s.Walk({0, 0, 4}, 100);  // 8 m: through the zone and out
    EXPECT_EQ(Collapsed(s.log), (Calls{"walker.tenter:zone", "walker.tstay:zone*", "walker.texit:zone"}));
    EXPECT_EQ(Collapsed(s.logs["zone"]), (Calls{"zone.tenter:walker", "zone.tstay:walker*", "zone.texit:walker"}));
}

TEST(CharacterMover, IgnoredCollidersAndLayersDoNotBlockIt) {
    WalkerScene s;
    BoxCollider* corpse = s.Box("corpse", {0, 1, 3}, {4, 2, 0.5f}, 22);
    s.Walk({0, 0, 0}, 5);
    Physics::IgnoreCollision(s.mover, corpse);
    s.Walk({0, 0, 4}, 40);
    EXPECT_GT(s.feet().z, 3.0f);
    // Ignoring a layer works the same way.
    s.mover->transform().SetPosition({10, 0.02f, 0});
    s.Box("ghostWall", {10, 1, 3}, {4, 2, 0.5f}, 23);
    Physics::IgnoreLayerCollision(0, 23);
    s.Walk({0, 0, 4}, 40);
    EXPECT_GT(s.feet().z, 3.0f);
}

TEST(CharacterMover, JumpStopsUnderACeilingAndCrouchEndsOnlyWhereThereIsRoom) {
    WalkerScene s;
    s.Box("ceiling", {0, 3, 0}, {4, 1, 4});  // its underside at y = 2.5
    s.Walk({0, 0, 0}, 5);
    EXPECT_TRUE(s.mover->CanResizeTo(2.2f));
    EXPECT_FALSE(s.mover->CanResizeTo(3.0f));

    int flags = s.mover->Move({0, 1, 0});
    EXPECT_TRUE(flags & kCollisionAbove);
    EXPECT_FALSE(s.mover->isGrounded());
    EXPECT_NEAR(s.feet().y, 2.5f - 2 - s.mover->skinWidth, 0.02f);
    s.Walk({0, 0, 0}, 30);  // falls back
    EXPECT_TRUE(s.mover->isGrounded());

    // Crouched, it fits under a lower beam that a standing walker cannot pass.
    s.Box("beam", {0, 1.75f, 3}, {4, 0.5f, 1});  // underside at y = 1.5, from z = 2.5 to 3.5
    s.Walk({0, 0, 3}, 50);
    EXPECT_LT(s.feet().z, 2.5f);
    s.mover->height = 1.2f;
    s.mover->center = {0, 0.6f, 0};
    s.Walk({0, 0, 3}, 20);
    EXPECT_GT(s.feet().z, 2.9f);
    EXPECT_FALSE(s.mover->CanResizeTo(2.0f));
}
