/*
 * Decides whether a weapon may damage an object by its tags, and works out the directions, aim
 * points and turns needed to face a target. The helpers keep no state and work from their
 * arguments alone. CosineToward and TurnToward handle two points that coincide, where no direction
 * exists.
 */
#include "launcher/WeaponBase.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(WeaponBase) {
    t.field("Owner", &WeaponBase::Owner)
        .field("Target", &WeaponBase::Target)
        .field("TargetTag", &WeaponBase::TargetTag)
        .field("IgnoreTag", &WeaponBase::IgnoreTag)
        .field("RigidbodyProjectile", &WeaponBase::RigidbodyProjectile)
        .field("TorqueSpeedAxis", &WeaponBase::TorqueSpeedAxis)
        .field("TorqueObject", &WeaponBase::TorqueObject);
}

bool WeaponBase::DoDamageCheck(const GameObject& object) const {
    // An empty IgnoreTag matches nothing, so the object may then be damaged.
    return !launcher_detail::HasAnyTag(object, IgnoreTag);
}

namespace launcher_detail {

bool HasAnyTag(const GameObject& object, const std::vector<std::string>& tags) {
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return object.HasTag(t); });
}

float CosineToward(Vec3 forward, Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    const float length = glm::length(d);
    const float f = glm::length(forward);
    if (length < 1e-6f || f < 1e-6f) return 1;
    // Both vectors are scaled to length 1 first: forward (0,0,2) and offset (3,0,3) give about
    // 0.71, a 45 degree angle.
    return glm::dot(forward / f, d / length);
}

Vec3 AimPointOf(const GameObject& target) {
    if (const Collider* c = target.FindInChildrenWhere<Collider>([](const Collider& c) { return !c.isTrigger && c.isInWorld(); }))
        return c->bounds().center();
    return target.transform().position();
}

Quat TurnToward(Quat current, Vec3 from, Vec3 to, float t) {
    const Vec3 d = to - from;
    if (glm::length(d) < 1e-6f) return current;
    // The clamp stops a factor above 1 from turning past the target.
    return math::Slerp(current, math::LookRotation(glm::normalize(d)), math::Clamp01(t));
}

}  // namespace launcher_detail

}  // namespace sortie
