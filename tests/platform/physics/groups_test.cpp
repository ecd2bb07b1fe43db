// Part groups: an animated ragdoll's parts ride in one object, and shots,
// blasts and contacts still find each part as its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/Ragdoll.h"
#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

constexpr int kPartLayer = 22;

// A figure of three kinematic parts under a root with a ragdoll: a torso,
// a head whose sphere sits above its object's origin, a leg.
struct Figure {
    GameObject* root = nullptr;
    Ragdoll* ragdoll = nullptr;
    struct Part {
        std::string name;
        GameObject* object = nullptr;
        Collider* collider = nullptr;
        RigidBody* body = nullptr;
    };
    std::vector<Part> parts;

    const Part& operator[](const std::string& name) const {
        return *std::find_if(parts.begin(), parts.end(), [&](const Part& p) { return p.name == name; });
    }
    // Where the part's shape is centred.
    Vec3 Centre(const std::string& name) const {
        const Part& p = (*this)[name];
        return p.object->transform().TransformPoint(name == "Head" ? Vec3(0, 0.1f, 0) : Vec3(0));
    }
};

Figure MakeFigure(PhysicsScene& s, Vec3 at) {
    Figure f;
    f.root = s.Object("Soldier", at);
    f.ragdoll = f.root->Add<Ragdoll>();
    struct PartAt { const char* name; Vec3 local; };
    for (const PartAt& part : {PartAt{"Torso", {0, 1.3f, 0}}, PartAt{"Head", {0, 1.75f, 0}}, PartAt{"Leg", {0, 0.5f, 0}}}) {
        Figure::Part p;
        p.name = part.name;
        p.object = s.Object(part.name, at + part.local, kPartLayer, f.root);
        p.body = p.object->Add<RigidBody>();
        p.body->isKinematic = true;
        p.body->useGravity = false;
        if (p.name == "Head") {
            auto* ball = p.object->Add<SphereCollider>();
            ball->radius = 0.12f;
            ball->center = Vec3(0, 0.1f, 0);
            p.collider = ball;
        } else {
            auto* box = p.object->Add<BoxCollider>();
            box->size = p.name == "Torso" ? Vec3(0.4f, 0.6f, 0.25f) : Vec3(0.15f, 0.8f, 0.15f);
            p.collider = box;
        }
        p.object->SetActive(true);
        f.parts.push_back(p);
    }
    f.root->SetActive(true);
    return f;
}

// A ray from the side, level with `point`, toward it.
std::optional<RaycastHit> ShotAt(Vec3 point) {
    return Physics::Raycast(point + Vec3(-5, 0, 0), Vec3(1, 0, 0), 10, LayerBit(kPartLayer));
}

}  // namespace

TEST(PhysicsPartGroups, AnAnimatedFigureIsOneObjectAndEveryShotFindsThePartItAimsAt) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Figure f = MakeFigure(s, {2, 0, 3});
    s.Steps(1);
    EXPECT_EQ(s.world.GroupCount(), 1u);
    EXPECT_EQ(s.world.GroupedBodyCount(), 3u);
    EXPECT_EQ(s.world.BodyCount(), 3u);
    EXPECT_EQ(s.world.BulletObjectCount(), 2u) << "the floor and the figure";
    for (const Figure::Part& p : f.parts) EXPECT_TRUE(p.body->isInWorld()) << p.name;

    auto eachPartIsHit = [&](const char* when) {
        for (const Figure::Part& p : f.parts) {
            SCOPED_TRACE(std::string(when) + ": " + p.name);
            auto hit = ShotAt(f.Centre(p.name));
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->collider.get(), p.collider);
            EXPECT_EQ(hit->rigidbody.get(), p.body);
            const Bounds b = p.collider->bounds();
            EXPECT_LT(glm::distance((b.min + b.max) * 0.5f, f.Centre(p.name)), 1e-3f);
        }
    };
    eachPartIsHit("standing");

    // The animation turns the head aside and the figure walks on, between
    // steps: shots find the parts where they are now.
    const Vec3 headWas = f.Centre("Head");
    f["Head"].object->transform().SetLocalPosition({0.3f, 1.7f, 0.2f});
    f.root->transform().SetPositionAndRotation({4, 0, 3}, glm::angleAxis(0.5f, Vec3(0, 1, 0)));
    eachPartIsHit("moved");
    auto emptied = Physics::Raycast(headWas + Vec3(0, 0, -5), Vec3(0, 0, 1), 10, LayerBit(kPartLayer));
    EXPECT_FALSE(emptied.has_value()) << "the head is still seen where it was";
    s.Steps(3);
    eachPartIsHit("stepped");

    // A blast covering the figure reaches every part once.
    std::vector<Collider*> reached = Physics::OverlapSphere(f.root->transform().position() + Vec3(0, 1, 0), 3,
                                                            LayerBit(kPartLayer));
    EXPECT_EQ(reached.size(), 3u);
    for (const Figure::Part& p : f.parts)
        EXPECT_EQ(std::count(reached.begin(), reached.end(), p.collider), 1) << p.name;

    // A part switched off is gone from the object; one switched on comes back in.
    f["Head"].object->SetActive(false);
    EXPECT_FALSE(ShotAt(f.Centre("Head")).has_value());
    EXPECT_EQ(s.world.GroupedBodyCount(), 2u);
    f["Head"].object->SetActive(true);
    s.Steps(1);
    auto head = ShotAt(f.Centre("Head"));
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->collider.get(), f["Head"].collider);
}

