/*
 * Works out aim geometry for the kit: where to point, what a ray or sphere sweep meets first, and
 * how far to turn. CanSee builds on AimPointOf and FirstHit, so seeing and aiming use the same
 * point on a target. The functions keep no state of their own; only TurnTowards changes an object
 * passed to it.
 */
#include "platform/kits/tactical/KitTargeting.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/physics/Physics.h"

namespace sortie::kit_targeting {

namespace {
bool Within(const GameObject* o, const GameObject* root) {
    return o && root && o->transform().IsChildOf(&root->transform());
}
}  // namespace

Vec3 AimPointOf(const GameObject& target) {
    if (const Collider* c = target.FindInChildrenWhere<Collider>([](const Collider& c) { return c.isInWorld() && !c.isTrigger; }))
        return c->bounds().center();
    return target.transform().position() + math::Up();
}

std::optional<RaycastHit> FirstHit(Vec3 origin, Vec3 direction, float distance, float radius, LayerMask mask,
                                   const GameObject* ignoreA, const GameObject* ignoreB) {
    if (distance <= 0) return std::nullopt;
    const QueryIgnore ignore{ignoreA, ignoreB};
    return radius > 0 ? Physics::SphereCast(origin, radius, direction, distance, mask, QueryTriggers::Ignore, ignore)
                      : Physics::Raycast(origin, direction, distance, mask, QueryTriggers::Ignore, ignore);
}

bool CanSee(Vec3 eye, const GameObject& viewer, const GameObject& target, float maxDistance, LayerMask mask) {
    const Vec3 aim = AimPointOf(target);
    const Vec3 to = aim - eye;
    const float distance = glm::length(to);
    if (distance > maxDistance) return false;
    // At the aim point already; this also keeps the division by distance below away from zero.
    if (distance < 1e-4f) return true;
    const GameObject& viewerRoot = viewer.root();
    // The ray runs half a metre past the aim point, so 10 m away it is 10.5 m long. Meeting
    // nothing counts as seen, which covers a target without a collider in the mask.
    auto hit = FirstHit(eye, to / distance, distance + 0.5f, 0, mask, &viewerRoot);
    return !hit || Within(hit->gameObject.get(), &target);
}

Vec3 Scatter(Vec3 direction, float maxDegrees) {
    const Vec3 forward = math::Normalized(direction);
    if (maxDegrees <= 0) return forward;
    // Near the vertical, the cross product with up shrinks toward zero, so a fixed side axis
    // replaces it.
    const Vec3 side = std::fabs(forward.y) < 0.99f ? math::Normalized(glm::cross(math::Up(), forward)) : math::Right();
    const Vec3 up = glm::cross(forward, side);
    // Even over the disc of the cone's base.
    const float angle = maxDegrees * std::sqrt(Random::Value()) * math::kDeg2Rad;
    const float turn = Random::Range(0.0f, 2 * math::kPi);
    // The tangent gives the sideways offset on a unit forward vector. With 2 degrees allowed, a
    // random value of 0.25 has root 0.5 and tilts the aim by 1 degree.
    return math::Normalized(forward + (side * std::cos(turn) + up * std::sin(turn)) * std::tan(angle));
}

bool IsDead(const GameObject& target) {
    if (const KitPlayer* p = target.FindInParents<KitPlayer>()) return p->dead();
    if (const KitCharacterHealth* h = target.FindInParents<KitCharacterHealth>()) return h->dead();
    return false;
}

float TurnTowards(Transform& t, Vec3 point, float maxDegrees) {
    Vec3 flat = point - t.position();
    flat.y = 0;
    if (glm::length(flat) < 1e-4f) return 0;
    const Quat wanted = math::LookRotation(math::Normalized(flat));
    t.SetRotation(math::RotateTowards(t.rotation(), wanted, maxDegrees));
    Vec3 facing = t.forward();
    facing.y = 0;
    // Measured after the turn: 30 degrees off with 4 allowed returns about 26.
    return math::Angle(facing, flat);
}

}  // namespace sortie::kit_targeting
