#pragma once
// A real physics world with the kit's player standing on a floor, and a
// recording stand-in for the game's side of the kit hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWalker.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace sortie::fpstest {

// Writes the kit's calls down as short lines ("PlayerDied", "ShowGrabButton:true").
struct RecordingHooks : KitHooks {
    std::vector<std::string> calls;
    std::vector<KitHit> hits;
    bool missionComplete = false;
    bool autoFire = false;
    bool takeHits = false;                // the game takes every hit
    bool grenadesAllowed = true;          // the game's answer to a grenade press
    std::vector<std::string> bombSites;   // names of objects that have a bomb site

    bool IsMissionComplete() override { return missionComplete; }
    void PlayerDied() override { calls.push_back("PlayerDied"); }
    bool IsAutoFireOn() override { return autoFire; }
    bool LookAtBombSite(GameObject& usable, Vec3, Collider*) override {
        for (const std::string& n : bombSites)
            if (n == usable.name) {
                calls.push_back("LookAtBombSite:" + usable.name);
                return true;
            }
        return false;
    }
    void LookAwayFromBombSite(GameObject& usable) override { calls.push_back("LookAwayFromBombSite:" + usable.name); }
    void ShowGrabButton(bool show) override { calls.push_back(show ? "ShowGrabButton:true" : "ShowGrabButton:false"); }
    void HostageContact(GameObject& hostage, bool touching) override {
        calls.push_back("HostageContact:" + hostage.name + (touching ? ":true" : ":false"));
    }
    bool GrenadeThrowAllowed() override {
        calls.push_back("GrenadeThrowAllowed");
        return grenadesAllowed;
    }
    void GrenadeThrown() override { calls.push_back("GrenadeThrown"); }
    void WeaponShown(const std::string& name) override { calls.push_back("WeaponShown:" + name); }
    bool Hit(const KitHit& hit) override {
        hits.push_back(hit);
        return takeHits;
    }
    void ExplosionReached(GameObject& object, Vec3) override { calls.push_back("ExplosionReached:" + object.name); }
    void AddAndSelectWeapon(int n) override { calls.push_back("AddAndSelectWeapon:" + std::to_string(n)); }

    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }
    // The calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// Something the kit can hurt; counts what reaches it.
class TestTarget : public KitDamageable {
public:
    float hitPoints = 100;
    std::vector<KitHit> taken;
    void TakeKitDamage(const KitHit& hit) override {
        taken.push_back(hit);
        hitPoints -= hit.damage;
    }
    bool dead() const { return hitPoints <= 0; }
};

// The player at the origin facing +Z on a 60 m floor (top at y = 0), eye at
// 1.65 m, carrying a pistol (0), a knife (1) and a rifle (2).
class FpsRig {
public:
    RecordingHooks hooks;  // outlives the engine, which still reports while shutting down
    Engine engine{EngineConfig{.contentRoot = SORTIE_CONTENT_DIR}};
    PhysicsWorld& world = engine.Service<PhysicsWorld>();
    GameObject* player = nullptr;
    KitPlayer* kit = nullptr;
    KitInput* input = nullptr;
    KitWalker* walker = nullptr;
    CharacterMover* mover = nullptr;
    Camera* camera = nullptr;
    KitWeaponSwitcher* weapons = nullptr;
    std::vector<KitFirearm*> guns;

    static constexpr float kEye = 1.65f;

    explicit FpsRig(int firstWeapon = 0) {
        InstallKitHooks(&hooks);
        Solid("Floor", {0, -0.5f, 0}, {60, 1, 60});
        player = engine.New("Player");
        player->SetActive(false);
        player->tag = "Player";
        player->layer = 8;
        mover = player->Add<CharacterMover>();
        mover->radius = 0.4f;
        input = player->Add<KitInput>();
        walker = player->Add<KitWalker>();
        kit = player->Add<KitPlayer>();
        player->Add<KitMouseLook>();
        GameObject* eye = engine.New("Eye", player);
        eye->tag = "MainCamera";
        eye->transform().SetLocalPosition({0, kEye, 0});
        camera = eye->Add<Camera>();
        GameObject* hands = engine.New("Weapons", eye);
        weapons = hands->Add<KitWeaponSwitcher>();
        weapons->firstWeapon = firstWeapon;
        guns = {Gun(hands, "Pistol M1911", 25), Gun(hands, "Knife", 50), Gun(hands, "Rifle MP5", 35)};
        for (KitFirearm* g : guns) weapons->weapons.emplace_back(&g->gameObject());
        guns[1]->melee = true;
        guns[1]->range = 2;
        player->SetActive(true);
        Frames(2);
        hooks.calls.clear();
    }
    ~FpsRig() { InstallKitHooks(nullptr); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.02);
    }
    void Seconds(float s) { Frames(static_cast<int>(s / 0.02f + 0.5f)); }

    // A static box (an active object with a box collider).
    BoxCollider* Solid(const std::string& name, Vec3 at, Vec3 size, int layer = 0, const std::string& tag = "Untagged",
                       GameObject* parent = nullptr) {
        GameObject* o = engine.New(name, parent);
        o->layer = layer;
        o->tag = tag;
        o->transform().SetPosition(at);
        auto* c = o->Add<BoxCollider>();
        c->size = size;
        world.SyncTransforms();
        return c;
    }
    // A thin panel facing the eye, `distance` metres ahead of it along +Z.
    BoxCollider* PanelAhead(const std::string& name, float distance, int layer = 0,
                            const std::string& tag = "Untagged") {
        return Solid(name, {0, kEye, distance + 0.05f}, {2, 2, 0.1f}, layer, tag);
    }
    void Face(float yawDegrees) { player->transform().SetEulerAngles({0, yawDegrees, 0}); }

private:
    KitFirearm* Gun(GameObject* hands, const std::string& name, float damage) {
        GameObject* g = engine.New(name, hands);
        g->SetActive(false);
        auto* f = g->Add<KitFirearm>();
        f->damage = damage;
        f->spread = 0;
        return f;
    }
};

// The authored player (content/resources/Kit/Player.json) on a floor,
// driven by the devices as a person would.
struct AuthoredPlayer {
    RecordingHooks hooks;
    Engine engine{EngineConfig{.contentRoot = SORTIE_CONTENT_DIR}};
    GameObject* player = nullptr;
    AuthoredPlayer() {
        InstallKitHooks(&hooks);
        GameObject* floor = engine.New("Floor");
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->Add<BoxCollider>()->size = {80, 1, 80};
        std::string error;
        TemplateRef t = engine.content().LoadTemplate("Kit/Player", error);
        EXPECT_TRUE(t) << error;
        if (t) player = engine.Spawn(t, {0, 0.05f, 0}, math::Identity());
    }
    ~AuthoredPlayer() { InstallKitHooks(nullptr); }
    AuthoredPlayer(const AuthoredPlayer&) = delete;
    AuthoredPlayer& operator=(const AuthoredPlayer&) = delete;
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) engine.Step(0.02);
    }
};

}  // namespace sortie::fpstest
