#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

using bullet::FromBt;
using bullet::ToBt;

// ------------------------------------------------------------------ pair rules in Bullet

// Decides, for Bullet's broadphase, whether two objects make a pair at all.
class PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return world_.ObjectsMayPair(static_cast<const btCollisionObject*>(a->m_clientObject),
                                     static_cast<const btCollisionObject*>(b->m_clientObject));
    }

private:
    const PhysicsWorld& world_;
};

// Applies the same rules to pairs already in Bullet's pair cache, every
// step, so changed rules take effect without waiting for the pair to part.
class FilteringDispatcher : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world)
        : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Two sleeping objects keep the contacts they had; Bullet does not recompute them.
        if (!a->isActive() && !b->isActive()) return false;
        if (!world_.ObjectsMayPair(a, b)) return false;
        // Bullet tests the pair next: a group's parts must be where they are.
        PhysicsWorld::ReadyForTest(a);
        PhysicsWorld::ReadyForTest(b);
        return true;
    }

private:
    const PhysicsWorld& world_;
};

// The broadphase. A body moved by code (an animated bone, above all) moves a
// little every step, and each time its box leaves the slack the broadphase
// keeps around it, it is taken out of the tree, put back and tested against
// everything near it. Such bodies get a wider slack, so a walking soldier's
// bones go back into the tree every dozen steps instead of every other one.
// The slack only widens what the tree reports as near: rays, sweeps and
// contacts are still tested against the exact shapes.
class Broadphase : public btDbvtBroadphase {
public:
    static constexpr btScalar kMovedByCodeSlack = 0.2f;

    void setAabb(btBroadphaseProxy* absproxy, const btVector3& lo, const btVector3& hi, btDispatcher* d) override {
        auto* proxy = static_cast<btDbvtProxy*>(absproxy);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* ours = object ? static_cast<const PhysicsProxy*>(object->getUserPointer()) : nullptr;
        if (!ours || ours->motion != Motion::Kinematic || !proxy->leaf ||
            proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi))) {
            btDbvtBroadphase::setAabb(absproxy, lo, hi, d);
            return;
        }
        const btVector3 slack(kMovedByCodeSlack, kMovedByCodeSlack, kMovedByCodeSlack);
        btDbvtBroadphase::setAabb(absproxy, lo - slack, hi + slack, d);
    }
};

// Bullet gives every kinematic body, each step, the velocity that carried
// it from its last pose to this one. Only a body told where to move
// (RigidBody::MovePosition) has such a velocity; one put somewhere by code
// (an animated bone) jumps and has none, so the sync sets that itself and
// the step works out only the movers' (the list the sync fills).
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
                  const std::vector<RigidBody*>& movers)
        : btDiscreteDynamicsWorld(d, b, s, c), movers_(movers) {}
    void saveKinematicState(btScalar timeStep) override {
        for (RigidBody* b : movers_) {
            btRigidBody* body = PhysicsWorld::BulletBody(*b);
            if (body && body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING)
                body->saveKinematicState(timeStep);
        }
    }

private:
    const std::vector<RigidBody*>& movers_;
};

