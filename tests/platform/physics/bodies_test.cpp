#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

RigidBody* FloatingCrate(PhysicsScene& s, Vec3 at, float mass = 1) {
    RigidBody* b = s.Crate("crate", at);
    b->useGravity = false;
    b->mass = mass;
    b->angularDrag = 0;
    s.world.SyncTransforms();
    return b;
}

}  // namespace

TEST(PhysicsBodies, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, for 10 units on a 2 kg crate
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsScene s;
        RigidBody* crate = FloatingCrate(s, {0, 0, 0}, 2);
        s.Steps(1);  // settings take effect at a step
        crate->AddForce({10, 0, 0}, c.mode);
        s.Steps(1);
        EXPECT_NEAR(crate->velocity().x, c.expectedSpeed, 1e-4f);
        EXPECT_NEAR(crate->velocity().y, 0, 1e-6f);
    }
}

TEST(PhysicsBodies, PushRightAfterASettingChangeUsesTheNewSettings) {
    PhysicsScene s;
    RigidBody* part = FloatingCrate(s, {0, 0, 0});
    part->isKinematic = true;
    s.Steps(1);
    // A ragdoll part is let go and struck in the same frame.
    part->isKinematic = false;
    part->mass = 4;
    part->AddForce({8, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(part->velocity().x, 2, 1e-4f);
    s.Steps(1);
    EXPECT_GT(part->transform().position().x, 0.03f);
}

TEST(PhysicsBodies, ExplosionPushesAwayAndUpwardsWithFalloff) {
    struct Case {
        const char* what;
        Vec3 crateAt;
        float upwardsModifier;
        float expectX;  // sign of the push along x (0: none)
        bool lifted;
    };
    const Case cases[] = {
        {"right of the blast", {2, 0, 0}, 0, 1, false},
        {"right, with an upwards modifier", {2, 0, 0}, 1, 1, true},
        {"left, with an upwards modifier", {-2, 0, 0}, 1, -1, true},
        {"beyond the radius", {6, 0, 0}, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        RigidBody* crate = FloatingCrate(s, c.crateAt);
        crate->AddExplosionForce(500, {0, 0, 0}, 5, c.upwardsModifier);
        s.Steps(1);
        Vec3 v = crate->velocity();
        if (c.expectX == 0) {
            EXPECT_EQ(v, Vec3(0));
            continue;
        }
        EXPECT_GT(v.x * c.expectX, 0.5f);
        if (c.lifted) EXPECT_GT(v.y, 0.5f * std::abs(v.x) * 0.9f);  // aimed from 1 m below, 2 m away
        else EXPECT_NEAR(v.y, 0, 1e-4f);
    }
    // Closer means harder: the falloff is linear in the distance.
    PhysicsScene s;
    RigidBody* near = FloatingCrate(s, {1, 0, 0});
    RigidBody* far = FloatingCrate(s, {-3, 0, 0});
    near->AddExplosionForce(500, {0, 0, 0}, 5);
    far->AddExplosionForce(500, {0, 0, 0}, 5);
    s.Steps(1);
    // The near face is 0.5 m away (falloff 0.9), the far crate's 2.5 m (0.5).
    EXPECT_NEAR(near->velocity().x / -far->velocity().x, 0.9f / 0.5f, 0.01f);
}

TEST(PhysicsBodies, TransformsFollowTheSimulationAndTheSimulationFollowsCode) {
    PhysicsScene s;
    RigidBody* crate = s.Crate("crate", {0, 10, 0});
    s.Steps(25);  // half a second of falling
    Transform& t = crate->transform();
    EXPECT_NEAR(t.position().y, 10 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_EQ(t.position(), crate->position());

    // Code moves the object: the body jumps there and keeps falling from there.
    t.SetPosition({5, 20, 0});
    s.Steps(1);
    EXPECT_NEAR(crate->position().x, 5, 1e-4f);
    EXPECT_NEAR(crate->position().y, 20, 0.2f);
    EXPECT_LT(crate->velocity().y, -4);
}

TEST(PhysicsBodies, KinematicBodyTravelsToItsTargetAndShovesWhatIsInTheWay) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    RigidBody* pusher = s.Crate("pusher", {-2, 0.5f, 0});
    pusher->isKinematic = true;
    RigidBody* crate = s.Crate("crate", {0, 0.5f, 0});
    s.Steps(5);
    for (int i = 1; i <= 50; ++i) {
        pusher->MovePosition({-2 + i * 0.05f, 0.5f, 0});
        s.Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 0.5f, 1e-4f);
    EXPECT_GT(crate->position().x, 1.3f);
    EXPECT_NEAR(pusher->velocity().x, 2.5f, 0.1f);  // 5 cm per 20 ms step

    // Told nothing more, it stands still; put somewhere by code (as an
    // animated bone is), it jumps there with no velocity, and a ray finds it
    // there and no longer where it stood.
    s.Steps(1);
    EXPECT_EQ(pusher->velocity(), Vec3(0));
    pusher->transform().SetPosition({0.5f, 0.5f, 1.15f});
    s.Steps(1);
    EXPECT_EQ(pusher->velocity(), Vec3(0));
    EXPECT_EQ(pusher->angularVelocity(), Vec3(0));
    auto hit = Physics::Raycast({0.5f, 3, 1.15f}, {0, -1, 0}, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name, "pusher");
    EXPECT_NEAR(hit->point.y, 1, 1e-3f);
    auto missed = Physics::Raycast({0.5f, 3, 0.55f}, {0, -1, 0}, 5);  // just past its old side
    ASSERT_TRUE(missed);
    EXPECT_NE(missed->gameObject->name, "pusher");
}

TEST(PhysicsBodies, AddingABodyToAColliderMakesItFallAndRemovingItLeavesItStatic) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    BoxCollider* gun = s.Box("gun", {0, 3, 0}, {1, 1, 1});
    s.Steps(5);
    EXPECT_NEAR(gun->transform().position().y, 3, 1e-6f);

    auto* body = gun->gameObject().Add<RigidBody>();
    body->mass = 100;
    s.Steps(60);
    EXPECT_NEAR(gun->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(gun->attachedRigidbody(), body);

    gun->transform().SetPosition({0, 3, 0});
    body->SetEnabled(false);
    s.Steps(20);
    EXPECT_NEAR(gun->transform().position().y, 3, 1e-6f);
    EXPECT_EQ(gun->attachedRigidbody(), nullptr);
    EXPECT_NEAR(Physics::Raycast({0, 10, 0}, {0, -1, 0})->distance, 6.5f, 1e-3f);
}

TEST(PhysicsBodies, SleepingCrateWakesWhenItsFloorIsSwitchedOffOrMovedAway) {
    for (bool disable : {true, false}) {
        SCOPED_TRACE(disable ? "switched off" : "moved away");
        PhysicsScene s;
        BoxCollider* floor = s.Box("floor", {0, -0.5f, 0}, {4, 1, 4});
        RigidBody* crate = s.Crate("crate", {0, 0.5f, 0});
        s.Steps(200);
        ASSERT_TRUE(crate->IsSleeping());
        if (disable) floor->SetEnabled(false);
        else floor->transform().SetPosition({10, -0.5f, 0});
        s.Steps(25);
        EXPECT_FALSE(crate->IsSleeping());
        EXPECT_LT(crate->position().y, -0.5f);
    }
}
