/*
 * Moves an upright capsule by sweeps through the Bullet world rather than by simulation. Move
 * first frees the capsule from overlaps, then tries the motion as separate passes of Slide:
 * sideways, up, down. When stepping up looks unhelpful it tries again flat, keeps one outcome, and
 * only then places the capsule and reports the hits. The passes hand their results back through
 * flags_, steepLanding_ and hits_, so each try must start by resetting them. Positions inside the
 * sweeps are capsule centres, not object origins. SimpleMove keeps a fall speed of its own and
 * goes through Move.
 */
#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Each round costs one sweep and handles one surface; motion still left after the last round is
// dropped.
constexpr int kSlideIterations = 4;
// Shorter motions count as none, which also keeps Slide from dividing by a length near zero.
constexpr float kMinMove = 1e-5f;
// Surfaces that face the motion less than this are grazed, not hit.
constexpr float kGrazing = 1e-3f;
// Overlaps shallower than this are left alone rather than pushed out of.
constexpr float kPenetrationSlop = 1e-3f;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Expects n of unit length. For v (1, -1, 0) and n (0, 1, 0) the dot product is -1 and the result
// is (1, 0, 0).
Vec3 ProjectOnPlane(Vec3 v, Vec3 n) { return v - n * glm::dot(v, n); }

}  // namespace

// The capsule's sweeps meet solid colliders the mover may collide with,
// and only surfaces it moves toward.
class MoverSweep : public btCollisionWorld::ConvexResultCallback {
public:
    MoverSweep(const PhysicsWorld& world, const CharacterMover& self, Vec3 direction)
        : world_(world), self_(self), direction_(direction) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The sweep starts inside the mover's own collision object, so without this the capsule
        // would be stopped by itself.
        if (object == self_.object_.get()) return false;
        auto* p = static_cast<const PhysicsProxy*>(object->getUserPointer());
        // A coarse test for the whole object; addSingleResult asks again for the single collider
        // that was hit.
        if (!p || p->trigger || (p->layers & world_.CollisionMask(self_.builtLayer_)) == 0) return false;
        PhysicsWorld::ReadyForTest(object);
        return true;
    }
    // A rejected hit returns the fraction kept so far, so it neither shortens the sweep nor
    // replaces the stored hit.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderFor(r.m_hitCollisionObject, child);
        if (!c || c == &self_ || !world_.CollidersMayTouch(self_, *c)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vec3 normal = math::Normalized(FromBt(n));
        // Lets a capsule close to the floor walk along it: for direction (1, 0, 0) and a floor
        // normal of (0, 1, 0) the dot product is 0, and the floor is ignored.
        if (glm::dot(normal, direction_) > -kGrazing) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        point = FromBt(r.m_hitPointLocal);
        this->normal = normal;
        collider = c;
        return m_closestHitFraction;
    }

    Vec3 point{0}, normal{0};
    Collider* collider = nullptr;

private:
    const PhysicsWorld& world_;
    const CharacterMover& self_;
    Vec3 direction_;
};

// Finds the deepest overlap of the capsule with solid colliders.
class MoverOverlap : public btCollisionWorld::ContactResultCallback {
public:
    MoverOverlap(const PhysicsWorld& world, const CharacterMover& self, const btCollisionObject* probe)
        : world_(world), self_(self), probe_(probe) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self_.object_.get() || object == probe_) return false;
        auto* p = static_cast<const PhysicsProxy*>(object->getUserPointer());
        if (!p || p->trigger || (p->layers & world_.CollisionMask(self_.builtLayer_)) == 0) return false;
        PhysicsWorld::ReadyForTest(object);
        return true;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet may pass the probe as either object, and both the part index and the sign of the
        // normal depend on which one it is.
        const bool probeFirst = w0->getCollisionObject() == probe_;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = PhysicsWorld::ColliderFor(other, probeFirst ? index1 : index0);
        if (!c || c == &self_ || !world_.CollidersMayTouch(self_, *c)) return 0;
        // Distances are negative for overlaps and depth starts at 0, so mere closeness never
        // counts and the most negative distance wins.
        if (cp.getDistance() < depth) {
            depth = cp.getDistance();
            // Bullet's normal points from the second object to the first.
            Vec3 n = FromBt(cp.m_normalWorldOnB);
            // Either way the vector ends up pointing from the other collider toward the capsule.
            pushOut = probeFirst ? n : -n;
        }
        return 0;
    }

    float depth = 0;
    Vec3 pushOut{0};

private:
    const PhysicsWorld& world_;
    const CharacterMover& self_;
    const btCollisionObject* probe_;
};

// ------------------------------------------------------------------ shape