namespace {

btTransform BodyPose(const RigidBody& b) {
    const Transform& t = b.transform();
    return bullet::Pose(t.position(), t.rotation());
}

// Sum of the transform versions from a collider's object up to (not
// including) its body's object: changes when the collider moves on the body.
uint64_t VersionOnBody(const Collider& c, const RigidBody& b) {
    uint64_t v = 0;
    for (const Transform* t = &c.transform(); t && t != &b.transform(); t = t->parent()) v += t->Version();
    return v;
}

float DampingFor(float drag, float dt) {
    // Bullet scales velocity by (1 - damping)^dt each step; choose the damping
    // that makes that 1 / (1 + drag × dt).
    if (!(drag > 0) || !(dt > 0)) return 0;
    float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

// Bit for bit, so a bad (NaN) size counts as unchanged and is reported once.
bool SameSignature(const Collider::ShapeSignature& a, const Collider::ShapeSignature& b) {
    return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}

std::string Describe(const Component& c, const char* fallback) {
    return std::string(c.Type() ? c.Type()->name : fallback) + " on \"" + c.gameObject().name + "\"";
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<FilteringDispatcher>(config_.get(), *this);
    broadphase_ = std::make_unique<Broadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(),
                                             kinematicMovers_);
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(ToBt(gravity_));
    layerMatrix_.fill(kAllLayers);
    // Bullet asks these about every pair of child shapes of a compound (a
    // body with several colliders) before it tests them, which is where the
    // rules for two particular colliders apply inside one pair of objects.
    gCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &PhysicsWorld::ChildShapesMayTouch;
}

btTransform PhysicsWorld::ColliderPose(const Collider& c, bool character) {
    const Transform& t = c.transform();
    // The walker's capsule stands upright whatever its object's rotation.
    if (character) return bullet::Pose(t.position() + c.LocalCenter(), math::Identity());
    return bullet::Pose(t.TransformPoint(c.LocalCenter()), t.rotation());
}

PhysicsWorld::~PhysicsWorld() {
    // Objects go before services, so normally nothing is left; let any
    // straggler forget this world rather than call into it later.
    for (Joint* j : joints_) {
        TakeDownJoint(*j);
        j->world_ = nullptr;
        j->registryIndex_ = -1;
    }
    joints_.clear();
    for (auto& g : groups_) {
        if (g->object && g->object->getBroadphaseHandle()) world_->removeCollisionObject(g->object.get());
        for (RigidBody* b : g->bodies) {
            b->group_ = nullptr;
            b->inWorld_ = false;
            b->world_ = nullptr;
            b->solids_.clear();
            b->triggers_.clear();
        }
    }
    groups_.clear();
    for (Collider* c : colliders_) {
        if (c->object_) world_->removeCollisionObject(c->object_.get());
        c->object_.reset();
        c->placement_ = Collider::Placement::None;
        c->registryIndex_ = -1;
        c->world_ = nullptr;
        c->body_ = nullptr;
    }
    for (RigidBody* b : bodies_) {
        world_->removeRigidBody(b->body_.get());
        b->inWorld_ = false;
        b->registryIndex_ = -1;
        b->world_ = nullptr;
        b->solids_.clear();
        b->triggers_.clear();
    }
    world_.reset();
}

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    // Bullet passes the change to awake bodies only.
    for (RigidBody* b : bodies_)
        if (b->useGravity && !b->isKinematic) b->body_->setGravity(ToBt(g));
}

// ------------------------------------------------------------------ membership

RigidBody* PhysicsWorld::NearestBody(const Collider& c) const {
    const TypeInfo* bodyType = StaticTypeOf<RigidBody>();
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject().Components()) {
            const TypeInfo* id = comp->Identity();
            if (!id || !id->Is(bodyType)) continue;
            if (auto* b = static_cast<RigidBody*>(comp.get()); b->inWorld_) return b;
        }
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.registryIndex_ >= 0) return;
    c.world_ = this;
    c.registryIndex_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    colliderGrouped_.push_back(0);
    if (EnsureShape(c)) Place(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.registryIndex_ < 0) return;
    Unplace(c);
    size_t i = static_cast<size_t>(c.registryIndex_);
    colliders_[i] = colliders_.back();
    colliders_[i]->registryIndex_ = static_cast<int>(i);
    colliders_.pop_back();
    colliderGrouped_[i] = colliderGrouped_.back();
    colliderGrouped_.pop_back();
    c.registryIndex_ = -1;
    MarkPairsLost(c);
}

bool PhysicsWorld::EnsureShape(Collider& c) {
    Vec3 scale = c.IsCharacter() ? Vec3(1) : c.transform().globalScale();
    Collider::ShapeSignature signature = c.Signature();
    bool same = SameSignature(signature, c.builtSignature_) && scale == c.builtScale_;
    if (same && c.shape_) return true;
    if (same && c.shapeFailed_) return false;  // the same bad sizes: said so already
    std::string error;
    std::unique_ptr<btCollisionShape> shape = c.BuildShape(scale, error);
    c.builtSignature_ = signature;
    c.builtScale_ = scale;
    if (!shape) {
        // The collider stays out of the world until its sizes are fixed.
        LogError(Describe(c, "Collider") + ": " + error);
        c.shapeFailed_ = true;
        c.shape_.reset();
        return false;
    }
    shape->setUserPointer(&c);
    c.shape_ = std::move(shape);
    c.shapeFailed_ = false;
    return true;
}

void PhysicsWorld::Place(Collider& c) {
    if (c.isInWorld() || !c.shape_) return;
    RigidBody* home = c.IsCharacter() ? nullptr : NearestBody(c);
    c.builtTrigger_ = c.isTrigger && !c.IsCharacter();
    c.builtLayer_ = c.gameObject().layer;
    if (home && home->group_ && c.builtTrigger_) Unpark(*home);  // Bullet must carry the trigger itself
    if (home && !c.builtTrigger_) {
        if (!c.SuitsMovingBody() && !home->isKinematic)
            LogWarning(Describe(c, "Collider") + " is not convex and will collide poorly on a moving rigid body");
        c.body_ = home;
        c.placement_ = Collider::Placement::Compound;
        home->solids_.push_back(&c);
        home->needsRebuild_ = true;
        if (batchDepth_ == 0) RebuildBody(*home);
        return;
    }
    MakeStandalone(c, home);
}