TEST(PhysicsPartGroups, LetGoOrMadeDynamicAPartFallsAsABodyOfItsOwn) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Figure f = MakeFigure(s, {0, 0, 0});
    s.Steps(1);
    ASSERT_EQ(s.world.GroupedBodyCount(), 3u);

    // A blast's way: made dynamic and pushed in one go, it leaves at once.
    RigidBody* leg = f["Leg"].body;
    leg->isKinematic = false;
    leg->useGravity = true;
    leg->AddForce({0, 40, 0}, ForceMode::Impulse);
    EXPECT_EQ(s.world.GroupedBodyCount(), 2u);
    const float legFrom = leg->transform().position().y;
    s.Steps(5);
    EXPECT_GT(leg->transform().position().y, legFrom + 0.5f);

    // Made dynamic with no call at all: out within four steps, and falling.
    RigidBody* torso = f["Torso"].body;
    torso->isKinematic = false;
    torso->useGravity = true;
    s.Steps(4);
    EXPECT_EQ(s.world.GroupedBodyCount(), 1u);
    const float torsoFrom = torso->transform().position().y;
    s.Steps(10);
    EXPECT_LT(torso->transform().position().y, torsoFrom - 0.1f);

    // The ragdoll let go: every part its own body; taken back, all ride together again.
    f.ragdoll->SetSimulated(true);
    EXPECT_EQ(s.world.GroupedBodyCount(), 0u);
    EXPECT_EQ(s.world.GroupCount(), 0u);
    s.Steps(1);
    EXPECT_EQ(s.world.BulletObjectCount(), 4u);
    f.ragdoll->SetSimulated(false);
    s.Steps(1);
    EXPECT_EQ(s.world.GroupedBodyCount(), 3u);
    EXPECT_EQ(s.world.BulletObjectCount(), 2u);

    // The figure goes: nothing of it stays behind.
    s.engine.Destroy(f.root);
    s.Steps(1);
    EXPECT_EQ(s.world.GroupCount(), 0u);
    EXPECT_EQ(s.world.BodyCount(), 0u);
    EXPECT_EQ(s.world.BulletObjectCount(), 1u);
}

TEST(PhysicsPartGroups, ContactsAndTriggersNameTheirPart) {
    PhysicsScene s;
    s.Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    Figure f = MakeFigure(s, {0, 0, 0});
    s.Steps(1);
    // A ball dropped on the torso beside the head, and a trigger around the head.
    GameObject* ballObject = s.Object("ball", {0.18f, 2.5f, 0}, 0);
    ballObject->Add<SphereCollider>()->radius = 0.05f;
    auto* ballBody = ballObject->Add<RigidBody>();
    ballBody->mass = 0.2f;
    ContactLog* ball = s.Listen(ballBody, "ball");
    ballObject->SetActive(true);
    s.Listen(s.Box("zone", f.Centre("Head"), Vec3(0.3f), 0, /*trigger=*/true), "zone");
    s.Steps(40);
    // What each heard of the figure (the ball falls through the trigger too).
    auto about = [&](const std::string& label, const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& e : s.logs[label])
            if (e.find(":" + part) != std::string::npos) out.push_back(e);
        return Collapsed(out);
    };
    ASSERT_FALSE(about("ball", "Torso").empty());
    EXPECT_EQ(about("ball", "Torso").front(), "ball.enter:Torso");
    EXPECT_TRUE(about("ball", "Head").empty());
    EXPECT_EQ(ball->lastCollision.rigidbody.get(), f["Torso"].body);
    EXPECT_EQ(about("zone", "Head"), (std::vector<std::string>{"zone.tenter:Head", "zone.tstay:Head*"}));
    EXPECT_TRUE(about("zone", "Torso").empty());

    // The figure walks away: the trigger hears the head leave.
    f.root->transform().SetPosition({5, 0, 0});
    s.Steps(3);
    EXPECT_EQ(about("zone", "Head"),
              (std::vector<std::string>{"zone.tenter:Head", "zone.tstay:Head*", "zone.texit:Head"}));
}
