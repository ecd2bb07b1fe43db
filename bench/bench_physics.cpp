// Physics service speed, each query beside the bare Bullet call on the same
// world so the wrapper's own cost shows: 1,000 static crates on a 32 × 32
// grid (2 m apart) on a ground slab. Rays come straight down onto random
// points of the grid; spheres of 2 m radius sit at random points of it.
// The step runs that world with 100 crates falling onto it and tumbling
// (dropped again every 75 steps so they never settle to sleep), with the
// contact reports delivered to a component on each crate.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/Physics.h"

namespace {

using namespace sortie;

constexpr int kStatics = 1000;
constexpr int kDynamics = 100;
constexpr int kSamples = 256;
constexpr float kSpacing = 2.0f;

// A small fixed-seed generator, so every run asks the same questions.
class Lcg {
public:
    float Next01() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

private:
    uint64_t state_ = 12345;
};

class Counter : public Component {
public:
    int contacts = 0;
    void OnCollisionEnter(const Collision&) override { ++contacts; }
    void OnCollisionStay(const Collision&) override { ++contacts; }
    void OnCollisionExit(const Collision&) override { ++contacts; }
};

struct Yard {
    Engine engine;
    PhysicsWorld& world = engine.Service<PhysicsWorld>();
    std::vector<RigidBody*> crates;
    std::vector<Vec3> dropPoints;
    std::vector<Vec3> samples;

    Yard() {
        auto add = [&](const char* name, Vec3 at, Vec3 size) {
            GameObject* o = engine.New(name);
            o->SetActive(false);
            o->transform().SetPosition(at);
            o->Add<BoxCollider>()->size = size;
            o->SetActive(true);
        };
        add("ground", {32, -0.5f, 32}, {80, 1, 80});
        for (int i = 0; i < kStatics; ++i)
            add("crate", {(i % 32) * kSpacing, 0.5f, (i / 32) * kSpacing}, {1, 1, 1});
        Lcg rng;
        for (int i = 0; i < kSamples; ++i) samples.push_back({rng.Range(0, 62), 1, rng.Range(0, 62)});
        for (int i = 0; i < kDynamics; ++i) dropPoints.push_back({rng.Range(0, 62), rng.Range(3, 8), rng.Range(0, 62)});
        world.SyncTransforms();
    }

    void AddFallingCrates() {
        for (const Vec3& p : dropPoints) {
            GameObject* o = engine.New("falling");
            o->SetActive(false);
            o->transform().SetPosition(p);
            crates.push_back(o->Add<RigidBody>());
            o->Add<BoxCollider>();
            o->Add<Counter>();
            o->SetActive(true);
        }
    }
    void DropAgain() {
        for (size_t i = 0; i < crates.size(); ++i) {
            crates[i]->transform().SetPosition(dropPoints[i]);
            crates[i]->SetVelocity({0, 0, 0});
        }
    }
};

// ------------------------------------------------------------------ raycast

void BM_Raycast_PhysicsWorld(benchmark::State& state) {
    Yard yard;
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        Vec3 p = yard.samples[i++ % kSamples];
        auto hit = yard.world.Raycast({p.x, 20, p.z}, {0, -1, 0}, 100);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast_PhysicsWorld);

void BM_Raycast_BareBullet(benchmark::State& state) {
    Yard yard;
    btDiscreteDynamicsWorld& bt = yard.world.bulletWorld();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        Vec3 p = yard.samples[i++ % kSamples];
        btVector3 from(p.x, 20, p.z), to(p.x, -80, p.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        bt.rayTest(from, to, cb);
        hits += cb.hasHit();
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast_BareBullet);

// ------------------------------------------------------------------ overlap

void BM_OverlapSphere_PhysicsWorld(benchmark::State& state) {
    Yard yard;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        auto colliders = yard.world.OverlapSphere(yard.samples[i++ % kSamples], 2.0f);
        found += colliders.size();
        benchmark::DoNotOptimize(colliders.data());
    }
    state.counters["colliders"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_PhysicsWorld);

// Bullet's own exact test: a sphere object against the world, counting the
// objects that report a contact.
void BM_OverlapSphere_BareBullet(benchmark::State& state) {
    Yard yard;
    btDiscreteDynamicsWorld& bt = yard.world.bulletWorld();
    struct Count : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* last = nullptr;
        size_t objects = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            const btCollisionObject* other = b->getCollisionObject();
            if (other != last) ++objects;
            last = other;
            (void)a;
            return 0;
        }
    };
    btSphereShape sphere(2.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    size_t i = 0, found = 0;
    for (auto _ : state) {
        Vec3 p = yard.samples[i++ % kSamples];
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        Count cb;
        bt.contactTest(&probe, cb);
        found += cb.objects;
        benchmark::DoNotOptimize(cb.objects);
    }
    state.counters["colliders"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere_BareBullet);

// ------------------------------------------------------------------ step

void BM_Step_PhysicsWorld(benchmark::State& state) {
    Yard yard;
    yard.AddFallingCrates();
    int steps = 0;
    double pairs = 0;
    for (auto _ : state) {
        if (++steps % 75 == 0) yard.DropAgain();
        yard.engine.Step(0.02);
        pairs += static_cast<double>(yard.world.TouchingPairCount());
    }
    state.counters["touching pairs"] = pairs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Step_PhysicsWorld)->Unit(benchmark::kMicrosecond);

// What the step spends checking 1,000 unchanged static colliders for moves
// and new sizes made by code (part of every step above).
void BM_SyncTransforms_1000Statics(benchmark::State& state) {
    Yard yard;
    for (auto _ : state) yard.world.SyncTransforms();
}
BENCHMARK(BM_SyncTransforms_1000Statics)->Unit(benchmark::kMicrosecond);

// The same world stepped by Bullet alone: no transform sync, no contact reports.
void BM_Step_BareBullet(benchmark::State& state) {
    Yard yard;
    yard.AddFallingCrates();
    yard.engine.Step(0.02);  // every body is in Bullet's world now
    btDiscreteDynamicsWorld& bt = yard.world.bulletWorld();
    std::vector<btRigidBody*> bodies;
    for (int i = 0; i < bt.getNumCollisionObjects(); ++i)
        if (btRigidBody* b = btRigidBody::upcast(bt.getCollisionObjectArray()[i]); b && b->getInvMass() > 0)
            bodies.push_back(b);
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 75 == 0) {
            for (size_t i = 0; i < bodies.size(); ++i) {
                Vec3 p = yard.dropPoints[i % yard.dropPoints.size()];
                bodies[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
                bodies[i]->setLinearVelocity(btVector3(0, 0, 0));
                bodies[i]->activate(true);
            }
        }
        bt.stepSimulation(0.02f, 0);
    }
}
BENCHMARK(BM_Step_BareBullet)->Unit(benchmark::kMicrosecond);

}  // namespace