Collider::ShapeSignature CharacterMover::Signature() const {
    // stepOffset, slopeLimit and skinWidth are left out: the shape does not depend on them and
    // each move reads them afresh.
    return {radius, height, center.x, center.y, center.z, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> CharacterMover::BuildShape(Vec3, std::string& error) const {
    if (!std::isfinite(radius) || !std::isfinite(height) || !(radius > 0) || height < 0 || !Finite(center)) {
        error = "radius must be a positive number and height a number of at least 0";
        return nullptr;
    }
    // Bullet wants the height of the middle part without the caps. Height 2.0 with radius 0.5
    // gives 1.0; height 0.8 gives 0, a sphere of radius 0.5.
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2 * radius));
}

// The cosine falls as the angle grows, so a surface is walkable when its normal's y is at least
// this value: about 0.707 for 45 degrees.
float CharacterMover::WalkableNormalY() const { return std::cos(math::Clamp(slopeLimit, 0.0f, 90.0f) * math::kDeg2Rad); }

// ------------------------------------------------------------------ sweeps

bool CharacterMover::Sweep(Vec3 from, Vec3 direction, float distance, SweepHit& hit) const {
    // Needs a direction of unit length, or the distances below would not be metres.
    if (distance < kMinMove) return false;
    MoverSweep cb(*world_, *this, direction);
    world_->world_->convexSweepTest(static_cast<const btConvexShape*>(shape_.get()),
                                    bullet::Pose(from, math::Identity()),
                                    bullet::Pose(from + direction * distance, math::Identity()), cb);
    if (!cb.collider) return false;
    // The fraction runs from 0 to 1 over the swept distance: 0.25 of 0.4 m is 0.1 m.
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = cb.point;
    hit.normal = cb.normal;
    hit.collider = cb.collider;
    return true;
}

// Returns the corrected centre without placing the capsule. Each pass resolves only the deepest
// overlap, so a corner of two walls can take a pass for each; what is left after four passes
// stays.
Vec3 CharacterMover::Depenetrate(Vec3 position) {
    btCollisionObject probe;
    probe.setCollisionShape(shape_.get());
    for (int i = 0; i < 4; ++i) {
        probe.setWorldTransform(bullet::Pose(position, math::Identity()));
        MoverOverlap cb(*world_, *this, &probe);
        world_->world_->contactTest(&probe, cb);
        if (cb.depth > -kPenetrationSlop) break;
        // depth is negative here: -0.05 with a push of (1, 0, 0) moves the capsule 0.05 m along x.
        position += cb.pushOut * (-cb.depth);
    }
    return position;
}

Vec3 CharacterMover::Slide(Vec3 position, Vec3 motion, Phase phase) {
    const float walkable = WalkableNormalY();
    Vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        const float length = glm::length(remaining);
        if (length < kMinMove) break;
        const Vec3 dir = remaining / length;
        SweepHit hit;
        // Sweeping skinWidth further finds surfaces that the full motion would not touch but would
        // come too close to.
        if (!Sweep(position, dir, length + skinWidth, hit)) {
            position += remaining;
            break;
        }
        // A hit at 0.50 m with a skin of 0.02 allows 0.48 m. A surface already nearer than the
        // skin gives 0, never a step backward.
        const float travel = math::Clamp(hit.distance - skinWidth, 0.0f, length);
        position += dir * travel;

        // Every surface met adds a report, so one move can list the same collider more than once.
        ControllerHit report;
        report.controller = this;
        report.collider = hit.collider;
        report.rigidbody = hit.collider->attachedRigidbody();
        report.gameObject = &hit.collider->gameObject();
        report.point = hit.point;
        report.normal = hit.normal;
        report.moveDirection = dir;
        report.moveLength = length;
        hits_.push_back(report);

        Vec3 leftover = dir * (length - travel);
        const bool ground = hit.normal.y >= walkable;
        if (phase == Phase::Down) {
            // With slopeLimit at 90 the threshold is practically zero; the sign test keeps
            // vertical walls and overhangs from counting as ground.
            if (hit.normal.y > 0 && ground) {
                flags_ |= kCollisionBelow;
                break;  // standing: no sliding along the ground
            }
            // Set even if a later round reaches walkable ground, so Move reads it together with
            // kCollisionBelow.
            steepLanding_ = true;
            leftover = ProjectOnPlane(leftover, hit.normal);  // too steep: slide down it
        } else if (phase == Phase::Up) {
            flags_ |= kCollisionAbove;
            leftover = ProjectOnPlane(leftover, hit.normal);
        } else {
            // A walkable slope raises no flag here; the projected leftover simply runs up it.
            if (!ground) flags_ |= kCollisionSides;
            leftover = ProjectOnPlane(leftover, hit.normal);
            // Walls and steep slopes are never climbed by walking into them.
            if (!ground) leftover.y = std::min(leftover.y, 0.0f);
        }
        // Never turn back against the original motion (corners would make it jitter).
        if (glm::dot(leftover, motion) <= 0) break;
        remaining = leftover;
    }
    return position;
}