void PhysicsWorld::MakeStandalone(Collider& c, RigidBody* rider) {
    const bool character = c.IsCharacter();
    c.proxy_ = {};
    c.proxy_.collider = &c;
    c.proxy_.body = rider;
    c.proxy_.motion = rider ? rider->motion() : (character ? Motion::Kinematic : Motion::Static);
    c.proxy_.trigger = c.builtTrigger_;
    c.proxy_.layers = LayerBit(c.builtLayer_);
    c.proxy_.collidesWith = CollisionMask(c.builtLayer_);

    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_.get());
    object->setUserPointer(&c.proxy_);
    int flags = c.proxy_.motion == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                  : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (c.builtTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    // Moving objects are always awake. Static ones sleep: Bullet then leaves
    // their bounds alone each step (the world updates them when code moves
    // one) while still testing them against every awake object.
    object->forceActivationState(c.proxy_.motion == Motion::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    object->setWorldTransform(ColliderPose(c, character));
    world_->addCollisionObject(object.get(), -1, -1);
    c.object_ = std::move(object);
    c.placement_ = Collider::Placement::Standalone;
    c.body_ = rider;
    if (rider) rider->triggers_.push_back(&c);
    c.syncedVersion_ = c.transform().WorldVersion();
}

void PhysicsWorld::Unplace(Collider& c) {
    if (c.placement_ == Collider::Placement::Compound) {
        RigidBody& b = *c.body_;
        if (PartGroup* g = b.group_) {
            std::replace(g->solids.begin(), g->solids.end(), &c, static_cast<Collider*>(nullptr));
            MarkGrouped(c, false);
        }
        std::erase(b.solids_, &c);
        b.needsRebuild_ = true;
        c.placement_ = Collider::Placement::None;
        c.body_ = nullptr;
        c.childIndex_ = -1;
        if (batchDepth_ == 0) RebuildBody(b);
    } else if (c.placement_ == Collider::Placement::Standalone) {
        if (c.proxy_.motion == Motion::Static) WakeBodiesAround(*c.object_);  // what rested on it falls
        world_->removeCollisionObject(c.object_.get());
        c.object_.reset();
        if (c.body_) std::erase(c.body_->triggers_, &c);
        c.placement_ = Collider::Placement::None;
        c.body_ = nullptr;
    }
}

void PhysicsWorld::ColliderDestroyed(Collider& c) {
    RemoveCollider(c);
    FlushPairsOf(c);
    ForgetIgnores(c);
    c.shape_.reset();
    c.world_ = nullptr;
}

void PhysicsWorld::AddBody(RigidBody& b) {
    if (b.inWorld_) return;
    b.world_ = this;
    b.registryIndex_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    b.shape_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.shape_.get());
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b.proxy_);
    btTransform pose = BodyPose(b);
    b.body_->setWorldTransform(pose);
    b.body_->setInterpolationWorldTransform(pose);
    b.syncedVersion_ = b.transform().WorldVersion();
    b.inWorld_ = true;
    ++bodiesEpoch_;
    ++jointsEpoch_;
    b.appliedMass_ = -1;  // apply every setting afresh
    b.appliedConstraints_ = -1;
    b.body_->setLinearVelocity(ToBt(b.pendingVelocity_));
    b.body_->setAngularVelocity(ToBt(b.pendingAngularVelocity_));

    // Colliders already in the world that now belong to this body move into it.
    ++batchDepth_;
    std::vector<Collider*> found;
    b.gameObject().FindAllInChildren<Collider>(found);
    for (Collider* c : found) {
        if (c->registryIndex_ < 0 || c->IsCharacter() || NearestBody(*c) != &b) continue;
        // Shapes stay as they are here (a rebuild could free one a body still
        // holds until the batch ends); new sizes are the next step's business.
        Unplace(*c);
        Place(*c);
    }
    --batchDepth_;
    RebuildFlaggedBodies();
    if (b.needsRebuild_ || !b.body_->getBroadphaseHandle()) RebuildBody(b);
}

