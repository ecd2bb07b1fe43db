// Part groups (see PhysicsWorld.h): the parked bodies of an animated figure
// and the one kinematic object their colliders ride in.
#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

namespace {

btTransform RootPose(const Transform& root) { return bullet::Pose(root.position(), root.rotation()); }

}  // namespace

PartGroup::PartGroup() = default;
PartGroup::~PartGroup() = default;

Collider* PartGroup::ChildCollider(int index) const {
    if (index >= 0 && static_cast<size_t>(index) < solids.size()) return solids[static_cast<size_t>(index)];
    return nullptr;
}

bool PhysicsWorld::InBullet(const RigidBody* b) { return b && b->inWorld_ && !b->group_; }

size_t PhysicsWorld::GroupedBodyCount() const {
    size_t n = 0;
    for (const auto& g : groups_) n += g->bodies.size();
    return n;
}

size_t PhysicsWorld::BulletObjectCount() const { return static_cast<size_t>(world_->getNumCollisionObjects()); }

PartGroup* PhysicsWorld::GroupOf(const Component& owner) const {
    for (const auto& g : groups_)
        if (g->owner.Id() == owner.Id()) return g.get();
    return nullptr;
}

// ------------------------------------------------------------------ asking

void PhysicsWorld::GroupParts(Component& owner, const std::vector<Ref<RigidBody>>& parts) {
    for (GroupRequest& r : groupRequests_)
        if (r.owner.Id() == owner.Id()) {
            r.parts = parts;
            return;
        }
    groupRequests_.push_back({Ref<Component>(&owner), parts});
}

void PhysicsWorld::ReleaseParts(Component& owner) {
    std::erase_if(groupRequests_, [&](const GroupRequest& r) { return r.owner.Id() == owner.Id(); });
    if (PartGroup* g = GroupOf(owner)) DropGroup(*g);
}

bool PhysicsWorld::MayPark(const RigidBody& b) const {
    // Only a plain kinematic body that follows its transform: anything that
    // Bullet itself must see (a move to make, a trigger to carry, a joint
    // holding it) keeps the body its own.
    if (!b.inWorld_ || b.group_ || !b.isKinematic || !b.appliedKinematic_ || b.hasMoveTarget_ || !b.triggers_.empty())
        return false;
    if (builtJoints_ == 0) return true;
    const btRigidBody* bt = b.body_.get();
    for (const Joint* j : joints_)
        if (j->constraint_ && (j->builtA_ == bt || j->builtB_ == bt)) return false;
    return true;
}

void PhysicsWorld::TakeGroupRequests() {
    if (groupRequests_.empty()) return;
    std::vector<GroupRequest> requests;
    requests.swap(groupRequests_);
    for (GroupRequest& r : requests) {
        Component* owner = r.owner.get();
        if (!owner || !owner->enabled() || !owner->gameObject().activeInHierarchy()) continue;
        PartGroup* g = GroupOf(*owner);
        const bool made = !g;
        if (made) {
            groups_.push_back(std::make_unique<PartGroup>());
            g = groups_.back().get();
            g->owner = r.owner;
            g->world = this;
            g->root = &owner->transform();
            g->proxy.group = g;
        }
        bool waiting = false;
        for (const Ref<RigidBody>& part : r.parts) {
            RigidBody* b = part.get();
            if (!b || b->group_ || !b->inWorld_ || !b->isKinematic || !b->triggers_.empty() ||
                !b->transform().IsChildOf(g->root))
                continue;
            // Just made kinematic (its joints still up, the setting not yet
            // applied) or moving to a target: asked again at the next step.
            if (MayPark(*b)) Park(*b, *g);
            else waiting = true;
        }
        if (waiting) groupRequests_.push_back(r);
        if (made && g->bodies.empty()) {
            std::erase_if(groups_, [&](const auto& p) { return p.get() == g; });
            continue;
        }
        if (g->needsRebuild) RebuildGroup(*g);
    }
}

// ------------------------------------------------------------------ parking