// Looks 0.05 m down with the default skin. It adds nothing to hits_ and does not move the capsule.
bool CharacterMover::ProbeGround(Vec3 position) {
    SweepHit hit;
    if (!Sweep(position, -math::Up(), skinWidth * 2 + 0.01f, hit)) return false;
    return hit.normal.y >= WalkableNormalY() && hit.normal.y > 0;
}

void CharacterMover::PlaceCapsule(Vec3 capsuleCenter) {
    transform().SetPosition(capsuleCenter - center);
    object_->setWorldTransform(bullet::Pose(capsuleCenter, math::Identity()));
    // Refreshes the broadphase box at once, so queries before the next simulation step find the
    // capsule in its new place.
    world_->world_->updateSingleAabb(object_.get());
    // Must be read after SetPosition, so that the recorded version includes this move.
    syncedVersion_ = transform().WorldVersion();
}

// ------------------------------------------------------------------ moving

int CharacterMover::Move(Vec3 motion) {
    if (!Finite(motion)) {
        LogError("CharacterMover.Move on \"" + gameObject().name + "\": the motion is not finite");
        return flags_;
    }
    if (!world_ || registryIndex_ < 0) {
        LogWarning("CharacterMover.Move on \"" + gameObject().name + "\": the mover is not enabled");
        return flags_;
    }
    // New sizes (a crouch) or a new layer take effect before moving.
    world_->SyncCollider(*this);
    if (!isInWorld()) return flags_;

    // Read before the flags are cleared, because stepping up depends on how the previous move
    // ended.
    const bool wasGrounded = isGrounded();
    flags_ = kCollisionNone;
    hits_.clear();
    // Taken before Depenetrate, so velocity_ also covers any push out of an overlap.
    const Vec3 startObject = transform().position();
    const Vec3 start = Depenetrate(startObject + center);
    const Vec3 horizontal(motion.x, 0, motion.z);
    // At most one of rise and fall is above zero: a motion.y of -0.2 gives rise 0 and fall 0.2.
    const float rise = std::max(0.0f, motion.y);
    const float fall = std::max(0.0f, -motion.y);

    auto attempt = [&](float stepUp) {
        Vec3 p = start;
        float climbed = 0;
        if (stepUp > 0) {
            SweepHit hit;
            // The climb uses Sweep directly, so a low ceiling shortens it without leaving a flag
            // or a hit. A ceiling 0.17 m up with a skin of 0.02 allows 0.15 m.
            climbed = Sweep(p, math::Up(), stepUp + skinWidth, hit) ? std::max(0.0f, hit.distance - skinWidth) : stepUp;
            p.y += climbed;
        }
        p = Slide(p, horizontal, Phase::Side);
        if (rise > 0) p = Slide(p, Vec3(0, rise, 0), Phase::Up);
        // The climb is taken back together with the fall: 0.3 m climbed and 0.01 m of fall make
        // 0.31 m down, unless a ledge stops the capsule sooner.
        if (climbed + fall > 0) p = Slide(p, Vec3(0, -(climbed + fall), 0), Phase::Down);
        return p;
    };

    // Each try's hits go to a list of its own, kept between moves so a move
    // asks the heap for nothing once the lists have grown.
    struct Outcome {
        Vec3 end;
        int flags;
        bool steep;
        int hits;  // which of tryHits_
    };
    auto walk = [&](float stepUp, int slot) {
        flags_ = kCollisionNone;
        steepLanding_ = false;
        hits_.clear();
        Vec3 end = attempt(stepUp);
        tryHits_[slot].swap(hits_);
        return Outcome{end, flags_, steepLanding_, slot};
    };
    auto across = [&](const Outcome& o) { return glm::length(Vec3(o.end.x - start.x, 0, o.end.z - start.z)); };

    const bool walking = glm::length(horizontal) > kMinMove;
    // Only a mover that was grounded and is not rising steps up, so a jump gets no extra lift at a
    // ledge.
    const float stepUp = wasGrounded && walking && rise == 0 ? std::max(0.0f, stepOffset) : 0.0f;
    Outcome chosen = walk(stepUp, 0);
    // True when the descent met a steep slope and never reached ground to stand on.
    const bool steepOnly = chosen.steep && !(chosen.flags & kCollisionBelow);
    if (stepUp > 0 && (steepOnly || (chosen.flags & kCollisionSides))) {
        // Stepping up may be what stopped it (a beam at head height), and a
        // step that only leads onto a slope too steep to stand on would let
        // it climb that slope a step at a time: walk again without the step
        // and keep that unless the step got it further.
        Outcome flat = walk(0, 1);
        // Near ties go to the flat try: 0.100 m flat against 0.1005 m stepped keeps flat, while
        // 0.200 m stepped keeps the step.
        if (steepOnly || across(flat) >= across(chosen) - 1e-3f) chosen = flat;
    }
    // The members still hold the last try's results, which need not be the chosen one's.
    flags_ = chosen.flags;
    hits_.swap(tryHits_[chosen.hits]);
    Vec3 end = chosen.end;
    // Keeps the mover grounded when the downward pass was absent or too short to reach the floor.
    // Skipped while rising, or the start of a jump would count as standing.
    if (rise == 0 && !(flags_ & kCollisionBelow) && ProbeGround(end)) flags_ |= kCollisionBelow;

    PlaceCapsule(end);
    const float dt = Time::deltaTime();
    velocity_ = dt > 0 ? (transform().position() - startObject) / dt : Vec3(0);
    // Comes last so that receivers see the final position, flags and velocity.
    DeliverHits();
    return flags_;
}

