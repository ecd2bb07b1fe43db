/*
 * Checks which enter, stay and exit calls two touching colliders report, by running small scenes
 * and comparing the logs their listeners keep. A test builds a scene, attaches ContactLog
 * listeners, steps the simulation, then reads the log stored under a listener's label, with
 * entries such as "crate.enter:floor"; trigger calls carry a t, as in "tenter". Collapsed folds a
 * run of stay calls into one entry with a *, so the expected lists do not depend on how many steps
 * a contact lasted. Where a test must act while a contact is being reported, it sets the
 * listener's then hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

using Calls = std::vector<std::string>;

TEST(PhysicsContacts, CrateLandingOnAFloorEntersOnceStaysAndExitsOnceWhenItSlidesOff) {
    PhysicsScene s;
    BoxCollider* floor = s.Box("floor", {0, -0.5f, 0}, {4, 1, 4});
    RigidBody* crate = s.Crate("crate", {0, 1.5f, 0});
    ContactLog* crateEars = s.Listen(crate, "crate");
    ContactLog* floorEars = s.Listen(floor, "floor");
    Vec3 impact{0};
    // The speed is copied during the enter call itself; after 40 steps lastCollision may describe
    // a later stay, with the crate at rest.
    crateEars->then = [&](const std::string& call, Collider&) {
        if (call == "enter") impact = crateEars->lastCollision.relativeVelocity;
    };

    s.Steps(40);
    EXPECT_EQ(Collapsed(s.logs["crate"]), (Calls{"crate.enter:floor", "crate.stay:floor*"}));
    EXPECT_EQ(Collapsed(s.logs["floor"]), (Calls{"floor.enter:crate", "floor.stay:crate*"}));
    // Seen from the crate: the floor came up at it at about the speed of a 1 m fall.
    EXPECT_NEAR(impact.y, 4.4f, 0.5f);
    // The two sides get mirrored views: the normal points toward the listener's own side, +y for
    // the crate and -y for the floor. The floor has no body, so the crate's collision names none.
    const Collision& onCrate = crateEars->lastCollision;
    ASSERT_FALSE(onCrate.contacts.empty());
    EXPECT_NEAR(onCrate.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_FALSE(onCrate.rigidbody);
    EXPECT_EQ(floorEars->lastCollision.rigidbody.get(), crate);
    EXPECT_NEAR(floorEars->lastCollision.contacts[0].normal.y, -1, 1e-3f);

    // The floor ends 2 m from the crate's centre, so this speed carries it over the edge. A
    // contact that broke and came back during the slide would add a second enter and fail the
    // lists below.
    crate->SetVelocity({7, 0, 0});
    s.Steps(60);
    EXPECT_EQ(Collapsed(s.logs["crate"]), (Calls{"crate.enter:floor", "crate.stay:floor*", "crate.exit:floor"}));
    EXPECT_EQ(Collapsed(s.logs["floor"]), (Calls{"floor.enter:crate", "floor.stay:crate*", "floor.exit:crate"}));
    EXPECT_LT(crate->position().y, -1);
}

TEST(PhysicsContacts, BallFallingThroughATriggerEntersAndExitsOnceAndStaticsStayQuiet) {
    PhysicsScene s;
    BoxCollider* zone = s.Box("zone", {0, 5, 0}, {2, 2, 2}, 0, true);
    // Its near side is at x = 0.55 and the ball reaches to x = 0.25, so they never meet. An entry
    // for it in the zone's log would break the exact comparison.
    s.Box("statue", {0.8f, 5, 0}, {0.5f, 0.5f, 0.5f});  // static, inside the trigger
    GameObject* ball = s.Object("ball", {0, 8, 0});
    ball->Add<RigidBody>();
    ball->Add<SphereCollider>()->radius = 0.25f;
    ball->SetActive(true);
    s.Listen(ball->Find<Collider>(), "ball");
    s.Listen(zone, "zone");

    // The ball touches the zone with its centre at y = 6.25 and leaves it at y = 3.75, about 0.6 s
    // and 0.93 s into the fall; 80 steps of 0.02 s cover both.
    s.Steps(80);
    EXPECT_EQ(Collapsed(s.logs["ball"]), (Calls{"ball.tenter:zone", "ball.tstay:zone*", "ball.texit:zone"}));
    EXPECT_EQ(Collapsed(s.logs["zone"]), (Calls{"zone.tenter:ball", "zone.tstay:ball*", "zone.texit:ball"}));
    EXPECT_LT(ball->transform().position().y, 3);  // triggers do not hold anything up
}

TEST(PhysicsContacts, CallbackThatRemovesTheOtherSideLeavesTheSurvivorOneExit) {
    struct Case {
        const char* what;
        bool trigger;
        bool destroy;  // or disable the collider
    };
    const Case cases[] = {
        {"collision, destroyed", false, true},
        {"collision, disabled", false, false},
        {"trigger, destroyed", true, true},
        {"trigger, disabled", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        BoxCollider* pad = s.Box("pad", {0, -0.5f, 0}, {4, 1, 4}, 0, c.trigger);
        RigidBody* victim = s.Crate("victim", {0, 0.6f, 0});
        // This handle turns empty when the object is destroyed, so the case can check the outcome
        // at the end without reading a dead pointer.
        Ref<GameObject> victimObject(&victim->gameObject());
        ContactLog* ears = s.Listen(pad, "pad");
        s.Listen(victim, "victim");
        ears->then = [&](const std::string& call, Collider& other) {
            if (call != "enter" && call != "tenter") return;
            if (c.destroy) s.engine.Destroy(&other.gameObject());
            else other.SetEnabled(false);
        };
        s.Steps(30);
        const std::string kind = c.trigger ? "t" : "";
        // Compared without Collapsed: a stay between the two calls or a second exit fails the
        // case.
        EXPECT_EQ(s.logs["pad"], (Calls{"pad." + kind + "enter:victim", "pad." + kind + "exit:victim"}));
        // The victim's log may or may not hold its own enter; both are accepted, and an exit is
        // ruled out.
        for (const std::string& e : s.logs["victim"]) EXPECT_EQ(e.find("exit"), std::string::npos) << e;
        EXPECT_EQ(static_cast<bool>(victimObject), !c.destroy);
        EXPECT_EQ(s.world.TouchingPairCount(), 0u);
    }
}

TEST(PhysicsContacts, TriggerRidingAKinematicBodyFiresOnStaticsAndTellsTheBody) {
    PhysicsScene s;
    s.Box("barrel", {3, 0, 0}, {1, 1, 1});
    GameObject* truck = s.Object("truck", {0, 0, 0});
    RigidBody* body = truck->Add<RigidBody>();
    body->isKinematic = true;
    // The truck's object has no collider of its own, so what the truck hears has to come from this
    // child.
    GameObject* sensor = s.Object("sensor", {0, 0, 0}, 0, truck);
    auto* field = sensor->Add<SphereCollider>();
    field->isTrigger = true;
    sensor->SetActive(true);
    truck->SetActive(true);
    s.Listen(body, "truck");
    s.Listen(field, "sensor");
    // The body ends at x = 6 and the barrel spans x = 2.5 to 3.5, so the sensor goes in at one
    // side and out at the other.
    for (int i = 1; i <= 60; ++i) {
        body->MovePosition({i * 0.1f, 0, 0});  // drives through the barrel and past it
        s.Steps(1);
    }
    EXPECT_EQ(field->attachedRigidbody(), body);
    EXPECT_EQ(Collapsed(s.logs["sensor"]), (Calls{"sensor.tenter:barrel", "sensor.tstay:barrel*", "sensor.texit:barrel"}));
    EXPECT_EQ(Collapsed(s.logs["truck"]), (Calls{"truck.tenter:barrel", "truck.tstay:barrel*", "truck.texit:barrel"}));
}

TEST(PhysicsContacts, LayerRulesAndIgnoredPairsLetBodiesPassThrough) {
    struct Case {
        const char* what;
        int crateLayer;
        bool ignoreLayers;
        bool ignorePair;
        bool childCollider;  // the crate's shape sits on a child object (a compound)
        bool rests;
    };
    // The compound row without a rule comes after rows that ignored the layers or the pair, so it
    // would fail if such a setting outlived its scene.
    const Case cases[] = {
        {"no rule", 8, false, false, false, true},
        {"layers 8 and 9 ignore each other", 8, true, false, false, false},
        {"another layer still collides", 7, true, false, false, true},
        {"the two colliders ignore each other", 8, false, true, false, false},
        {"compound: no rule", 8, false, false, true, true},
        {"compound: layers ignore each other", 8, true, false, true, false},
        {"compound: the child ignores the floor", 8, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        BoxCollider* floor = s.Box("floor", {0, -0.5f, 0}, {4, 1, 4}, 9);
        if (c.ignoreLayers) Physics::IgnoreLayerCollision(8, 9);
        RigidBody* crate = nullptr;
        if (c.childCollider) {
            GameObject* o = s.Object("crate", {0, 1, 0}, c.crateLayer);
            crate = o->Add<RigidBody>();
            GameObject* shell = s.Object("shell", {0, 1, 0}, c.crateLayer, o);
            shell->Add<BoxCollider>();
            shell->SetActive(true);
            o->SetActive(true);
        } else {
            crate = s.Crate("crate", {0, 1, 0}, c.crateLayer);
        }
        // Finds the collider on the crate itself or, for a compound, the one on the shell.
        if (c.ignorePair) Physics::IgnoreCollision(crate->gameObject().FindInChildren<Collider>(), floor);
        s.Listen(crate, "crate");
        s.Steps(50);
        // A resting 1 m crate has its centre at y = 0.5, while one that passes through has fallen
        // for a second and is far below the floor, so 0.4 separates them.
        EXPECT_EQ(crate->position().y > 0.4f, c.rests);
        EXPECT_EQ(s.logs["crate"].empty(), !c.rests);
    }
}

TEST(PhysicsContacts, ChildColliderContactsReachTheBodysObjectToo) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {4, 1, 4});
    GameObject* table = s.Object("table", {0, 1, 0});
    table->Add<RigidBody>();
    table->Add<BoxCollider>()->size = {1, 0.1f, 1};
    // The leg spans y = 0.05 to 0.95 and the table top begins at 0.95. The whole drops 0.05 m onto
    // the leg, and the table's own box stays clear of the floor.
    GameObject* leg = s.Object("leg", {0, 0.5f, 0}, 0, table);
    leg->Add<BoxCollider>()->size = {0.8f, 0.9f, 0.8f};
    leg->SetActive(true);
    table->SetActive(true);
    ContactLog* onBody = s.Listen(table->Find<Collider>(), "table");
    s.Listen(leg->Find<Collider>(), "leg");

    s.Steps(30);
    EXPECT_EQ(Collapsed(s.logs["leg"]), (Calls{"leg.enter:floor", "leg.stay:floor*"}));
    EXPECT_EQ(Collapsed(s.logs["table"]), (Calls{"table.enter:floor", "table.stay:floor*"}));
    // The listener sits on the table, yet the collision names the shape that touched.
    EXPECT_EQ(onBody->lastCollision.thisCollider.get(), leg->Find<Collider>());
    EXPECT_NEAR(table->transform().position().y, 0.95f, 0.02f);  // standing on its leg
}
