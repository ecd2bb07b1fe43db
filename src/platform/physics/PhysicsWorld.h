#pragma once
// The physics world of a game session: one Bullet world, stepped once per
// engine physics step (gravity (0, -9.81, 0) by default), with the layer
// collision rules, the queries, and the contact reports.
//
// Get it with engine.Service<PhysicsWorld>(), or use the Physics shorthands
// (Physics.h) on the running session. Everything runs on the main thread;
// no game code runs while Bullet steps.
//
// Contacts. After each step the world walks Bullet's contact manifolds and
// keys every touching pair by its two colliders. Against the previous
// step's pairs that gives, per pair, an enter, a stay or an exit, sent as
// OnCollisionEnter/Stay/Exit (solid pairs) or OnTriggerEnter/Stay/Exit
// (pairs with a trigger on either side) to each enabled component of both
// colliders' objects and, when a collider rides on a body of an ancestor
// object, of that body's object too. Exits go first, then enters, then
// stays; each group in a fixed order of the pairs.
//
// Which pairs report at all: two colliders on the same object or the same
// body never do; a trigger pair needs a rigid body (kinematic or not) or
// the character mover on one side; a solid pair needs a non-kinematic rigid
// body on one side (so statics, kinematic bodies and the mover report
// nothing among themselves); and the layer rules and IgnoreCollision apply.
//
// Every side that got an enter gets exactly one exit:
//  - contact lost: the exit follows the step that lost it;
//  - a collider disabled (or its object deactivated) leaves the world at
//    once; the other side gets its exit after the next step, the disabled
//    side gets nothing more;
//  - a collider destroyed: the other side gets its exit at the moment of
//    destruction (the end of the frame, or while a scene is unloaded),
//    while the collider still exists to be named.
// After every callback the world checks both colliders again and stops
// delivering an event whose pair has left the world, so a callback may
// disable or destroy either side (destruction waits for the end of the
// frame, so a destroyed side still hears this step's calls).
//
// A pair starts touching when its shapes come within 5 mm of each other
// and stops when they have been over 2 cm apart for two steps in a row
// (Bullet now and then drops a contact for one step); stays come in every
// step the pair has contact points.
//
// Part groups. An animated figure's parts (a soldier's bones: a kinematic
// body each, moved through their transforms every step) cost Bullet a body,
// a box in the broadphase and a pose to copy apiece. While a group holds
// them, their colliders ride in one kinematic object at the group's root
// instead: one box in the broadphase (the reach of the figure, wide enough
// for any pose its parts take), one pose, the parts' shapes as its
// children. The children are put where their colliders are only when
// something comes near: a query whose ray, sweep or sphere reaches the
// box, or a body or trigger whose pair with it Bullet is about to test.
// A figure nobody shoots at and nothing touches costs the step one pose.
// Queries, contacts and the contact rules still name the part's own
// collider and body (a shot at the head hits the head), the bodies stay in
// the world (isInWorld, attachedRigidbody), and a query finds each part
// where its object is at that moment. A part leaves its group as soon as
// it is no longer a plain kinematic body: at once when told to move or
// given a trigger, within four steps when its isKinematic is cleared (a
// push or a velocity set on it takes it out at once), and when disabled.
// ReleaseParts lets all go at once. A part's new size or layer is taken up
// by the next query or contact that reaches it, or within sixteen steps.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsTypes.h"

class btBroadphaseInterface;
class btCompoundShape;
class btCollisionShape;
class btTransform;
class btCollisionConfiguration;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btDispatcher;
class btRigidBody;
class btOverlapFilterCallback;

