// Ray, line and sphere queries against the colliders in the world.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Answers ray, line, sphere-sweep and sphere-overlap questions by handing Bullet a callback that
// picks the colliders. The public methods first check their arguments with ValidQuery, then casts
// go on to Closest or CastAll and overlaps to OverlapInto. A ColliderQueryFilter copied into the
// callback judges twice: a whole object before its shape is tested, then the single collider that
// was touched. Cast hits are kept as fractions of the path and turned into distances at the end,
// so the reach AimQuery worked out must stay paired with the hits of that same cast.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A hit as the collectors keep it. The fraction runs from 0 at the start of the path to 1 at its
// end, and a null collider means nothing was hit.
struct RawHit {
    float fraction = 0;
    Vec3 point{0};
    Vec3 normal{0};
    Collider* collider = nullptr;
};

}  // namespace

// Which objects and colliders a query may report.
struct ColliderQueryFilter {
    LayerMask mask;
    bool includeTriggers;
    QueryIgnore ignore{};

    // The cheap test, made per object before Bullet tests its shape. The proxy's layers are the
    // union over the object's colliders, so passing here only says that one of them may match;
    // Accept settles which. An object without a proxy is never reported.
    bool MayReach(const btBroadphaseProxy* proxy) const {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* p = static_cast<const PhysicsProxy*>(object->getUserPointer());
        if (!p || (p->trigger && !includeTriggers)) return false;
        if ((p->layers & mask) == 0) return false;
        // This comes after the layer test so that groups the mask rules out are not refreshed. It
        // must come before the shape test, which would otherwise meet children in old places.
        PhysicsWorld::ReadyForTest(object);  // a group's parts where they are
        return true;
    }
    // The exact test, made for the one collider touched. It reads the layer and trigger state the
    // collider was built with, so a change made by code since then does not count until the
    // collider is synced.
    Collider* Accept(const btCollisionObject* object, int childIndex) const {
        Collider* c = PhysicsWorld::ColliderFor(object, childIndex);
        if (!c || (c->builtTrigger_ && !includeTriggers)) return nullptr;
        if ((LayerBit(c->builtLayer_) & mask) == 0) return nullptr;
        return Ignored(*c) ? nullptr : c;
    }
    // A collider is left out if it belongs under either of the two ignored objects. With neither
    // set, the hierarchy is not looked at.
    bool Ignored(const Collider& c) const {
        if (!ignore.root && !ignore.other) return false;
        const Transform& t = c.transform();
        return (ignore.root && t.IsChildOf(&ignore.root->transform())) ||
               (ignore.other && t.IsChildOf(&ignore.other->transform()));
    }
};