void PhysicsWorld::RemoveBody(RigidBody& b) {
    if (!b.inWorld_) return;
    b.pendingVelocity_ = FromBt(b.body_->getLinearVelocity());
    b.pendingAngularVelocity_ = FromBt(b.body_->getAngularVelocity());
    TakeDownJointsOf(b);  // a constraint may not outlive the Bullet body it holds
    if (b.group_) {
        LeaveGroup(b);  // a parked body is in neither Bullet's world nor the list of bodies
    } else {
        world_->removeRigidBody(b.body_.get());
        size_t i = static_cast<size_t>(b.registryIndex_);
        bodies_[i] = bodies_.back();
        bodies_[i]->registryIndex_ = static_cast<int>(i);
        bodies_.pop_back();
        b.registryIndex_ = -1;
    }
    b.inWorld_ = false;
    ++bodiesEpoch_;
    ++jointsEpoch_;

    // Its colliders find a new home: an ancestor's body, or standing alone.
    // Those about to leave anyway (their object is going) wait for that.
    ++batchDepth_;
    std::vector<Collider*> riders = b.solids_;
    riders.insert(riders.end(), b.triggers_.begin(), b.triggers_.end());
    for (Collider* c : riders) Unplace(*c);
    for (Collider* c : riders) {
        const GameObject& o = c->gameObject();
        bool staying = c->enabled() && o.activeInHierarchy() && !o.IsDestroyRequested() && !c->IsDestroyRequested();
        if (staying) Place(*c);
    }
    --batchDepth_;
    RebuildFlaggedBodies();
    b.solids_.clear();
    b.triggers_.clear();
    b.needsRebuild_ = false;
    b.body_.reset();
    b.shape_.reset();
}

void PhysicsWorld::RebuildFlaggedBodies() {
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->needsRebuild_) RebuildBody(*bodies_[i]);
    RebuildFlaggedGroups();
}

void PhysicsWorld::RebuildBody(RigidBody& b) {
    b.needsRebuild_ = false;
    if (!b.inWorld_) return;
    if (PartGroup* g = b.group_) {
        // Its colliders ride in the group's object; the body's own shape is
        // made again when it leaves the group.
        g->needsRebuild = true;
        if (batchDepth_ == 0) RebuildGroup(*g);
        return;
    }
    std::unique_ptr<btCollisionShape> shape;  // what the body owns: a compound, an empty shape, or nothing
    btCollisionShape* used = nullptr;
    if (b.solids_.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else if (b.solids_.size() == 1 && SitsAtBodyOrigin(*b.solids_[0], b)) {
        // One collider right on the body (a crate, a rocket): its own shape
        // serves, which spares Bullet a compound.
        Collider& c = *b.solids_[0];
        c.childIndex_ = 0;
        c.syncedVersion_ = VersionOnBody(c, b);
        used = c.shape_.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids_.size()));
        btTransform toBody = BodyPose(b).inverse();
        for (size_t i = 0; i < b.solids_.size(); ++i) {
            Collider& c = *b.solids_[i];
            c.childIndex_ = static_cast<int>(i);
            c.syncedVersion_ = VersionOnBody(c, b);
            compound->addChildShape(toBody * ColliderPose(c, false), c.shape_.get());
        }
        shape = std::move(compound);
    }
    if (!used) used = shape.get();
    if (b.body_->getBroadphaseHandle()) world_->removeRigidBody(b.body_.get());
    b.body_->setCollisionShape(used);
    b.shape_ = std::move(shape);  // the old shape goes only now that Bullet has let go of it
    UpdateBodyProxy(b);
    ApplyBodySettings(b, true);
}

bool PhysicsWorld::SitsAtBodyOrigin(const Collider& c, const RigidBody& b) {
    return &c.gameObject() == &b.gameObject() && c.LocalCenter() == Vec3(0);
}

void PhysicsWorld::UpdateBodyProxy(RigidBody& b) {
    b.proxy_.body = &b;
    // A body that uses its one collider's shape answers for that collider directly.
    const btCollisionShape* shape = b.body_ ? b.body_->getCollisionShape() : nullptr;
    b.proxy_.collider = b.solids_.size() == 1 && shape == b.solids_[0]->shape_.get() ? b.solids_[0] : nullptr;
    b.proxy_.motion = b.motion();
    b.proxy_.layers = 0;
    b.proxy_.collidesWith = 0;
    for (Collider* c : b.solids_) {
        b.proxy_.layers |= LayerBit(c->builtLayer_);
        b.proxy_.collidesWith |= CollisionMask(c->builtLayer_);
    }
    if (b.solids_.empty()) {
        b.proxy_.layers = LayerBit(b.gameObject().layer);
        b.proxy_.collidesWith = CollisionMask(b.gameObject().layer);
    }
    for (Collider* c : b.triggers_) c->proxy_.motion = b.motion();
}