// ------------------------------------------------------------------ aiming past oneself

namespace {
// A soldier at the yard's edge (a body box and a rifle sticking out ahead
// of it) aiming along a row of crates.
struct Aim {
    Yard yard;
    GameObject* soldier = nullptr;
    Aim() {
        soldier = yard.engine.New("soldier");
        soldier->SetActive(false);
        soldier->transform().SetPosition({-2, 0.5f, 0});
        soldier->Add<BoxCollider>()->size = {0.6f, 1.8f, 0.6f};
        GameObject* rifle = yard.engine.New("rifle", soldier);
        rifle->transform().SetPosition({-1.2f, 0.5f, 0});
        rifle->Add<BoxCollider>()->size = {1, 0.1f, 0.1f};
        soldier->SetActive(true);
        yard.world.SyncTransforms();
    }
};
}  // namespace

// The nearest hit past the shooter's own colliders, filtered inside the query...
void BM_AimPastOwnBody_Closest(benchmark::State& state) {
    Aim aim;
    size_t i = 0;
    for (auto _ : state) {
        const float z = static_cast<float>(i++ % 32) * kSpacing;
        auto hit = aim.yard.world.Raycast({-2, 0.5f, z}, {1, 0, 0}, 100, kAllLayers, QueryTriggers::Ignore,
                                          QueryIgnore{aim.soldier, nullptr});
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_AimPastOwnBody_Closest);

// ...beside the way it was answered before: every hit, then the first not its own.
void BM_AimPastOwnBody_FirstOfAll(benchmark::State& state) {
    Aim aim;
    size_t i = 0;
    for (auto _ : state) {
        const float z = static_cast<float>(i++ % 32) * kSpacing;
        std::optional<RaycastHit> found;
        for (RaycastHit& h : aim.yard.world.RaycastAll({-2, 0.5f, z}, {1, 0, 0}, 100)) {
            if (h.gameObject->transform().IsChildOf(&aim.soldier->transform())) continue;
            found = h;
            break;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_AimPastOwnBody_FirstOfAll);

// ------------------------------------------------------------------ colliders moved by agents

// 30 soldiers' colliders without a body, nested two deep as in a soldier
// template, moved by code every step among 30 resting crates...
void BM_MoveAgentColliders_PhysicsWorld(benchmark::State& state) {
    Yard yard;
    std::vector<Transform*> movers;
    for (int i = 0; i < 30; ++i) {
        GameObject* root = yard.engine.New("soldier");
        GameObject* hips = yard.engine.New("hips", root);
        GameObject* chest = yard.engine.New("chest", hips);
        chest->Add<CapsuleCollider>();
        root->transform().SetPosition({static_cast<float>(i) * 2, 1, 70});
        movers.push_back(&root->transform());
    }
    for (int i = 0; i < 30; ++i) {
        GameObject* o = yard.engine.New("resting");
        o->transform().SetPosition({static_cast<float>(i) * 2, 0.5f, 75});
        o->Add<RigidBody>();
        o->Add<BoxCollider>();
    }
    for (int i = 0; i < 200; ++i) yard.engine.Step(0.02);  // the crates settle and sleep
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t i = 0; i < movers.size(); ++i)
            movers[i]->SetPosition({static_cast<float>(i) * 2 + std::sin(t), 1, 70});
        yard.world.SyncTransforms();
    }
}
BENCHMARK(BM_MoveAgentColliders_PhysicsWorld)->Unit(benchmark::kMicrosecond);

// ...beside Bullet moving 30 static objects alone (the floor of that cost).
void BM_MoveAgentColliders_BareBullet(benchmark::State& state) {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btCapsuleShape capsule(0.5f, 1);
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < 30; ++i) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&capsule);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t i = 0; i < objects.size(); ++i) {
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin(btVector3(static_cast<float>(i) * 2 + std::sin(t), 1, 70));
            objects[i]->setWorldTransform(pose);
            world.updateSingleAabb(objects[i].get());
        }
    }
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_MoveAgentColliders_BareBullet)->Unit(benchmark::kMicrosecond);