void PhysicsWorld::Park(RigidBody& b, PartGroup& g) {
    world_->removeRigidBody(b.body_.get());
    const size_t i = static_cast<size_t>(b.registryIndex_);
    bodies_[i] = bodies_.back();
    bodies_[i]->registryIndex_ = static_cast<int>(i);
    bodies_.pop_back();
    b.registryIndex_ = -1;
    // A kinematic body moved by its transform has no velocity (as the sync gives it).
    const btVector3 zero(0, 0, 0);
    b.body_->setLinearVelocity(zero);
    b.body_->setAngularVelocity(zero);
    b.body_->setInterpolationLinearVelocity(zero);
    b.body_->setInterpolationAngularVelocity(zero);
    b.group_ = &g;
    b.needsRebuild_ = false;
    g.bodies.push_back(&b);
    g.needsRebuild = true;
    ++jointsEpoch_;
}

// The body leaves its group and becomes a body of Bullet's again, where its
// object is now and with its settings of now.
void PhysicsWorld::Unpark(RigidBody& b) {
    PartGroup* g = b.group_;
    if (!g) return;
    LeaveGroup(b);
    b.registryIndex_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    const btTransform pose = bullet::Pose(b.transform().position(), b.transform().rotation());
    b.body_->setWorldTransform(pose);
    b.body_->setInterpolationWorldTransform(pose);
    b.syncedVersion_ = b.transform().WorldVersion();
    b.needsRebuild_ = true;
    if (batchDepth_ == 0) {
        RebuildBody(b);
        if (g->needsRebuild) RebuildGroup(*g);
    }
}

void PhysicsWorld::LeaveGroup(RigidBody& b) {
    PartGroup* g = b.group_;
    if (!g) return;
    std::erase(g->bodies, &b);
    for (Collider*& c : g->solids)
        if (c && c->body_ == &b) {
            MarkGrouped(*c, false);
            c = nullptr;
        }
    b.group_ = nullptr;
    g->needsRebuild = true;
    ++jointsEpoch_;
}

void PhysicsWorld::DropGroup(PartGroup& g) {
    if (g.object && g.object->getBroadphaseHandle()) world_->removeCollisionObject(g.object.get());
    for (Collider* c : g.solids)
        if (c) MarkGrouped(*c, false);
    g.solids.clear();  // nothing may look a child up in the object now gone
    ++batchDepth_;
    const std::vector<RigidBody*> parked = g.bodies;
    for (RigidBody* b : parked) Unpark(*b);
    --batchDepth_;
    std::erase_if(groups_, [&](const auto& p) { return p.get() == &g; });
    RebuildFlaggedBodies();
}

// ------------------------------------------------------------------ the object

namespace {

// The group's compound, whose box is the figure's reach around the root
// rather than where its children were last put: the broadphase keeps the
// object in the right place while the children wait to be needed.
class GroupShape : public btCompoundShape {
public:
    // Few children, each moved when the group is placed: a plain list of
    // them. (A tree of their boxes would let a sweep through the reach test
    // only the parts it passes near, but it changes what the automatic
    // player's fights come to: 3 of 40 runs of "Mission 1" level 7 lost.)
    explicit GroupShape(int children) : btCompoundShape(false, children) {}
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        btTransformAabb(reachMin, reachMax, btScalar(0), t, lo, hi);
    }
    btVector3 reachMin{0, 0, 0}, reachMax{0, 0, 0};
};

// A part moves this far about its place in the pose it was grouped in and
// stays in the reach (a soldier crouching, leaning, turning to aim).
constexpr btScalar kReachMargin = 1.0f;
// Parts are checked for being made dynamic by code every this many steps,
// and a group's children looked at in full once in this many.
constexpr uint64_t kKinematicCheckEvery = 4;
constexpr uint64_t kFullLookEvery = 16;

}  // namespace

void PhysicsWorld::MarkGrouped(const Collider& c, bool grouped) {
    if (c.registryIndex_ >= 0) colliderGrouped_[static_cast<size_t>(c.registryIndex_)] = grouped ? 1 : 0;
}

void PhysicsWorld::RebuildFlaggedGroups() {
    if (batchDepth_ > 0) return;
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i]->needsRebuild) RebuildGroup(*groups_[i]);
}

uint64_t PhysicsWorld::VersionInGroup(const Collider& c, const PartGroup& g) {
    // Moves of the collider relative to the group's root: the root's own
    // moves place the whole object, not its children.
    uint64_t v = 0;
    for (const Transform* t = &c.transform(); t && t != g.root; t = t->parent()) v += t->Version();
    return v;
}