bool PhysicsWorld::BodySettingsChanged(const RigidBody& b) const {
    const bool sameMass = b.mass == b.appliedMass_ || (std::isnan(b.mass) && std::isnan(b.appliedMass_));
    return !sameMass || b.drag != b.appliedDrag_ || b.angularDrag != b.appliedAngularDrag_ ||
           b.useGravity != b.appliedGravity_ || b.isKinematic != b.appliedKinematic_ ||
           b.constraints != b.appliedConstraints_ || stepLength_ != b.appliedStep_;
}

void PhysicsWorld::ApplyBodySettings(RigidBody& b, bool reAdd) {
    // New settings for a parked body (made dynamic, say): it goes back to
    // being a body of its own first, and takes them there.
    if (b.group_) return Unpark(b);
    btRigidBody& body = *b.body_;
    bool kinematicChanged = b.isKinematic != b.appliedKinematic_ || b.appliedMass_ < 0;
    if (kinematicChanged) ++jointsEpoch_;
    if (!(b.mass > 0) || !std::isfinite(b.mass))
        LogError(Describe(b, "RigidBody") + ": mass must be a positive number (using 1)");
    float mass = b.mass > 0 && std::isfinite(b.mass) ? b.mass : 1.0f;
    if (!reAdd && kinematicChanged && body.getBroadphaseHandle()) {
        // Bullet files kinematic and dynamic bodies apart; switching means leaving and coming back.
        world_->removeRigidBody(&body);
        reAdd = true;
    }
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (b.isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.solids_.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);  // no shape: a small ball's
        else body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        if (kinematicChanged) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    body.setDamping(DampingFor(b.drag, stepLength_), DampingFor(b.angularDrag, stepLength_));
    auto axis = [&](int bit) { return (b.constraints & bit) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(axis(kFreezePositionX), axis(kFreezePositionY), axis(kFreezePositionZ)));
    body.setAngularFactor(btVector3(axis(kFreezeRotationX), axis(kFreezeRotationY), axis(kFreezeRotationZ)));
    int bodyFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!b.useGravity) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bodyFlags);
    if (reAdd) world_->addRigidBody(&body, -1, -1);
    body.setGravity(b.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (kinematicChanged) {
        UpdateBodyProxy(b);
        for (Collider* c : b.triggers_) world_->refreshBroadphaseProxy(c->object_.get());
        if (!reAdd) world_->refreshBroadphaseProxy(&body);
    }
    if (!b.isKinematic) body.activate(true);
    b.appliedMass_ = b.mass;
    b.appliedDrag_ = b.drag;
    b.appliedAngularDrag_ = b.angularDrag;
    b.appliedGravity_ = b.useGravity;
    b.appliedKinematic_ = b.isKinematic;
    b.appliedConstraints_ = b.constraints;
    b.appliedStep_ = stepLength_;
}

// ------------------------------------------------------------------ stepping

void PhysicsWorld::PhysicsStep(double dt) {
    stepLength_ = static_cast<float>(dt);
    SyncToBullet();
    UpdateJoints();
    for (RigidBody* b : bodies_) b->stepStartVelocity_ = FromBt(b->body_->getLinearVelocity());
    world_->stepSimulation(static_cast<btScalar>(dt), 0);
    SyncFromBullet();
    GatherContacts();
}

void PhysicsWorld::AfterPhysicsStep() { DeliverContacts(); }

void PhysicsWorld::SyncTransforms() { SyncToBullet(); }

void PhysicsWorld::SyncToBullet() {
    if (rulesChanged_) ReapplyRules();
    SyncGroups();
    kinematicMovers_.clear();
    for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(*bodies_[i]);
    TakeGroupRequests();  // the bodies have their settings of this step now
    // Syncing may move colliders between bodies but never adds or drops one.
    inSyncPass_ = true;
    sleepersKnown_ = false;
    // Parts riding in groups are put in place only when something comes near.
    for (size_t i = 0; i < colliders_.size(); ++i)
        if (!colliderGrouped_[i]) SyncCollider(*colliders_[i]);
    inSyncPass_ = false;
    sleepersKnown_ = false;
    RebuildFlaggedBodies();
}

