#include "mission/AutoPlayerRoute.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace sortie {

namespace {

// A corner nearer than this counts as reached: head for the one after it.
constexpr float kCornerReached = 0.9f;
// The goal moved this far since the way was planned: plan it again.
constexpr float kGoalMoved = 1.5f;

float FlatDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void AutoPlayerRoute::Clear() {
    path_.Clear();
    planned_ = false;
    plannedAt_ = -1e9;
}

Vec3 AutoPlayerRoute::NextStep(Vec3 from, Vec3 goal, double now) {
    const bool stale = !planned_ || now - plannedAt_ >= replanSeconds || FlatDistance(goal, goal_) > kGoalMoved;
    if (stale) {
        planned_ = true;
        plannedAt_ = now;
        goal_ = goal;
        auto* nav = Engine::Current().FindService<NavigationWorld>();
        if (!nav || nav->walkableTileCount() == 0 || !nav->CalculatePath(from, goal, path_)) path_.Clear();
        next_ = 1;  // the first corner is where the way starts, under the player's feet
    }
    // Corners once reached stay behind: the player never turns back to one.
    while (next_ < path_.corners.size() && FlatDistance(path_.corners[next_], from) <= kCornerReached) ++next_;
    return next_ < path_.corners.size() ? path_.corners[next_] : goal;
}

namespace {

bool PartOf(const Collider& c, const GameObject& target) {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (&t->gameObject() == &target) return true;
    return false;
}

}  // namespace

bool InLineOfSight(Vec3 eye, GameObject& target, Vec3 point) {
    auto hit = Physics::Linecast(eye, point);
    return !hit || !hit->collider || PartOf(*hit->collider, target);
}

bool ShotWouldLand(Vec3 eye, GameObject& target, Vec3 point, float spreadDegrees) {
    const Vec3 line = point - eye;
    const float distance = glm::length(line);
    // Most rounds fall inside this share of the spread.
    const float radius = distance * std::tan(0.7f * spreadDegrees * math::kDeg2Rad);
    if (distance < 1e-3f || radius < 0.05f) return true;
    const Vec3 forward = line / distance;
    Vec3 side = glm::cross(forward, Vec3(0, 1, 0));
    side = glm::length(side) < 1e-3f ? Vec3(1, 0, 0) : glm::normalize(side);
    const Vec3 up = glm::cross(side, forward);
    int landed = 0;
    for (const Vec3 offset : {side, -side, up, -up}) {
        const Vec3 through = point + offset * radius;
        const Vec3 end = eye + glm::normalize(through - eye) * (distance + 1.5f);
        auto hit = Physics::Linecast(eye, end);
        if (hit && hit->collider && PartOf(*hit->collider, target)) ++landed;
    }
    return landed >= 3;
}

}  // namespace sortie