void PhysicsWorld::RebuildGroup(PartGroup& g) {
    g.needsRebuild = false;
    g.needsCheck = false;
    if (g.object && g.object->getBroadphaseHandle()) world_->removeCollisionObject(g.object.get());
    g.object.reset();
    for (Collider* c : g.solids)
        if (c) MarkGrouped(*c, false);
    g.solids.clear();
    for (RigidBody* b : g.bodies)
        for (Collider* c : b->solids_)
            if (c->shape_) g.solids.push_back(c);
    g.proxy = {};
    g.proxy.group = &g;
    g.proxy.motion = Motion::Kinematic;
    if (g.solids.empty()) {
        g.shape.reset();
        return;
    }
    const btTransform root = RootPose(*g.root);
    auto shape = std::make_unique<GroupShape>(static_cast<int>(g.solids.size()));
    for (size_t i = 0; i < g.solids.size(); ++i) {
        Collider& c = *g.solids[i];
        c.childIndex_ = static_cast<int>(i);
        c.syncedVersion_ = VersionInGroup(c, g);
        shape->addChildShape(root.inverseTimes(ColliderPose(c, false)), c.shape_.get());
        g.proxy.layers |= LayerBit(c.builtLayer_);
        g.proxy.collidesWith |= CollisionMask(c.builtLayer_);
        MarkGrouped(c, true);
    }
    g.shape = std::move(shape);
    FitReach(g, true);
    g.object = std::make_unique<btCollisionObject>();
    g.object->setCollisionShape(g.shape.get());
    g.object->setUserPointer(&g.proxy);
    g.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    g.object->forceActivationState(DISABLE_DEACTIVATION);
    g.object->setWorldTransform(root);
    g.object->setInterpolationWorldTransform(root);
    g.syncedVersion = g.root->WorldVersion();
    g.refreshedAt = groupRefreshes_;
    world_->addCollisionObject(g.object.get(), -1, -1);
}

// Widens the reach to take in where the children are now, with room to move.
void PhysicsWorld::FitReach(PartGroup& g, bool safe) {
    auto& shape = static_cast<GroupShape&>(*g.shape);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < shape.getNumChildShapes(); ++i) {
        btVector3 clo, chi;
        shape.getChildShape(i)->getAabb(shape.getChildTransform(i), clo, chi);
        lo.setMin(clo);
        hi.setMax(chi);
    }
    const btVector3 margin(kReachMargin, kReachMargin, kReachMargin);
    const bool first = shape.reachMin == shape.reachMax;
    if (!first && lo.x() >= shape.reachMin.x() && lo.y() >= shape.reachMin.y() && lo.z() >= shape.reachMin.z() &&
        hi.x() <= shape.reachMax.x() && hi.y() <= shape.reachMax.y() && hi.z() <= shape.reachMax.z())
        return;
    if (first) {
        shape.reachMin = lo - margin;
        shape.reachMax = hi + margin;
    } else {
        shape.reachMin.setMin(lo - margin);
        shape.reachMax.setMax(hi + margin);
        // Not while Bullet walks its broadphase (a query in progress).
        if (g.object && g.object->getBroadphaseHandle()) {
            if (safe) world_->updateSingleAabb(g.object.get());
            else g.boxStale = true;
        }
    }
}

// ------------------------------------------------------------------ every step