void PhysicsWorld::SyncBody(RigidBody& b) {
    if (BodySettingsChanged(b)) ApplyBodySettings(b, false);
    btRigidBody& body = *b.body_;
    const uint64_t version = b.transform().WorldVersion();
    if (b.hasMoveTarget_) {
        btTransform target = bullet::Pose(b.movePosition_, b.moveRotation_);
        body.setWorldTransform(target);
        if (!b.isKinematic) {
            // A dynamic body is simply put there.
            body.setInterpolationWorldTransform(target);
            body.activate(true);
            b.hasMoveTarget_ = false;
            b.transform().SetPositionAndRotation(b.movePosition_, b.moveRotation_);
            b.syncedVersion_ = b.transform().WorldVersion();
        }
        // A kinematic body keeps its previous pose as the start of the move,
        // so Bullet gives it the velocity that carries it there.
        else
            kinematicMovers_.push_back(&b);
    } else if (version != b.syncedVersion_) {
        // Code moved the object: the body jumps there, keeping its velocity.
        btTransform pose = BodyPose(b);
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        if (!b.isKinematic) body.activate(true);
        b.syncedVersion_ = version;
        // Scaled too: its colliders look again. A move alone leaves them where
        // they sit on the body (an animated bone moves every step).
        const Vec3 scale = b.transform().globalScale();
        if (scale != b.syncedScale_) {
            b.syncedScale_ = scale;
            for (Collider* c : b.solids_) c->syncedVersion_ = ~uint64_t(0);
        }
    }
    if (b.isKinematic && !b.hasMoveTarget_) StopKinematic(body);
}

btRigidBody* PhysicsWorld::BulletBody(RigidBody& b) { return b.body_.get(); }

void PhysicsWorld::StopKinematic(btRigidBody& body) {
    // What Bullet's step would give a kinematic body that was not told to
    // move: no velocity, and this pose as the start of its next move.
    const btVector3 zero(0, 0, 0);
    if (!body.getLinearVelocity().isZero() || !body.getAngularVelocity().isZero()) {
        body.setLinearVelocity(zero);
        body.setAngularVelocity(zero);
        body.setInterpolationLinearVelocity(zero);
        body.setInterpolationAngularVelocity(zero);
    }
    body.setInterpolationWorldTransform(body.getWorldTransform());
}

bool PhysicsWorld::HomeMayHaveChanged(Collider& c) const {
    const Engine* engine = Engine::CurrentOrNull();
    const uint64_t hierarchy = engine ? engine->HierarchyVersion() : 0;
    if (c.homeBodiesEpoch_ == bodiesEpoch_ && c.homeHierarchyVersion_ == hierarchy) return false;
    c.homeBodiesEpoch_ = bodiesEpoch_;
    c.homeHierarchyVersion_ = hierarchy;
    return true;
}

bool PhysicsWorld::AnyBodySleeping() const {
    // Bodies only fall asleep during a step, so within one sync pass the
    // answer found first holds (a body woken meanwhile only makes it cautious).
    if (sleepersKnown_) return anySleeping_;
    bool any = false;
    for (const RigidBody* b : bodies_)
        if (b->body_ && !b->body_->isStaticOrKinematicObject() && !b->body_->isActive()) {
            any = true;
            break;
        }
    if (inSyncPass_) {
        sleepersKnown_ = true;
        anySleeping_ = any;
    }
    return any;
}

void PhysicsWorld::SyncCollider(Collider& c) {
    const bool placed = c.isInWorld();
    PartGroup* group = c.placement_ == Collider::Placement::Compound ? c.body_->group_ : nullptr;
    const uint64_t version = group ? VersionInGroup(c, *group)
                             : c.placement_ == Collider::Placement::Compound ? VersionOnBody(c, *c.body_)
                                                                             : c.transform().WorldVersion();
    const bool moved = version != c.syncedVersion_;
    Vec3 scale = c.builtScale_;
    if (moved && !c.IsCharacter()) scale = c.transform().globalScale();
    const bool reshaped = !SameSignature(c.Signature(), c.builtSignature_) || scale != c.builtScale_;
    const bool retrigger = (c.isTrigger && !c.IsCharacter()) != c.builtTrigger_;
    // A move may also be a new parent, and with it a new body to ride on;
    // without a re-parenting or a body coming or going since the last look,
    // the answer is the same and the walk up the parents is saved.
    const bool rehome = placed && moved && !c.IsCharacter() && HomeMayHaveChanged(c) && NearestBody(c) != c.body_;
    if (!placed || reshaped || retrigger || rehome) {
        if (!placed && !reshaped && c.shapeFailed_) return;
        Unplace(c);
        if (EnsureShape(c)) Place(c);
        return;
    }
    if (c.gameObject().layer != c.builtLayer_) {
        c.builtLayer_ = c.gameObject().layer;
        if (group) {
            group->needsRebuild = true;  // the object's layers are its parts'
        } else if (c.placement_ == Collider::Placement::Compound) {
            UpdateBodyProxy(*c.body_);
            world_->refreshBroadphaseProxy(c.body_->body_.get());
        } else {
            c.proxy_.layers = LayerBit(c.builtLayer_);
            c.proxy_.collidesWith = CollisionMask(c.builtLayer_);
            world_->refreshBroadphaseProxy(c.object_.get());
        }
    }
    if (!moved) return;
    c.syncedVersion_ = version;
    if (c.placement_ == Collider::Placement::Standalone) {
        // Sleeping bodies do not notice a static collider moving: wake those
        // it leaves and those it reaches.
        const bool wakes = c.proxy_.motion == Motion::Static && AnyBodySleeping();
        if (wakes) WakeBodiesAround(*c.object_);
        c.object_->setWorldTransform(ColliderPose(c, c.IsCharacter()));
        world_->updateSingleAabb(c.object_.get());
        if (wakes) WakeBodiesAround(*c.object_);
    } else if (group) {
        MoveInGroup(c, *group);
    } else {
        RigidBody& b = *c.body_;
        btCollisionShape* shape = b.body_->getCollisionShape();
        if (!shape->isCompound()) {
            // A body using its one collider's shape carries it at its origin; nothing to move.
        } else {
            auto* compound = static_cast<btCompoundShape*>(shape);
            compound->updateChildTransform(c.childIndex_, BodyPose(b).inverse() * ColliderPose(c, false), true);
        }
        b.body_->activate(true);
    }
}