namespace sortie {

class CharacterMover;
class Collider;
class Joint;
class Component;
class RigidBody;
class Transform;
class PhysicsWorld;

// Internal to the physics module: one group of parked parts (see above).
class PartGroup {
public:
    PartGroup();
    ~PartGroup();
    PhysicsWorld* world = nullptr;
    Ref<Component> owner;
    const Transform* root = nullptr;       // the owner's transform: the object's origin
    std::vector<RigidBody*> bodies;        // parked, in the order they came
    std::vector<Collider*> solids;         // in compound order; null where one left
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
    PhysicsProxy proxy;
    uint64_t syncedVersion = ~uint64_t(0);  // the root's world version the object was placed at
    bool needsRebuild = true;
    bool needsCheck = false;               // a part changed more than its pose; looked at in the next sync
    bool boxStale = false;                 // the broadphase box waits for a safe moment to follow
    uint64_t refreshedAt = 0;              // the world's query count when the children were last placed
    Collider* ChildCollider(int index) const;
};

class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // Physics goes before the other services, so they see this step's poses.
    int Order() const override { return -100; }
    void PhysicsStep(double dt) override;
    void AfterPhysicsStep() override;

    Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 g);

    // --- collision rules ---
    // Whether colliders on layers a and b collide (and report contacts).
    // Every pair of layers collides until told otherwise.
    void SetLayerCollision(int a, int b, bool collide);
    void IgnoreLayerCollision(int a, int b, bool ignore = true) { SetLayerCollision(a, b, !ignore); }
    bool GetLayerCollision(int a, int b) const;
    // The layers that layer `layer` collides with.
    LayerMask CollisionMask(int layer) const;
    // Two particular colliders pass through each other (and report nothing)
    // while ignored. The rule lasts as long as both colliders exist.
    void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
    bool IsCollisionIgnored(const Collider* a, const Collider* b) const;

    // --- queries ---
    // Queries see the colliders where the last physics step or
    // SyncTransforms left them (a collider entering the world enters where
    // its object is), on the layers in `mask`, skipping triggers
    // unless asked. Directions need not be unit length; a zero direction or
    // a negative distance finds nothing, and a non-finite argument is an
    // error (logged, nothing found). A ray or sweep that starts inside a
    // collider does not report that collider.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // The nearest hit outside the hierarchies in `ignore`.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                      QueryTriggers triggers, QueryIgnore ignore);
    // Every collider on the ray (its nearest hit each), nearest first. For
    // the nearest hit past some objects, Raycast with a QueryIgnore does it
    // without collecting the rest.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // The first collider on the segment from `from` to `to`.
    std::optional<RaycastHit> Linecast(Vec3 from, Vec3 to, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // A sphere swept from `origin` along `direction`; the hit point is where
    // the sphere first touches, the distance how far its centre travelled.
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction,
                                         float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    std::optional<RaycastHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                         LayerMask mask, QueryTriggers triggers, QueryIgnore ignore);
    std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction,
                                          float maxDistance = kInfiniteDistance, LayerMask mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider whose shape reaches into the sphere (not just those
    // whose centre is inside), each once, in creation order. The pointers
    // are good for this frame.
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into a list the caller keeps (emptied first), for every step's use.
    void OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Ignore);
    bool CheckSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Ignore);

    // --- part groups ---
    // The kinematic bodies among `parts` (each under `owner`'s object) ride
    // in one object from the next step on, as said above. A later call
    // takes in parts that were not ready.
    void GroupParts(Component& owner, const std::vector<Ref<RigidBody>>& parts);
    // Every part of `owner`'s group becomes a body of its own again, now.
    void ReleaseParts(Component& owner);
    size_t GroupedBodyCount() const;
    size_t GroupCount() const { return groups_.size(); }
    // How often a group's children were put in place (queries and contacts that came near).
    uint64_t GroupRefreshCount() const { return groupRefreshes_; }
    // The objects Bullet itself holds (bodies, lone colliders, groups).
    size_t BulletObjectCount() const;

    // Brings the world up to date with what code changed since the last step
    // (moved transforms, new sizes, layers) without stepping.
    void SyncTransforms();

    size_t ColliderCount() const { return colliders_.size(); }
    // Every enabled body, those parked in part groups too.
    size_t BodyCount() const { return bodies_.size() + GroupedBodyCount(); }
    // Joints enabled, and those whose constraint is in the world this step.
    size_t JointCount() const { return joints_.size(); }
    size_t BuiltJointCount() const;
    size_t TouchingPairCount() const { return pairs_.size(); }
    // Contact pairs begun since the world was made (each enter keeps a new entry).
    uint64_t PairsBegun() const { return pairsBegun_; }
    // The Bullet world itself, for tools and benchmarks.
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }

private:
    friend class Collider;
    friend class RigidBody;
    friend class CharacterMover;
    friend class Joint;
    friend class PairFilter;
    friend class FilteringDispatcher;
    friend class DynamicsWorld;
    friend class MoverSweep;
    friend class MoverOverlap;
    friend struct ColliderQueryFilter;

    // --- membership (PhysicsWorld.cpp) ---
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderDestroyed(Collider& c);
    bool EnsureShape(Collider& c);
    void Place(Collider& c);
    void Unplace(Collider& c);
    void MakeStandalone(Collider& c, RigidBody* rider);
    RigidBody* NearestBody(const Collider& c) const;
    // Whether the body `c` rides on may differ from the last look (and notes this look).
    bool HomeMayHaveChanged(Collider& c) const;
    // A dynamic body is asleep: only then must a static collider's move wake anything.
    bool AnyBodySleeping() const;
    void AddBody(RigidBody& b);
    void RemoveBody(RigidBody& b);
    void RebuildBody(RigidBody& b);
    void RebuildFlaggedBodies();
    // --- part groups (PhysicsGroups.cpp) ---
    PartGroup* GroupOf(const Component& owner) const;
    void TakeGroupRequests();
    bool MayPark(const RigidBody& b) const;
    void Park(RigidBody& b, PartGroup& g);
    void Unpark(RigidBody& b);
    void LeaveGroup(RigidBody& b);
    void DropGroup(PartGroup& g);
    void RebuildGroup(PartGroup& g);
    void RebuildFlaggedGroups();
    void SyncGroups();
    void PlaceGroup(PartGroup& g);
    void MoveInGroup(Collider& c, PartGroup& g);
    // Puts the group's children where their colliders are; `safe` when
    // nothing of Bullet's is being walked, so a part that changed shape may
    // be rebuilt at once (otherwise that waits for the next sync).
    void RefreshGroup(PartGroup& g, bool safe);
    void MarkGrouped(const Collider& c, bool grouped);
    bool ChangedBeyondPose(const Collider& c) const;
    void FitReach(PartGroup& g, bool safe);
    // Called by the query and contact filters about an object they are about to test.
    static void ReadyForTest(const btCollisionObject* object);
    static uint64_t VersionInGroup(const Collider& c, const PartGroup& g);
    static bool InBullet(const RigidBody* b);
    // --- joints (PhysicsJoints.cpp) ---
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    void UpdateJoints();
    void BuildJoint(Joint& j, RigidBody& a, RigidBody* b);
    void TakeDownJoint(Joint& j);
    void TakeDownJointsOf(const RigidBody& b);
    void UpdateBodyProxy(RigidBody& b);
    static bool SitsAtBodyOrigin(const Collider& c, const RigidBody& b);
    static btRigidBody* BulletBody(RigidBody& b);
    static void StopKinematic(btRigidBody& body);
    bool BodySettingsChanged(const RigidBody& b) const;
    void ApplyBodySettings(RigidBody& b, bool reAdd);
    static btTransform ColliderPose(const Collider& c, bool character);

    // --- stepping ---
    void SyncToBullet();
    void SyncBody(RigidBody& b);
    void SyncCollider(Collider& c);
    void SyncFromBullet();
    void WakeBodiesAround(const btCollisionObject& object);

    // --- rules ---
    struct IdPair {
        ObjectId a, b;
        bool operator==(const IdPair&) const = default;
    };
    struct IdPairHash {
        size_t operator()(const IdPair& p) const;
    };
    static IdPair IdPairOf(const Collider& a, const Collider& b);
    static btCollisionObject* BulletObjectOf(Collider& c);
    void ReapplyRules();
    bool ObjectsMayPair(const btCollisionObject* a, const btCollisionObject* b) const;
    bool CollidersMayTouch(const Collider& a, const Collider& b) const;
    bool LayersCollide(int a, int b) const;
    void ForgetIgnores(Collider& c);
    static bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);
    static Collider* ColliderFor(const btCollisionObject* object, int childIndex);

    // --- contacts (PhysicsContacts.cpp) ---
    struct PairKey {
        ObjectId a, b;  // a sorts before b
        bool operator<(const PairKey& o) const;
        bool operator==(const PairKey& o) const = default;
    };
    struct PairState {
        Ref<Collider> a, b;
        bool trigger = false;
        bool enteredA = false, enteredB = false;
        bool lost = false;  // a side left the world; only the exit is left to send
        bool missedStep = false;  // no contact in the last step
    };
    struct TouchPoint {
        PairKey key;
        Collider* first = nullptr;  // the collider of key.a
        Collider* second = nullptr;
        bool trigger = false;
        Vec3 point{0};
        Vec3 normal{0};  // toward `first`
        float separation = 0;
        float impulse = 0;
        bool close = false;  // near enough to start a contact
        uint32_t order = 0;  // gathering order: points of one pair keep it
    };
    struct Touch {
        PairKey key;
        Ref<Collider> first, second;
        bool trigger = false;
        bool close = false;
        Vec3 firstVelocity{0}, secondVelocity{0};
        size_t pointBegin = 0, pointEnd = 0;
    };
    enum class Event { Enter, Stay, Exit };
    static PairKey KeyOf(const Collider& a, const Collider& b);
    void GatherContacts();
    void DeliverContacts();
    void DeliverTouch(const Touch& t, Event e);
    void DeliverExit(const PairKey& key);
    void FlushPairsOf(Collider& dying);
    void MarkPairsLost(Collider& c);
    void ErasePair(std::map<PairKey, PairState>::iterator it);
    Collision CollisionFor(Collider& self, Collider& other, const Touch* t) const;
    bool SendToSide(Collider& self, Collider& other, Event e, const Touch* t, bool trigger);
    Vec3 VelocityOf(const Collider& c) const;

    // --- queries (PhysicsQueries.cpp) ---
    bool ValidQuery(Vec3 origin, Vec3 direction, float distance, float radius, const char* what) const;
    float QueryReach(Vec3 origin, float maxDistance) const;
    bool AimQuery(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, Vec3& to, float& reach) const;
    std::vector<RaycastHit> CastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                                    QueryTriggers triggers);
    std::optional<RaycastHit> Closest(Vec3 origin, float radius, Vec3 direction, float maxDistance, LayerMask mask,
                                      QueryTriggers triggers, QueryIgnore ignore = {});
    std::vector<Collider*> Overlap(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                   bool firstOnly);
    void OverlapInto(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers, bool firstOnly,
                     std::vector<Collider*>& out);

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    uint64_t bodiesEpoch_ = 0;  // bodies entering or leaving the world
    bool inSyncPass_ = false;
    mutable bool sleepersKnown_ = false, anySleeping_ = false;
    Vec3 gravity_{0, -9.81f, 0};

    std::vector<Collider*> colliders_;  // every enabled collider, placed or not
    std::vector<uint8_t> colliderGrouped_;  // by collider: riding in a part group (the sync passes over it)
    std::vector<RigidBody*> bodies_;    // every enabled body
    std::vector<RigidBody*> kinematicMovers_;  // kinematic bodies moving to a target this step
    std::vector<Joint*> joints_;        // every enabled joint
    uint64_t jointsEpoch_ = 1;          // bodies or joints changed in ways that may build or drop one
    uint64_t jointsSeenEpoch_ = 0;      // what UpdateJoints last looked at
    size_t builtJoints_ = 0;            // joints whose constraint is in Bullet's world
    std::vector<std::unique_ptr<PartGroup>> groups_;
    uint64_t groupsHierarchyVersion_ = 0;  // the session's re-parentings when the groups last looked
    uint64_t groupRefreshes_ = 0;
    uint64_t syncCount_ = 0;               // syncs since the world was made
    size_t groupCursor_ = 0;               // where the look round the groups goes on
    struct GroupRequest {
        Ref<Component> owner;
        std::vector<Ref<RigidBody>> parts;
    };
    std::vector<GroupRequest> groupRequests_;
    int batchDepth_ = 0;                // body rebuilds wait while colliders move in bulk
    float stepLength_ = 0.02f;

    std::array<LayerMask, kLayerCount> layerMatrix_;
    bool rulesChanged_ = false;
    std::unordered_set<IdPair, IdPairHash> ignored_;

    std::map<PairKey, PairState> pairs_;
    std::vector<TouchPoint> touchPoints_;
    std::vector<Touch> touches_;
    // The outermost delivery's lists, kept so a steady step allocates nothing.
    std::vector<PairKey> exitsScratch_;
    std::vector<size_t> entersScratch_, staysScratch_;
    int delivering_ = 0;
    uint64_t pairsBegun_ = 0;
};

}  // namespace sortie