namespace {

// Collects the nearest ray hit, or every collider's nearest.
class RayCollector : public btCollisionWorld::RayResultCallback {
public:
    // The two ends must be the same ones given to rayTest, because hit points are interpolated
    // between them.
    RayCollector(ColliderQueryFilter filter, bool all, Vec3 from, Vec3 to)
        : filter_(filter), all_(all), from_(from), to_(to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayReach(proxy); }
    // Bullet stops looking beyond the fraction returned here. Returning the old value for a
    // refused collider lets the ray pass through it to whatever lies behind.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child's index in this field, which is how a hit on a
        // group is traced to one part. Shapes without such information give -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter_.Accept(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        // Objects do not arrive in order of distance. After a hit at 0.3, one at 0.6 is dropped,
        // and so is another at exactly 0.3: the first stays.
        if (!all_ && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RawHit hit;
        hit.fraction = r.m_hitFraction;
        hit.point = from_ + (to_ - from_) * hit.fraction;
        hit.normal = math::Normalized(FromBt(n));
        // Mesh triangles answer from either side; the normal faces the ray.
        if (glm::dot(hit.normal, to_ - from_) > 0) hit.normal = -hit.normal;
        hit.collider = c;
        m_collisionObject = r.m_collisionObject;
        // The closest fraction is left untouched here. Lowering it would make Bullet skip the
        // colliders behind this one.
        if (all_) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        best = hit;
        return m_closestHitFraction;
    }
    RawHit best;               // the nearest, when not collecting all
    std::vector<RawHit> hits;  // every hit, when collecting all

private:
    ColliderQueryFilter filter_;
    bool all_;
    Vec3 from_, to_;
};

// The same choice of hits for a moving sphere. The fraction measures the travel of the sphere's
// centre, not the way to the contact point: a sphere of radius 0.5 sent straight at a wall 5 units
// away reports a distance of about 4.5.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
public:
    SweepCollector(ColliderQueryFilter filter, bool all) : filter_(filter), all_(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter_.MayReach(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A collider the sphere already overlaps where it starts is not a hit.
        if (r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter_.Accept(r.m_hitCollisionObject, child);
        if (!c) return m_closestHitFraction;
        if (!all_ && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RawHit hit;
        hit.fraction = r.m_hitFraction;
        hit.point = FromBt(r.m_hitPointLocal);
        hit.normal = math::Normalized(FromBt(n));
        hit.collider = c;
        if (all_) {
            hits.push_back(hit);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        best = hit;
        return m_closestHitFraction;
    }
    RawHit best;
    std::vector<RawHit> hits;

private:
    ColliderQueryFilter filter_;
    bool all_;
};

// Gathers the distinct colliders touching the probe straight into the caller's vector, which must
// outlive the collector.
class OverlapCollector : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCollector(ColliderQueryFilter filter, const btCollisionObject* probe, bool firstOnly,
                     std::vector<Collider*>& out)
        : found(out), filter_(filter), probe_(probe), firstOnly_(firstOnly) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Once something is found, further objects are refused untested. The object being tested
        // may still add several children, so the result can hold more than one collider even with
        // firstOnly.
        if (firstOnly_ && !found.empty()) return false;
        return filter_.MayReach(proxy);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may hand over the pair either way round. The index has to come from the same side
        // as the other object, or the wrong child would be looked up.
        const bool probeIsFirst = w0->getCollisionObject() == probe_;
        const btCollisionObject* other = probeIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = filter_.Accept(other, probeIsFirst ? index1 : index0);
        // One collider can give several contact points, so it is added only the first time.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    std::vector<Collider*>& found;

private:
    ColliderQueryFilter filter_;
    const btCollisionObject* probe_;
    bool firstOnly_;
};

}  // namespace

// An infinite distance is allowed, since QueryReach cuts it down; only NaN is refused. A negative
// distance also passes here and ends quietly as a miss in AimQuery. On failure the error is logged
// and the callers return an empty result.
bool PhysicsWorld::ValidQuery(Vec3 origin, Vec3 direction, float distance, float radius, const char* what) const {
    if (Finite(origin) && Finite(direction) && !std::isnan(distance) && std::isfinite(radius) && radius >= 0)
        return true;
    LogError(std::string("Physics.") + what + ": positions, directions and sizes must be finite numbers" +
             (radius < 0 ? " (the radius is negative)" : ""));
    return false;
}

// No point of a box is farther away than its farthest corner, so that distance plus 1 ends beyond
// the contents. From the middle of a box reaching 10 each way, the corner is about 17.3 away: an
// infinite query gets 18.3, a query of 5 stays 5.
float PhysicsWorld::QueryReach(Vec3 origin, float maxDistance) const {
    // An unlimited query ends where the world's contents do, which keeps the
    // hit distances as exact as a float allows.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose high or low on each axis: i = 5 takes high x, low y, high
        // z.
        Vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        farthest = std::max(farthest, glm::length(corner - origin));
    }
    return std::min(maxDistance, farthest + 1.0f);
}

namespace {

RaycastHit MakeHit(const RawHit& h, float reach) {
    RaycastHit r;
    r.point = h.point;
    r.normal = h.normal;
    r.distance = h.fraction * reach;
    r.collider = h.collider;
    r.rigidbody = h.collider->attachedRigidbody();
    r.gameObject = &h.collider->gameObject();
    return r;
}

}  // namespace

// The direction may have any length: (0, 0, 2) with a reach of 10 ends 10 units along z. When it
// returns false, the outputs are not set and the query counts as a miss.
bool PhysicsWorld::AimQuery(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, Vec3& to,
                            float& reach) const {
    const float length = glm::length(direction);
    // The length test also guards the division below. A Linecast whose two ends coincide stops
    // here and hits nothing.
    if (length < 1e-12f || maxDistance < 0 || mask == 0) return false;
    reach = QueryReach(origin, maxDistance);
    to = origin + direction / length * reach;
    return true;
}

std::optional<RaycastHit> PhysicsWorld::Closest(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggers triggers, QueryIgnore ignore) {
    Vec3 to;
    float reach = 0;
    if (!AimQuery(origin, direction, maxDistance, mask, to, reach)) return std::nullopt;
    ColliderQueryFilter filter{mask, triggers == QueryTriggers::Include, ignore};
    RawHit best;
    // A SphereCast with radius 0 is cast as a ray, and so follows the ray collector's rules for
    // normals and starting points.
    if (radius <= 0) {
        RayCollector cb(filter, false, origin, to);
        world_->rayTest(ToBt(origin), ToBt(to), cb);
        best = cb.best;
    } else {
        btSphereShape sphere(radius);
        SweepCollector cb(filter, false);
        world_->convexSweepTest(&sphere, bullet::Pose(origin, math::Identity()), bullet::Pose(to, math::Identity()),
                                cb);
        best = cb.best;
    }
    if (!best.collider) return std::nullopt;
    return MakeHit(best, reach);
}

// Like Closest, but it keeps every accepted hit and takes no objects to ignore.
std::vector<RaycastHit> PhysicsWorld::CastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              LayerMask mask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    Vec3 to;
    float reach = 0;
    if (!AimQuery(origin, direction, maxDistance, mask, to, reach)) return out;
    ColliderQueryFilter filter{mask, triggers == QueryTriggers::Include};
    std::vector<RawHit> hits;
    if (radius <= 0) {
        RayCollector cb(filter, true, origin, to);
        world_->rayTest(ToBt(origin), ToBt(to), cb);
        hits = std::move(cb.hits);
    } else {
        btSphereShape sphere(radius);
        SweepCollector cb(filter, true);
        world_->convexSweepTest(&sphere, bullet::Pose(origin, math::Identity()), bullet::Pose(to, math::Identity()),
                                cb);
        hits = std::move(cb.hits);
    }
    // Nearest first, and one hit per collider (a mesh or a compound may answer more than once).
    std::stable_sort(hits.begin(), hits.end(), [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
    // As the hits are sorted, the first one seen for a collider is its nearest. Hits A 0.5, B 0.3,
    // A 0.2 come out as A 0.2, B 0.3.
    for (const RawHit& h : hits) {
        bool seen = std::any_of(out.begin(), out.end(), [&](const RaycastHit& r) { return r.collider == h.collider; });
        if (!seen) out.push_back(MakeHit(h, reach));
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers) {
    if (!ValidQuery(origin, direction, maxDistance, 0, "Raycast")) return std::nullopt;
    return Closest(origin, 0, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                QueryTriggers triggers, QueryIgnore ignore) {
    if (!ValidQuery(origin, direction, maxDistance, 0, "Raycast")) return std::nullopt;
    return Closest(origin, 0, direction, maxDistance, mask, triggers, ignore);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggers triggers) {
    if (!ValidQuery(origin, direction, maxDistance, 0, "RaycastAll")) return {};
    return CastAll(origin, 0, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, LayerMask mask, QueryTriggers triggers) {
    if (!ValidQuery(from, to, 0, 0, "Linecast")) return std::nullopt;
    // The unscaled difference serves as direction, since AimQuery normalizes it, and its length as
    // the limit, so the line does not go past its end.
    return Closest(from, 0, to - from, glm::length(to - from), mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers) {
    if (!ValidQuery(origin, direction, maxDistance, radius, "SphereCast")) return std::nullopt;
    return Closest(origin, radius, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   LayerMask mask, QueryTriggers triggers, QueryIgnore ignore) {
    if (!ValidQuery(origin, direction, maxDistance, radius, "SphereCast")) return std::nullopt;
    return Closest(origin, radius, direction, maxDistance, mask, triggers, ignore);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                    LayerMask mask, QueryTriggers triggers) {
    if (!ValidQuery(origin, direction, maxDistance, radius, "SphereCastAll")) return {};
    return CastAll(origin, radius, direction, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::Overlap(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                             bool firstOnly) {
    std::vector<Collider*> out;
    OverlapInto(center, radius, mask, triggers, firstOnly, out);
    return out;
}

// Does not check its numbers, so callers run ValidQuery first. Whatever the vector held before is
// discarded.
void PhysicsWorld::OverlapInto(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers, bool firstOnly,
                               std::vector<Collider*>& out) {
    out.clear();
    if (mask == 0) return;
    btSphereShape sphere(radius);
    // The probe is never added to the world; it lives on the stack for this one contactTest.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(bullet::Pose(center, math::Identity()));
    OverlapCollector cb({mask, triggers == QueryTriggers::Include}, &probe, firstOnly, out);
    world_->contactTest(&probe, cb);
    // Bullet's order of finding things is no promise, so creation order gives callers a repeatable
    // one.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->creationOrder() < b->creationOrder(); });
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                 QueryTriggers triggers) {
    // Cleared before the check, so that a refused query does not leave the last call's colliders
    // in the caller's vector.
    out.clear();
    if (!ValidQuery(center, Vec3(0), 0, radius, "OverlapSphere")) return;
    OverlapInto(center, radius, mask, triggers, false, out);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggers triggers) {
    if (!ValidQuery(center, Vec3(0), 0, radius, "OverlapSphere")) return {};
    return Overlap(center, radius, mask, triggers, false);
}

// Only whether something was found matters, so the search may stop early. Invalid input answers
// false, the same as empty space.
bool PhysicsWorld::CheckSphere(Vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    if (!ValidQuery(center, Vec3(0), 0, radius, "CheckSphere")) return false;
    return !Overlap(center, radius, mask, triggers, true).empty();
}

// ------------------------------------------------------------------ shorthands

PhysicsWorld& Physics::World() { return Engine::Current().Service<PhysicsWorld>(); }

}  // namespace sortie
