#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/physics/Joint.h"
#include "platform/physics/Ragdoll.h"
#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

// A kinematic 1 m cube held at `at`, and a dynamic one hanging 1.2 m under
// it by a joint whose pivot sits between the two.
struct Hanging {
    RigidBody* top = nullptr;
    RigidBody* bottom = nullptr;
    Joint* joint = nullptr;
};

enum class Kind { Hinge, ConeTwist, Fixed };

Hanging Hang(PhysicsScene& s, Kind kind, Vec3 at = {0, 5, 0}) {
    Hanging h;
    h.top = s.Crate("top", at);
    h.top->isKinematic = true;
    GameObject* o = s.Object("bottom", at - Vec3(0, 1.2f, 0));
    h.bottom = o->Add<RigidBody>();
    o->Add<BoxCollider>()->size = Vec3(0.4f);
    switch (kind) {
        case Kind::Hinge: h.joint = o->Add<HingeJoint>(); break;
        case Kind::ConeTwist: h.joint = o->Add<ConeTwistJoint>(); break;
        case Kind::Fixed: h.joint = o->Add<FixedJoint>(); break;
    }
    h.joint->connectedBody = h.top;
    h.joint->anchor = Vec3(0, 0.6f, 0);
    o->SetActive(true);
    return h;
}

// Where the joint's pivot is, as each body carries it.
float PivotGap(const Hanging& h, Vec3 pivotOnTop) {
    const Vec3 fromBottom = h.bottom->transform().TransformPoint(h.joint->anchor);
    const Vec3 fromTop = h.top->transform().TransformPoint(pivotOnTop);
    return glm::distance(fromBottom, fromTop);
}

}  // namespace

