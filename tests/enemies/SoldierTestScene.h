/*
 * Builds a small world in code and steps it by hand for the soldier tests. A SoldierScene owns the
 * engine and lays the floor; a test then adds a player, paths and soldiers and advances time with
 * Run or RunUntil. Objects are assembled inactive and switched on last, so components start with
 * their final settings. HubLog is attached to a soldier's hub separately and keeps what the hub
 * raises as text.
 */
#pragma once
// Small soldier scenes: the real content folder, a walkable floor, the kit
// player (or a stand-in tagged "Player"), paths of waypoints, and soldiers
// from the soldier template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/Enemy_Controller.h"
#include "enemies/Enemy_Health.h"
#include "enemies/Enemy_Master.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/kits/waypoints/PathManager.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Physics.h"

namespace sortie::soldier_test {

inline EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

class SoldierScene {
public:
    Engine engine{RealContent()};
    GameObject* player = nullptr;

    explicit SoldierScene(float floorSize = 80) {
        // The log sink is shared by the whole process, so messages from earlier scenes, and from
        // creating this engine, are dropped before a test counts any.
        LogSink::Instance().Clear();
        GameObject* floor = engine.New("Floor");
        floor->SetActive(false);
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, the height at which
        // soldiers and waypoints are placed.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->Add<BoxCollider>()->size = Vec3(floorSize, 1, floorSize);
        // The navigation source has the same size as the collider, so the walkable area matches
        // the solid floor.
        floor->Add<NavMeshSource>()->size = Vec3(floorSize, 1, floorSize);
        floor->SetActive(true);
    }

    // A plain target tagged "Player" (a capsule on the player's layer).
    GameObject* StandInPlayer(Vec3 at) {
        player = engine.New("Player");
        player->SetActive(false);
        player->tag = "Player";
        player->layer = 8;
        player->transform().SetPosition(at);
        auto* c = player->Add<CapsuleCollider>();
        // A height of 1.8 centred at 0.9 spans y = 0 to 1.8, so the given position is where the
        // feet stand.
        c->center = Vec3(0, 0.9f, 0);
        c->height = 1.8f;
        c->radius = 0.4f;
        player->SetActive(true);
        return player;
    }

    GameObject* KitPlayerAt(Vec3 at) {
        player = SpawnTemplate("Kit/Player", at);
        return player;
    }

    // A template that fails to load marks the test as failed and gives null, so callers that go on
    // must check the result.
    GameObject* SpawnTemplate(const std::string& path, Vec3 at, float yaw = 0) {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate(path, error);
        EXPECT_TRUE(t) << error;
        return t ? engine.Spawn(t, at, math::Euler({0, yaw, 0})) : nullptr;
    }

    // A path container with waypoints "Waypoint 0", "Waypoint 1", ... at `points`.
    PathManager* Path(const std::string& name, const std::vector<Vec3>& points) {
        GameObject* o = engine.New(name);
        o->SetActive(false);
        for (size_t i = 0; i < points.size(); ++i) {
            GameObject* w = engine.New("Waypoint " + std::to_string(i), o);
            // Set as a world position, so the points mean the same wherever the container is.
            w->transform().SetPosition(points[i]);
        }
        // Added after its waypoints and activated last, so the children already exist when the
        // path manager starts. An empty list gives a container without waypoints.
        auto* path = o->Add<PathManager>();
        o->SetActive(true);
        return path;
    }

    // A soldier from the template, set up by `prepare` before it starts.
    template <class F>
    GameObject* Soldier(Vec3 at, F&& prepare, const std::string& templatePath = "Enemies/Soldier") {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate(templatePath, error);
        EXPECT_TRUE(t) << error;
        if (!t) return nullptr;
        GameObject* holder = engine.New("Holder");
        holder->SetActive(false);
        // Spawning under an inactive holder keeps the soldier from starting. `prepare` then
        // changes its components, and activating the holder starts it with those values.
        GameObject* s = engine.Spawn(t, at, math::Identity(), holder);
        // Both components are dereferenced unchecked, so a template passed here must carry a
        // controller and a health.
        prepare(*s->Find<Enemy_Controller>(), *s->Find<Enemy_Health>());
        holder->SetActive(true);
        return s;
    }
    GameObject* Soldier(Vec3 at) {
        return Soldier(at, [](Enemy_Controller&, Enemy_Health&) {});
    }

    void Run(double seconds, double frame = 1.0 / 30) {
        // The small margin in the loop below absorbs rounding: thirty steps of 1/30 may add up to
        // slightly less than 1, which would otherwise cost an extra frame.
        const double until = engine.clock().time + seconds;
        while (engine.clock().time < until - 1e-9) engine.Step(frame);
    }
    // Steps until `done` holds or `seconds` pass; true when it held.
    template <class F>
    bool RunUntil(F&& done, double seconds, double frame = 1.0 / 30) {
        const double until = engine.clock().time + seconds;
        while (engine.clock().time < until) {
            // The condition is tested after each step and not before the first, so at least one
            // frame runs even if it already holds.
            engine.Step(frame);
            if (done()) return true;
        }
        return false;
    }
};

// Counts the hub's events by name, in order.
class HubLog : public Component {
    SORTIE_TYPE(HubLog)
public:
    std::vector<std::string> events;
    void Attach(Enemy_Master& hub);
    // Matches the whole text, argument included: "Fire(true)" and "Fire(false)" are counted apart,
    // and a hit is found only as "Hit " followed by its exact string.
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& e : events) n += e == name ? 1 : 0;
        return n;
    }
    void Fire(bool on) { events.push_back(on ? "Fire(true)" : "Fire(false)"); }
    void Crouching(bool on) { events.push_back(on ? "Crouch(true)" : "Crouch(false)"); }
    void Engage() { events.push_back("Engage"); }
    void Disengage() { events.push_back("Disengage"); }
    void Reload() { events.push_back("Reload"); }
    void Hit(const std::string& h) { events.push_back("Hit " + h); }
    void Idle() { events.push_back("Idle"); }
};

}  // namespace sortie::soldier_test