void PhysicsWorld::SyncGroups() {
    ++syncCount_;
    if (groups_.empty()) return;
    const Engine* engine = Engine::CurrentOrNull();
    const uint64_t hierarchy = engine ? engine->HierarchyVersion() : 0;
    const bool reparented = hierarchy != groupsHierarchyVersion_;
    groupsHierarchyVersion_ = hierarchy;
    // Each step a share of the groups is looked at in full: parts made
    // dynamic by code, new sizes and layers, the reach.
    const size_t share = (groups_.size() + kKinematicCheckEvery - 1) / kKinematicCheckEvery;
    const size_t fullShare = (groups_.size() + kFullLookEvery - 1) / kFullLookEvery;
    if (groupCursor_ >= groups_.size()) groupCursor_ = 0;
    const size_t checkFrom = groupCursor_;
    groupCursor_ += share;
    const size_t fullFrom = static_cast<size_t>((syncCount_ / 1) % kFullLookEvery) * fullShare;
    for (size_t i = 0; i < groups_.size();) {
        PartGroup& g = *groups_[i];
        if (!g.owner) {
            DropGroup(g);  // its owner went without letting go
            continue;
        }
        const bool check = reparented || (i >= checkFrom && i < checkFrom + share) ||
                           (checkFrom + share > groups_.size() && i < checkFrom + share - groups_.size());
        if (check) {
            // A part that is no longer a body following its transform, or was
            // moved out from under the root, is a body of its own again.
            for (size_t k = 0; k < g.bodies.size();) {
                RigidBody& b = *g.bodies[k];
                if (b.isKinematic && (!reparented || b.transform().IsChildOf(g.root))) {
                    ++k;
                    continue;
                }
                Unpark(b);
            }
        }
        if (g.needsRebuild) RebuildGroup(g);
        PlaceGroup(g);
        if (g.boxStale && g.object) world_->updateSingleAabb(g.object.get());
        g.boxStale = false;
        if (g.needsCheck || (i >= fullFrom && i < fullFrom + fullShare)) RefreshGroup(g, /*safe=*/true);
        ++i;
    }
}

void PhysicsWorld::PlaceGroup(PartGroup& g) {
    if (!g.object) return;
    const uint64_t version = g.root->WorldVersion();
    if (version == g.syncedVersion) return;
    g.syncedVersion = version;
    g.object->setWorldTransform(RootPose(*g.root));
    world_->updateSingleAabb(g.object.get());
}

void PhysicsWorld::ReadyForTest(const btCollisionObject* object) {
    auto* proxy = object ? static_cast<const PhysicsProxy*>(object->getUserPointer()) : nullptr;
    if (!proxy || !proxy->group) return;
    PartGroup& g = *proxy->group;
    if (g.world) g.world->RefreshGroup(g, /*safe=*/false);
}

bool PhysicsWorld::ChangedBeyondPose(const Collider& c) const {
    const Collider::ShapeSignature now = c.Signature();
    const bool sameShape = std::memcmp(now.data(), c.builtSignature_.data(), sizeof(now)) == 0;
    return !sameShape || (c.isTrigger && !c.IsCharacter()) != c.builtTrigger_ ||
           c.gameObject().layer != c.builtLayer_ || c.transform().globalScale() != c.builtScale_;
}

void PhysicsWorld::RefreshGroup(PartGroup& g, bool safe) {
    if (!g.object) return;
    ++groupRefreshes_;
    // The root first: code may have moved it since the sync.
    if (g.root->WorldVersion() != g.syncedVersion) {
        g.syncedVersion = g.root->WorldVersion();
        g.object->setWorldTransform(RootPose(*g.root));
        if (safe) world_->updateSingleAabb(g.object.get());
        else g.boxStale = true;
    }
    bool moved = false;
    for (size_t i = 0; i < g.solids.size(); ++i) {
        Collider* c = g.solids[i];
        if (!c) continue;
        const uint64_t version = VersionInGroup(*c, g);
        if (version == c->syncedVersion_ && !safe) continue;
        if (safe) {
            if (ChangedBeyondPose(*c)) {
                // A new size, layer or trigger: the sync's own way, which may
                // make the group afresh (and so puts every child in place).
                const size_t before = g.solids.size();
                SyncCollider(*c);
                if (g.needsRebuild) RebuildGroup(g);
                if (g.solids.size() != before || !g.object) return;
                continue;
            }
            if (version == c->syncedVersion_) continue;
        } else if (ChangedBeyondPose(*c)) {
            g.needsCheck = true;  // taken up by the next sync; the pose is put in place now
        }
        c->syncedVersion_ = version;
        MoveInGroup(*c, g);
        moved = true;
    }
    if (moved) FitReach(g, safe);
    g.refreshedAt = groupRefreshes_;
}

void PhysicsWorld::MoveInGroup(Collider& c, PartGroup& g) {
    if (!g.object || c.childIndex_ < 0 || c.childIndex_ >= g.shape->getNumChildShapes()) return;
    g.shape->updateChildTransform(c.childIndex_, g.object->getWorldTransform().inverseTimes(ColliderPose(c, false)),
                                  /*shouldRecalculateLocalAabb=*/false);
}

}  // namespace sortie