bool CharacterMover::SimpleMove(Vec3 speed) {
    const float dt = Time::deltaTime();
    const float gravityY = world_ ? world_->gravity().y : -9.81f;
    // On the ground the speed restarts at one frame of gravity instead of 0, which keeps pressing
    // the capsule down. At 0.02 s that is about -0.196 m/s, or 4 mm; in the air it adds up.
    fallSpeed_ = isGrounded() ? gravityY * dt : fallSpeed_ + gravityY * dt;
    Move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    if (isGrounded()) fallSpeed_ = 0;
    return isGrounded();
}

bool CharacterMover::CanResizeTo(float newHeight) {
    if (!isInWorld() || !std::isfinite(newHeight) || newHeight < 0) return false;
    // The new capsule stands on the same feet.
    const float r = radius;
    const float oldHalf = std::max(height * 0.5f, r);
    const float newHalf = std::max(newHeight * 0.5f, r);
    // Half heights are never below the radius, as in BuildShape. Going from 1.2 to 2.0 with radius
    // 0.5 raises the centre by 1.0 - 0.6 = 0.4 m, so the bottom stays where it was.
    const Vec3 c = transform().position() + center + Vec3(0, newHalf - oldHalf, 0);
    btCapsuleShape shape(r, std::max(0.0f, newHeight - 2 * r));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(bullet::Pose(c, math::Identity()));
    MoverOverlap cb(*world_, *this, &probe);
    world_->world_->contactTest(&probe, cb);
    // Overlaps shallower than the skin are tolerated, so resting on the floor does not block
    // standing up.
    return cb.depth > -skinWidth;
}

void CharacterMover::DeliverHits() {
    if (hits_.empty()) return;
    // A receiver may move the mover again, which refills the list: deliver a
    // copy (kept between moves; a move made while delivering takes its own).
    std::vector<ControllerHit> nested;
    // Only the outermost delivery uses the kept list; a nested one writing to it would change the
    // list the outer loop is walking.
    std::vector<ControllerHit>& hits = delivering_ ? nested : deliveryCopy_;
    hits = hits_;
    struct Delivering {
        bool& flag;
        bool was;
        ~Delivering() { flag = was; }
    } delivering{delivering_, delivering_};
    delivering_ = true;
    Ref<GameObject> self(&gameObject());
    for (const ControllerHit& hit : hits) {
        GameObject* o = self.get();
        if (!o) return;
        const size_t count = o->Components().size();
        // The count is fixed beforehand, so components added by a receiver do not get this hit;
        // the second test covers a list that shrank.
        for (size_t i = 0; i < count && i < o->Components().size(); ++i) {
            Component* comp = o->Components()[i].get();
            if (!comp->IsLive()) continue;
            if (auto* receiver = dynamic_cast<ControllerHitReceiver*>(comp)) receiver->OnControllerHit(hit);
            // Looked up again because the receiver may have destroyed the object; the remaining
            // hits are then dropped.
            o = self.get();
            if (!o) return;
        }
    }
}

SORTIE_REGISTER(CharacterMover) {
    t.base<Collider>()
        .field("radius", &CharacterMover::radius)
        .field("height", &CharacterMover::height)
        .field("center", &CharacterMover::center)
        .field("stepOffset", &CharacterMover::stepOffset)
        .field("slopeLimit", &CharacterMover::slopeLimit)
        .field("skinWidth", &CharacterMover::skinWidth);
}

}  // namespace sortie