void PhysicsWorld::WakeBodiesAround(const btCollisionObject& object) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* b = btRigidBody::upcast(o); b && !b->isStaticOrKinematicObject() && !b->isActive())
                b->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase_->aabbTest(lo - margin, hi + margin, waker);
}

void PhysicsWorld::SyncFromBullet() {
    for (RigidBody* b : bodies_) {
        btRigidBody& body = *b->body_;
        Transform& t = b->transform();
        if (b->isKinematic) {
            if (!b->hasMoveTarget_) continue;
            b->hasMoveTarget_ = false;
            t.SetPositionAndRotation(b->movePosition_, b->moveRotation_);
        } else {
            if (!body.isActive()) continue;
            const btTransform& pose = body.getWorldTransform();
            t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        }
        b->syncedVersion_ = t.WorldVersion();
        // Triggers riding on the body follow it now, so queries between steps see them in place.
        for (Collider* c : b->triggers_) {
            c->object_->setWorldTransform(ColliderPose(*c, false));
            world_->updateSingleAabb(c->object_.get());
            c->syncedVersion_ = c->transform().WorldVersion();
        }
    }
}

// ------------------------------------------------------------------ rules

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        LogError("SetLayerCollision: layers are 0 to 31 (got " + std::to_string(a) + " and " + std::to_string(b) + ")");
        return;
    }
    LayerMask before = layerMatrix_[static_cast<size_t>(a)];
    if (collide) {
        layerMatrix_[static_cast<size_t>(a)] |= LayerBit(b);
        layerMatrix_[static_cast<size_t>(b)] |= LayerBit(a);
    } else {
        layerMatrix_[static_cast<size_t>(a)] &= ~LayerBit(b);
        layerMatrix_[static_cast<size_t>(b)] &= ~LayerBit(a);
    }
    if (layerMatrix_[static_cast<size_t>(a)] != before) rulesChanged_ = true;
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return LayersCollide(a, b);
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    return layer >= 0 && layer < kLayerCount ? layerMatrix_[static_cast<size_t>(layer)] : 0;
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return (CollisionMask(a) & LayerBit(b)) != 0; }

void PhysicsWorld::ReapplyRules() {
    rulesChanged_ = false;
    for (Collider* c : colliders_) {
        if (c->placement_ != Collider::Placement::Standalone) continue;
        c->proxy_.collidesWith = CollisionMask(c->builtLayer_);
    }
    for (RigidBody* b : bodies_) UpdateBodyProxy(*b);
    for (auto& g : groups_) g->needsRebuild = true;
    RebuildFlaggedGroups();
    // Pairs Bullet already made were judged by the old rules; make them afresh.
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) world_->refreshBroadphaseProxy(objects[i]);
}

size_t PhysicsWorld::IdPairHash::operator()(const IdPair& p) const {
    uint64_t a = (uint64_t(p.a.index) << 32) | p.a.generation;
    uint64_t b = (uint64_t(p.b.index) << 32) | p.b.generation;
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
}

namespace {
bool IdLess(ObjectId a, ObjectId b) { return a.index != b.index ? a.index < b.index : a.generation < b.generation; }
}  // namespace

