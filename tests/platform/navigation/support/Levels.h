#pragma once
// Small generated levels: floors and walls made of navigation boxes.
#include <cmath>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"

namespace sortie::testing {

constexpr double kFrame = 1.0 / 60.0;

// A box whose top face is walkable (or a blocker when `walkable` is false).
inline GameObject* AddBox(Engine& engine, const std::string& name, Vec3 center, Vec3 size, bool walkable = true) {
    GameObject* o = engine.New(name);
    o->transform().SetPosition(center);
    auto* s = o->Add<NavMeshSource>();
    s->size = size;
    s->walkable = walkable;
    return o;
}

// A floor whose top is at y = 0, centred on (x, z).
inline GameObject* AddFloor(Engine& engine, float width, float depth, float x = 0, float z = 0) {
    return AddBox(engine, "Floor", {x, -0.5f, z}, {width, 1, depth});
}

inline GameObject* AddWall(Engine& engine, Vec3 center, Vec3 size) {
    return AddBox(engine, "Wall", {center.x, size.y * 0.5f, center.z}, size, false);
}

inline NavMeshAgent* AddAgent(Engine& engine, const std::string& name, Vec3 at) {
    GameObject* o = engine.New(name);
    o->transform().SetPosition(at);
    return o->Add<NavMeshAgent>();
}

// Steps frames until `done` holds; false if it did not within `seconds`.
inline bool RunUntil(Engine& engine, const std::function<bool()>& done, double seconds, double dt = kFrame) {
    for (int i = 0, n = static_cast<int>(std::ceil(seconds / dt)); i < n; ++i) {
        if (done()) return true;
        engine.Step(dt);
    }
    return done();
}

inline float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace sortie::testing
