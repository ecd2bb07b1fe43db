#pragma once
// What the rocket launcher system's firing side shares: the launcher and the
// two projectile movers all know their shooter, the target they were handed,
// which tags they may lock on or seek, and which tags their projectiles
// never damage.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class WeaponBase : public Component {
    SORTIE_TYPE(WeaponBase)
public:
    Ref<GameObject> Owner;   // the shooter: its own projectiles pass through it
    Ref<GameObject> Target;  // the locked target handed to a projectile
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;
    bool RigidbodyProjectile = false;
    Vec3 TorqueSpeedAxis{0};  // degrees per second given to TorqueObject at each shot
    Ref<GameObject> TorqueObject;

    // False when `object` carries one of IgnoreTag.
    bool DoDamageCheck(const GameObject& object) const;
};

namespace launcher_detail {

// Calls `f` with every active object tagged `tag`, making no list.
template <class F>
void ForEachTagged(std::string_view tag, F&& f);

bool HasAnyTag(const GameObject& object, const std::vector<std::string>& tags);
// The cosine between `forward` and the direction from `from` to `to` (1 when they meet).
float CosineToward(Vec3 forward, Vec3 from, Vec3 to);
// Where a homing projectile steers for on `target`: the middle of its first
// solid collider (a vehicle's origin is on the ground under it), else its origin.
Vec3 AimPointOf(const GameObject& target);
// Turns `current` toward looking from `from` at `to`, by spherical interpolation with factor `t`.
Quat TurnToward(Quat current, Vec3 from, Vec3 to, float t);

}  // namespace launcher_detail

}  // namespace sortie

#include "platform/core/Engine.h"

template <class F>
void sortie::launcher_detail::ForEachTagged(std::string_view tag, F&& f) {
    Engine::Current().ForEachObject([&](GameObject* o) {
        if (o->HasTag(tag)) f(o);
    });
}
