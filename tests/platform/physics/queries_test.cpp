/*
 * Checks what rays, swept spheres and overlap spheres find in small scenes whose distances can be
 * worked out by hand. Scenes are mostly queried without running the simulation: the boxes are
 * placed, SyncTransforms passes the placements to the physics world, and the static Physics calls
 * are compared with expected names and distances. Tests about moved or repaired colliders run a
 * step first, since that is when the change is taken up. Log checks clear the shared LogSink
 * beforehand, so earlier messages cannot satisfy or spoil them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/PhysicsTestScene.h"

using namespace sortie;
using namespace sortie::testing;

namespace {

// A miss becomes "-", so hits and misses can share one string comparison.
std::string NameOf(const std::optional<RaycastHit>& hit) { return hit ? hit->gameObject->name : "-"; }

// Along +z from the origin at head height: a trigger curtain at 2, a wall on
// layer 3 at 5 and one on layer 4 at 8; the ground on layer 0 below.
class Corridor : public PhysicsScene {
public:
    // The curtain and walls are 0.2 m deep, so their near faces lie at z = 1.9, 4.9 and 7.9. The
    // curtain shares layer 3 with wallA, so a mask without that layer drops both.
    Corridor() {
        Box("ground", {0, -0.5f, 0}, {20, 1, 20});
        Box("curtain", {0, 1, 2}, {2, 2, 0.2f}, 3, true);
        Box("wallA", {0, 1, 5}, {2, 2, 0.2f}, 3);
        Box("wallB", {0, 1, 8}, {2, 2, 0.2f}, 4);
        world.SyncTransforms();
    }
    const Vec3 eye{0, 1, 0};
};

}  // namespace

TEST(PhysicsQueries, RaysAndSweepsHonourLayerMasksDistancesAndTriggers) {
    Corridor scene;
    struct Case {
        const char* what;
        float radius;  // 0: a ray
        float maxDistance;
        LayerMask mask;
        QueryTriggers triggers;
        const char* expected;
        float distance;
    };
    // A sphere's distance is how far its centre travels before it touches: with radius 0.5,
    // wallA's face at 4.9 is met after 4.4 and the curtain's at 1.9 after 1.4. The limits 4 and 5
    // lie on either side of wallA's face.
    const Case cases[] = {
        {"solid things only by default", 0, kInfiniteDistance, kAllLayers, QueryTriggers::Ignore, "wallA", 4.9f},
        {"triggers when asked", 0, kInfiniteDistance, kAllLayers, QueryTriggers::Include, "curtain", 1.9f},
        {"one layer", 0, kInfiniteDistance, LayerBit(4), QueryTriggers::Ignore, "wallB", 7.9f},
        {"every layer but one", 0, kInfiniteDistance, ~LayerBit(3), QueryTriggers::Include, "wallB", 7.9f},
        {"a layer with nothing on it", 0, kInfiniteDistance, LayerBit(5), QueryTriggers::Include, "-", 0},
        {"too short to reach", 0, 4.0f, kAllLayers, QueryTriggers::Ignore, "-", 0},
        {"just long enough", 0, 5.0f, kAllLayers, QueryTriggers::Ignore, "wallA", 4.9f},
        {"a sphere touches sooner", 0.5f, kInfiniteDistance, kAllLayers, QueryTriggers::Ignore, "wallA", 4.4f},
        {"a sphere through a trigger", 0.5f, kInfiniteDistance, kAllLayers, QueryTriggers::Include, "curtain", 1.4f},
        {"a sphere on one layer", 0.5f, 100, LayerBit(4), QueryTriggers::Ignore, "wallB", 7.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RaycastHit> hit =
            c.radius > 0 ? Physics::SphereCast(scene.eye, c.radius, {0, 0, 1}, c.maxDistance, c.mask, c.triggers)
                         : Physics::Raycast(scene.eye, {0, 0, 1}, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(NameOf(hit), c.expected);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 0.02f);
        // The normal points back toward the eye, against the +z direction of the query. The
        // corridor's boxes have no body, so rigidbody stays empty.
        EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
        EXPECT_TRUE(hit->collider);
        EXPECT_FALSE(hit->rigidbody);
    }
}

TEST(PhysicsQueries, RaycastAllAndLinecastSeeEverythingOnTheWayInOrder) {
    Corridor scene;
    std::vector<std::string> names;
    // The direction has length 2 here; the boxes must still come back, nearest first.
    for (const RaycastHit& h : Physics::RaycastAll(scene.eye, {0, 0, 2}, 100, kAllLayers, QueryTriggers::Include))
        names.push_back(h.gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"curtain", "wallA", "wallB"}));
    names.clear();
    // Triggers are left at their default, so the curtain drops out although the mask includes its
    // layer.
    for (const RaycastHit& h : Physics::SphereCastAll(scene.eye, 0.3f, {0, 0, 1}, 100, ~LayerBit(0)))
        names.push_back(h.gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"wallA", "wallB"}));

    // A linecast ends at its second point: z = 4.5 falls short of wallA's face at 4.9, and z = 6
    // lies beyond it.
    EXPECT_EQ(NameOf(Physics::Linecast(scene.eye, {0, 1, 4.5f})), "-");
    EXPECT_EQ(NameOf(Physics::Linecast(scene.eye, {0, 1, 6})), "wallA");
    EXPECT_EQ(NameOf(Physics::Raycast(scene.eye, {0, -1, 0})), "ground");
    // Starting inside a collider does not report it.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 1, 5}, {0, 0, 1}, 10, LayerBit(3))), "-");
}

TEST(PhysicsQueries, ClosestHitsPassOverIgnoredHierarchiesAsTheFirstOfAllHitsWould) {
    // In the corridor: a shooter whose rifle reaches from z = 0.5 to 1.5 and
    // a squad mate standing at z = 3, both before the first wall.
    Corridor scene;
    // The shooter has no collider of its own; passing it as the ignored root has to take the rifle
    // below it along.
    GameObject* shooter = scene.Object("shooter", {0, 0, 0});
    GameObject* rifle = scene.Object("rifle", {0, 1, 1}, 0, shooter);
    rifle->Add<BoxCollider>()->size = {0.2f, 0.2f, 1};
    shooter->SetActive(true);
    rifle->SetActive(true);
    GameObject* mate = &scene.Box("mate", {0, 1, 3}, {0.6f, 2, 0.6f})->gameObject();
    scene.world.SyncTransforms();
    struct Case {
        const char* what;
        float radius;
        QueryIgnore ignore;
        const char* expected;
        float distance;
    };
    // Near faces are at 0.5 for the rifle, 3 - 0.3 = 2.7 for the mate and 4.9 for wallA; a sphere
    // of radius 0.3 stops 0.3 sooner, at 2.4 and 4.6. Either side of the ignore may be null.
    // Ignoring the mate alone changes nothing, because the rifle is nearer.
    const Case cases[] = {
        {"nothing passed over", 0, {}, "rifle", 0.5f},
        {"the shooter's own rifle", 0, {shooter, nullptr}, "mate", 2.7f},
        {"the shooter and the mate", 0, {shooter, mate}, "wallA", 4.9f},
        {"the mate alone", 0, {nullptr, mate}, "rifle", 0.5f},
        {"a sphere past both", 0.3f, {shooter, mate}, "wallA", 4.6f},
        {"a sphere past the rifle", 0.3f, {shooter, nullptr}, "mate", 2.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<RaycastHit> hit =
            c.radius > 0 ? Physics::SphereCast(scene.eye, c.radius, {0, 0, 1}, 50, kAllLayers, QueryTriggers::Ignore, c.ignore)
                         : Physics::Raycast(scene.eye, {0, 0, 1}, 50, kAllLayers, QueryTriggers::Ignore, c.ignore);
        EXPECT_EQ(NameOf(hit), c.expected);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 0.02f);
        }
        // The same answer as the first hit of every hit outside the ignored hierarchies.
        std::optional<RaycastHit> first;
        // The defaults used here must agree with the arguments spelled out above: with triggers
        // included, the curtain at 1.9 would come before the mate at 2.7 and the answers would
        // differ.
        const auto all = c.radius > 0 ? Physics::SphereCastAll(scene.eye, c.radius, {0, 0, 1}, 50)
                                      : Physics::RaycastAll(scene.eye, {0, 0, 1}, 50);
        for (const RaycastHit& h : all) {
            const Transform& t = h.gameObject->transform();
            // IsChildOf has to be true for the object itself too, or the mate, which is named
            // directly, would not be skipped. The hits come nearest first, so the first one left
            // is the closest.
            if ((c.ignore.root && t.IsChildOf(&c.ignore.root->transform())) ||
                (c.ignore.other && t.IsChildOf(&c.ignore.other->transform())))
                continue;
            first = h;
            break;
        }
        // A mismatch ends the test here. Once the names agree, a hit on one side means a hit on
        // the other, so first can be read below. Distance and point are then compared without a
        // tolerance.
        ASSERT_EQ(NameOf(first), NameOf(hit));
        if (hit) {
            EXPECT_EQ(first->distance, hit->distance);
            EXPECT_EQ(first->point, hit->point);
        }
    }
}

TEST(PhysicsQueries, OverlapSphereCountsShapesThatOnlyReachIntoIt) {
    PhysicsScene scene;
    scene.Box("bigCrate", {3, 0, 0}, {4, 4, 4});  // centre 3 m away, near face 1 m away
    scene.Ball("farBall", {2.6f, 0, 0}, 0.5f);     // nearest point 2.1 m away
    // The zone and the layer 6 box both start 0.5 m from the sphere's centre, well inside 1.5 m,
    // so trigger and layer rules alone decide whether they are listed.
    scene.Box("zone", {0, 0, 1}, {1, 1, 1}, 0, true);
    scene.Box("onLayer6", {-1, 0, 0}, {1, 1, 1}, 6);
    scene.world.SyncTransforms();

    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject().name);
        return out;
    };
    // The lists are compared in order, and the order is not by distance: bigCrate, 1 m away, comes
    // before onLayer6, 0.5 m away.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), (std::vector<std::string>{"bigCrate", "onLayer6"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.5f, kAllLayers, QueryTriggers::Include)),
              (std::vector<std::string>{"bigCrate", "zone", "onLayer6"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.5f, ~LayerBit(6))), (std::vector<std::string>{"bigCrate"}));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 1.5f, LayerBit(0)));
    // The closest shape, bigCrate, is still about 3.2 m from this centre.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, -5}, 1.5f));
}

TEST(PhysicsQueries, CodeMovingAStaticColliderIsSeenAfterTheNextStep) {
    PhysicsScene scene;
    BoxCollider* door = scene.Box("door", {0, 0, 5}, {2, 2, 0.2f});
    scene.Steps(1);
    ASSERT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "door");

    // The door now spans x = 3 to 5. The ray at x = 0 shows that nothing stayed at the old place,
    // the one at x = 4 that the shape arrived at the new one.
    door->transform().SetPosition({4, 0, 5});
    scene.Steps(1);
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "-");
    auto hit = Physics::Raycast({4, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.z, 4.9f, 1e-3f);

    // A new size, too, is picked up by the step.
    door->size = {2, 2, 2};
    // At 2 m deep the door's near face moves from z = 4.9 to z = 4.
    scene.Steps(1);
    EXPECT_NEAR(Physics::Raycast({4, 0, 0}, {0, 0, 1})->distance, 4.0f, 1e-3f);
}

TEST(PhysicsQueries, ChildColliderOfABodyIsHitOnItsOwnLayerAndNamesTheBody) {
    PhysicsScene scene;
    GameObject* soldier = scene.Object("soldier", {0, 0, 5});
    auto* body = soldier->Add<RigidBody>();
    body->isKinematic = true;
    soldier->Add<CapsuleCollider>();
    // The head's sphere covers y = 1.0 to 1.4 and its near point is at z = 4.8. The rays below
    // pass at heights 1.2, 0.5 and 0.
    GameObject* head = scene.Object("head", {0, 1.2f, 5}, 22, soldier);
    head->Add<SphereCollider>()->radius = 0.2f;
    head->SetActive(true);
    soldier->SetActive(true);
    scene.world.SyncTransforms();

    auto hit = Physics::Raycast({0, 1.2f, 0}, {0, 0, 1}, 100, LayerBit(22));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name, "head");
    EXPECT_EQ(hit->rigidbody.get(), body);
    EXPECT_NEAR(hit->distance, 4.8f, 1e-3f);
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, LayerBit(0))), "soldier");
    // At this height the ray meets the capsule but not the head. The capsule is on layer 0, and
    // sharing a body with the head does not put it on layer 22.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerBit(22))), "-");
}

TEST(PhysicsQueries, TriangleMeshIsHitAndBadMeshDataStaysOutWithAnError) {
    PhysicsScene scene;
    GameObject* terrain = scene.Object("terrain", {0, 0, 0});
    auto* mesh = terrain->Add<MeshCollider>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Corners run so that the cross product of the edges from the first corner to the second and
    // to the third points up, toward the ray; the order 0, 1, 2 would turn it down.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    terrain->SetActive(true);
    // No step or SyncTransforms runs between the activation and this ray.
    EXPECT_NEAR(Physics::Raycast({1, 3, 1}, {0, -1, 0})->distance, 3.0f, 1e-3f);

    LogSink::Instance().Clear();
    GameObject* broken = scene.Object("broken", {0, 5, 0});
    auto* bad = broken->Add<MeshCollider>();
    bad->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Two vertices allow the indices 0 and 1, so 2 is the one the error has to name.
    bad->indices = {0, 1, 2};
    broken->SetActive(true);
    EXPECT_TRUE(LogSink::Instance().Contains("MeshCollider on \"broken\": mesh index 2 is not one of the 2 vertices"));
    EXPECT_FALSE(bad->isInWorld());
    // Fixed data puts it in.
    bad->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {0, 2, 1});
    scene.Steps(1);
    EXPECT_TRUE(bad->isInWorld());
    // The repaired triangle lies at y = 5, above the terrain at y = 0, so the ray from y = 8 meets
    // it first.
    EXPECT_EQ(NameOf(Physics::Raycast({0, 8, 0}, {0, -1, 0})), "broken");
}

TEST(PhysicsQueries, NonFiniteArgumentsAreReportedAndFindNothing) {
    Corridor scene;
    LogSink::Instance().Clear();
    EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(LogSink::Instance().Contains("Physics.Raycast: positions, directions and sizes must be finite numbers"));
    // A finite but negative radius is refused as well, and its message adds the reason in
    // brackets.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1).empty());
    EXPECT_TRUE(LogSink::Instance().Contains(
        "Physics.OverlapSphere: positions, directions and sizes must be finite numbers (the radius is negative)"));
    // A zero direction is no error, just nowhere to look.
    LogSink::Instance().Clear();
    // An empty result alone would look the same as the refusals above; the empty log is what tells
    // this case from an error.
    EXPECT_FALSE(Physics::Raycast(scene.eye, {0, 0, 0}));
    EXPECT_TRUE(LogSink::Instance().Entries().empty());
}