PhysicsWorld::IdPair PhysicsWorld::IdPairOf(const Collider& a, const Collider& b) {
    return IdLess(a.Id(), b.Id()) ? IdPair{a.Id(), b.Id()} : IdPair{b.Id(), a.Id()};
}

btCollisionObject* PhysicsWorld::BulletObjectOf(Collider& c) {
    if (c.placement_ == Collider::Placement::Standalone) return c.object_.get();
    if (c.placement_ == Collider::Placement::Compound)
        return c.body_->group_ ? c.body_->group_->object.get() : c.body_->body_.get();
    return nullptr;
}

void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) return LogError("IgnoreCollision: both colliders must exist");
    if (a == b) return;
    IdPair key = IdPairOf(*a, *b);
    if (ignore) {
        if (!ignored_.insert(key).second) return;
        ++a->ignoreCount_;
        ++b->ignoreCount_;
    } else {
        if (ignored_.erase(key) == 0) return;
        --a->ignoreCount_;
        --b->ignoreCount_;
    }
    // Tell Bullet: an ignored pair drops what it had; a pair allowed again is looked for afresh.
    btCollisionObject* oa = BulletObjectOf(*a);
    btCollisionObject* ob = BulletObjectOf(*b);
    if (!oa || !ob || oa == ob) return;
    if (ignore) {
        btOverlappingPairCache* cache = world_->getPairCache();
        if (btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
            cache->cleanOverlappingPair(*pair, dispatcher_.get());
    } else {
        world_->refreshBroadphaseProxy(oa);
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider* a, const Collider* b) const {
    if (!a || !b || a->ignoreCount_ == 0 || b->ignoreCount_ == 0) return false;
    return ignored_.count(IdPairOf(*a, *b)) != 0;
}

void PhysicsWorld::ForgetIgnores(Collider& c) {
    if (c.ignoreCount_ == 0) return;
    for (auto it = ignored_.begin(); it != ignored_.end();) {
        if (it->a == c.Id() || it->b == c.Id()) {
            ObjectId other = it->a == c.Id() ? it->b : it->a;
            if (auto* o = static_cast<Collider*>(ObjectTable::Instance().Get(other))) --o->ignoreCount_;
            it = ignored_.erase(it);
        } else {
            ++it;
        }
    }
    c.ignoreCount_ = 0;
}

bool PhysicsWorld::CollidersMayTouch(const Collider& a, const Collider& b) const {
    if (a.body_ && a.body_ == b.body_) return false;
    if (!LayersCollide(a.builtLayer_, b.builtLayer_)) return false;
    return !IsCollisionIgnored(&a, &b);
}

bool PhysicsWorld::ChildShapesMayTouch(const btCollisionShape* sa, const btCollisionShape* sb) {
    auto* a = static_cast<const Collider*>(sa->getUserPointer());
    auto* b = static_cast<const Collider*>(sb->getUserPointer());
    if (!a || !b || a == b) return true;  // a query's own shape
    if (!a->world_ || a->world_ != b->world_) return true;
    return a->world_->CollidersMayTouch(*a, *b);
}

bool PhysicsWorld::ObjectsMayPair(const btCollisionObject* oa, const btCollisionObject* ob) const {
    auto* a = static_cast<const PhysicsProxy*>(oa->getUserPointer());
    auto* b = static_cast<const PhysicsProxy*>(ob->getUserPointer());
    if (!a || !b) return true;  // not one of ours (a query's own object)
    if (a->body && a->body == b->body) return false;
    if (a->collider && b->collider && &a->collider->gameObject() == &b->collider->gameObject()) return false;
    if ((a->layers & b->collidesWith) == 0) return false;
    if (a->trigger || b->trigger) {
        if (a->motion == Motion::Static && b->motion == Motion::Static) return false;
    } else if (a->motion != Motion::Dynamic && b->motion != Motion::Dynamic) {
        return false;
    }
    // Two single colliders are judged here; a body's colliders one by one inside Bullet.
    if (a->collider && b->collider && !ignored_.empty() && IsCollisionIgnored(a->collider, b->collider)) return false;
    return true;
}

Collider* PhysicsWorld::ColliderFor(const btCollisionObject* object, int childIndex) {
    auto* proxy = static_cast<const PhysicsProxy*>(object->getUserPointer());
    if (!proxy) return nullptr;
    if (proxy->collider) return proxy->collider;
    if (proxy->group) return proxy->group->ChildCollider(childIndex);
    return proxy->body ? proxy->body->ChildCollider(childIndex) : nullptr;
}

}  // namespace sortie