TEST(PhysicsJoints, EachKindHoldsItsPivotAndItsOwnFreedom) {
    struct Case {
        const char* name;
        Kind kind;
        Vec3 push;             // velocity change of the hanging body
        bool keepsItsOffset;   // stays where it hung
        bool staysInPushPlane; // x stays 0 (a hinge about X cannot move along X)
    };
    const Case cases[] = {
        {"hinge swings across its axis", Kind::Hinge, {0, 0, 3}, false, true},
        {"hinge refuses a push along its axis", Kind::Hinge, {3, 0, 0}, false, true},
        {"cone-twist swings any way", Kind::ConeTwist, {3, 0, 3}, false, false},
        {"fixed holds its pose", Kind::Fixed, {3, 0, 3}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        Hanging h = Hang(s, c.kind);
        s.Steps(1);
        ASSERT_TRUE(h.joint->isBuilt());
        h.bottom->AddForce(c.push, ForceMode::VelocityChange);
        float worstGap = 0, farthest = 0;
        for (int i = 0; i < 100; ++i) {
            s.Steps(1);
            worstGap = std::max(worstGap, PivotGap(h, {0, -0.6f, 0}));
            farthest = std::max(farthest, glm::distance(h.bottom->transform().position(), Vec3(0, 3.8f, 0)));
        }
        const Vec3 p = h.bottom->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_LT(worstGap, 0.05f);
        if (c.keepsItsOffset) {
            EXPECT_LT(farthest, 0.05f);
        } else if (!c.staysInPushPlane || c.push.x == 0) {
            EXPECT_GT(farthest, 0.2f) << "the push moved nothing";
        }
        if (c.staysInPushPlane) {
            EXPECT_NEAR(p.x, 0, 0.02f);
        }
    }
}

TEST(PhysicsJoints, JoinedToTheWorldWithoutAConnectedBody) {
    PhysicsScene s;
    GameObject* o = s.Object("lamp", {0, 3, 0});
    o->Add<RigidBody>();
    o->Add<BoxCollider>()->size = Vec3(0.3f);
    auto* j = o->Add<ConeTwistJoint>();
    j->anchor = Vec3(0, 1, 0);  // hangs from a point 1 m above it
    o->SetActive(true);
    s.Steps(150);
    EXPECT_TRUE(j->isBuilt());
    EXPECT_NEAR(glm::distance(o->transform().position(), Vec3(0, 4, 0)), 1.0f, 0.03f);
}

TEST(PhysicsJoints, GoesWhenEitherBodyGoesAndComesBackWithIt) {
    PhysicsScene s;
    Hanging h = Hang(s, Kind::ConeTwist);
    s.Steps(1);
    ASSERT_TRUE(h.joint->isBuilt());
    h.top->SetEnabled(false);
    s.Steps(1);
    EXPECT_FALSE(h.joint->isBuilt());
    h.top->SetEnabled(true);
    s.Steps(1);
    EXPECT_TRUE(h.joint->isBuilt());
    s.engine.Destroy(&h.top->gameObject());
    s.Steps(20);  // the constraint went with the body; nothing dangles
    EXPECT_FALSE(h.joint->isBuilt());
    EXPECT_EQ(s.world.BuiltJointCount(), 0u);
}

TEST(PhysicsRagdoll, FollowsTheAnimationThenGoesLimpWithoutAJolt) {
    PhysicsScene s;
    GameObject* root = s.Object("soldier", {0, 0, 0});
    auto* ragdoll = root->Add<Ragdoll>();
    // A torso with an arm of two parts hanging from it, all overlapping a
    // little where they meet, as animated bodies do.
    struct Part { const char* name; Vec3 at; Vec3 size; const char* parent; Vec3 anchor; };
    const Part parts[] = {
        {"torso", {0, 1.3f, 0}, {0.5f, 0.6f, 0.3f}, nullptr, {}},
        {"upper", {0.35f, 1.35f, 0}, {0.15f, 0.4f, 0.15f}, "torso", {0, 0.2f, 0}},
        {"lower", {0.35f, 0.98f, 0}, {0.13f, 0.4f, 0.13f}, "upper", {0, 0.2f, 0}},
    };
    std::map<std::string, RigidBody*> bodies;
    for (const Part& p : parts) {
        GameObject* o = s.Object(p.name, p.at, 22, root);
        auto* b = o->Add<RigidBody>();
        b->mass = 3;
        o->Add<BoxCollider>()->size = p.size;
        if (p.parent) {
            auto* j = o->Add<ConeTwistJoint>();
            j->connectedBody = bodies[p.parent];
            j->anchor = p.anchor;
        }
        o->SetActive(true);  // still waits for the soldier's own activation
        bodies[p.name] = b;
    }
    s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    root->SetActive(true);
    ASSERT_EQ(ragdoll->parts().size(), 3u);

    // Animated: the bodies go where the bones go; no joint is needed.
    for (int i = 0; i < 10; ++i) {
        root->transform().SetPosition({0.05f * static_cast<float>(i), 0, 0});
        s.Steps(1);
    }
    EXPECT_EQ(s.world.BuiltJointCount(), 0u);
    EXPECT_NEAR(bodies["torso"]->position().x, 0.45f, 1e-3f);

    std::map<std::string, Vec3> before;
    for (auto& [name, b] : bodies) before[name] = b->transform().position();
    const Vec3 elbowInUpper =
        bodies["upper"]->transform().InverseTransformPoint(bodies["lower"]->transform().TransformPoint({0, 0.2f, 0}));
    const Vec3 walking{1.5f, 0, 0};
    ragdoll->SetSimulated(true, walking);
    s.Steps(1);
    EXPECT_EQ(s.world.BuiltJointCount(), 2u);
    for (auto& [name, b] : bodies) {
        SCOPED_TRACE(name);
        // One step of walking speed and of falling, and nothing else.
        const Vec3 expected = before[name] + walking * 0.02f;
        EXPECT_LT(glm::distance(b->transform().position(), expected), 0.01f);
        EXPECT_LT(glm::length(b->angularVelocity()), 0.5f) << "the switch set the part spinning";
    }
    // It falls as one body: the joints hold their pivots.
    for (int i = 0; i < 120; ++i) s.Steps(1);
    const Vec3 elbowFromUpper = bodies["upper"]->transform().TransformPoint(elbowInUpper);
    const Vec3 elbowFromLower = bodies["lower"]->transform().TransformPoint({0, 0.2f, 0});
    EXPECT_LT(glm::distance(elbowFromUpper, elbowFromLower), 0.05f);
    EXPECT_LT(bodies["torso"]->transform().position().y, 1.0f);

    // Taken back by the animation: the joints come down again.
    ragdoll->SetSimulated(false);
    s.Steps(1);
    EXPECT_EQ(s.world.BuiltJointCount(), 0u);
}
