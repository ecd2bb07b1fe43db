#pragma once
// A small generated level for the kit's characters: a floor that is both
// solid and walkable, real physics and navigation worlds, and a recording
// stand-in for the game's side of the kit hooks.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Physics.h"

namespace sortie::tactest {

// Writes the kit's calls down as short lines ("EnemyDied:Soldier:special").
struct RecordingHooks : KitHooks {
    std::vector<std::string> calls;
    std::vector<KitHit> hits;
    bool takeHits = false;  // the game takes every hit

    void EnemyDied(GameObject& enemy, bool special) override {
        calls.push_back("EnemyDied:" + enemy.name + (special ? ":special" : ":ordinary"));
    }
    void MinimapItemRemoved(GameObject& object) override { calls.push_back("MinimapItemRemoved:" + object.name); }
    void PlayerDied() override { calls.push_back("PlayerDied"); }
    bool Hit(const KitHit& hit) override {
        hits.push_back(hit);
        hits.back().collider = nullptr;  // only good during the call
        return takeHits;
    }
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    float DamageOn(const GameObject* object) const {
        float sum = 0;
        for (const KitHit& h : hits)
            if (h.object.get() == object) sum += h.damage;
        return sum;
    }
};

// Something the kit can hurt that counts what reaches it.
class Dummy : public KitDamageable {
public:
    float hitPoints = 100;
    std::vector<KitHit> taken;
    void TakeKitDamage(const KitHit& hit) override {
        taken.push_back(hit);
        taken.back().collider = nullptr;
        hitPoints -= hit.damage;
    }
};

class TacticalRig {
public:
    RecordingHooks hooks;  // outlives the engine, which still reports while shutting down
    Engine engine{EngineConfig{.contentRoot = SORTIE_CONTENT_DIR}};
    PhysicsWorld& physics = engine.Service<PhysicsWorld>();
    NavigationWorld& navigation = engine.Service<NavigationWorld>();

    explicit TacticalRig(float floorSize = 60) {
        InstallKitHooks(&hooks);
        Floor(floorSize);
    }
    ~TacticalRig() { InstallKitHooks(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }
    // Steps until `done` holds; false if it did not within `seconds`.
    template <class F>
    bool RunUntil(F&& done, float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02f); i < n; ++i) {
            if (done()) return true;
            engine.Step(0.02);
        }
        return done();
    }

    // A floor with its top at y = 0, solid and walkable.
    GameObject* Floor(float size) {
        GameObject* o = Box("Floor", {0, -0.5f, 0}, {size, 1, size});
        o->Add<NavMeshSource>()->size = {size, 1, size};
        return o;
    }
    // A solid box standing on the floor that agents walk round.
    GameObject* Wall(const std::string& name, Vec3 footCentre, Vec3 size) {
        GameObject* o = Box(name, footCentre + Vec3(0, size.y * 0.5f, 0), size);
        auto* s = o->Add<NavMeshSource>();
        s->size = size;
        s->walkable = false;
        return o;
    }
    GameObject* Box(const std::string& name, Vec3 centre, Vec3 size, int layer = 0) {
        GameObject* o = engine.New(name);
        o->layer = layer;
        o->transform().SetPosition(centre);
        o->Add<BoxCollider>()->size = size;
        physics.SyncTransforms();
        return o;
    }
    // A standing figure: an object at `feet` with a 1.8 m capsule, left inactive
    // so the caller can add components before it is created.
    GameObject* Figure(const std::string& name, Vec3 feet, const std::string& tag = "Untagged", int layer = 0) {
        GameObject* o = engine.New(name);
        o->SetActive(false);
        o->tag = tag;
        o->layer = layer;
        o->transform().SetPosition(feet);
        auto* c = o->Add<CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 1.8f;
        c->center = {0, 0.9f, 0};
        return o;
    }
    NavMeshAgent* Legs(GameObject* o, float speed = 4) {
        auto* a = o->Add<NavMeshAgent>();
        a->speed = speed;
        a->acceleration = 20;
        return a;
    }

    TemplateRef Template(const std::string& path) {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate(path, error);
        EXPECT_TRUE(t) << path << ": " << error;
        return t;
    }
    // A template made from JSON text, for a test's own small prefabs.
    static TemplateRef InlineTemplate(const std::string& name, const std::string& json) {
        auto data = std::make_shared<TemplateData>();
        data->path = name;
        data->displayPath = name + ".json";
        data->document = Json::parse(json);
        return TemplateRef(data);
    }
};

inline float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace sortie::tactest
