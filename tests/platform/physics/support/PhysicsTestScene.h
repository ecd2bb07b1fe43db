#pragma once
// Small scenes for the physics tests: objects with one collider each, and a
// component that writes down every contact call it gets.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace sortie::testing {

// Records calls as "<label>.<call>:<other object>", e.g. "box.enter:floor".
class ContactLog : public Component, public ControllerHitReceiver {
public:
    std::vector<std::string>* log = nullptr;
    std::string label;
    // Runs after each call is written down, with the call's name.
    std::function<void(const std::string& call, Collider& other)> then;
    Collision lastCollision;

    void OnCollisionEnter(const Collision& c) override { Note("enter", c); }
    void OnCollisionStay(const Collision& c) override { Note("stay", c); }
    void OnCollisionExit(const Collision& c) override { Note("exit", c); }
    void OnTriggerEnter(Collider& other) override { Note("tenter", other); }
    void OnTriggerStay(Collider& other) override { Note("tstay", other); }
    void OnTriggerExit(Collider& other) override { Note("texit", other); }
    void OnControllerHit(const ControllerHit& hit) override {
        hits.push_back(hit);
    }
    std::vector<ControllerHit> hits;

private:
    void Note(const std::string& call, const Collision& c) {
        lastCollision = c;
        Note(call, *c.collider);
    }
    void Note(const std::string& call, Collider& other) {
        if (log) log->push_back(label + "." + call + ":" + other.gameObject().name);
        if (then) then(call, other);
    }
};

// Runs of the same entry become one entry with a "*" after it, so a
// sequence reads as enter, stay*, exit whatever the number of steps.
inline std::vector<std::string> Collapsed(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& e : log) {
        if (!out.empty() && (out.back() == e || out.back() == e + "*")) {
            if (out.back() == e) out.back() += "*";
            continue;
        }
        out.push_back(e);
    }
    return out;
}

class PhysicsScene {
public:
    // Call logs by label. They outlive the engine, whose shutdown still
    // reports the exits of the pairs it takes apart.
    std::map<std::string, std::vector<std::string>> logs;
    Engine engine;
    PhysicsWorld& world = engine.Service<PhysicsWorld>();

    // An object at `position` on `layer`, built inactive so that its
    // components are set up before they enter the world.
    GameObject* Object(const std::string& name, Vec3 position, int layer = 0, GameObject* parent = nullptr) {
        GameObject* o = engine.New(name, parent);
        o->SetActive(false);
        o->layer = layer;
        o->transform().SetPosition(position);
        return o;
    }
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
        GameObject* o = Object(name, position, layer);
        auto* c = o->Add<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        o->SetActive(true);
        return c;
    }
    SphereCollider* Ball(const std::string& name, Vec3 position, float radius, int layer = 0) {
        GameObject* o = Object(name, position, layer);
        auto* c = o->Add<SphereCollider>();
        c->radius = radius;
        o->SetActive(true);
        return c;
    }
    // A dynamic 1 m cube.
    RigidBody* Crate(const std::string& name, Vec3 position, int layer = 0) {
        GameObject* o = Object(name, position, layer);
        auto* b = o->Add<RigidBody>();
        o->Add<BoxCollider>();
        o->SetActive(true);
        return b;
    }
    ContactLog* Listen(Component* c, const std::string& label) {
        auto* l = c->gameObject().Add<ContactLog>();
        l->log = &logs[label];
        l->label = label;
        return l;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02);
    }
};

}  // namespace sortie::testing
