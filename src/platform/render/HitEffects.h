#pragma once
// What a fight leaves to see where its shots land: a puff of dust and a few
// sparks on stone, sparks on metal, dust on sand and wood, a puff of blood on
// a soldier, a dark mark left on the wall for a while, and now and then a
// tracer along the shot. One HitEffects sits in a fighting scene
// (template "Effects/HitEffects") with an emitter per look under it; every
// hit is sent out from those few emitters, so a long fight makes no objects
// and never holds more particles than the emitters' caps.
//
// Whatever shoots calls the free functions below where it decides what the
// shot struck (the player's weapon ray, the soldiers' and nests' bullets);
// in a scene without HitEffects they do nothing. It is all for the eye: it
// draws nothing from the session's random source and changes nothing a
// fight depends on, so a headless run goes the same with or without it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"
#include "platform/render/Renderer.h"

namespace sortie {

class ParticleEffect;

// One shot's landing.
struct ShotImpact {
    GameObject* struck = nullptr;  // the object of the collider that was hit
    Vec3 point{0};
    Vec3 normal{0};     // of the surface, facing the shooter; zero: back along the shot
    Vec3 direction{0};  // the shot's
    bool movable = false;  // the struck thing is a body that moves: no mark stays on it
};

// What a struck thing is made of, as far as the look of a hit goes.
enum class ImpactSurface {
    None,   // nothing shows (the player: it is the camera)
    Flesh,  // soldiers, kit characters, hostages and targets
    Metal,  // sparks
    Stone,  // concrete, brick and what is not known: dust and a few sparks
    Soft,   // sand, ground, wood, cloth: dust alone
};

class HitEffects : public Component, public SceneSingleton<HitEffects> {
    SORTIE_TYPE(HitEffects)
public:
    // The emitters, authored not to play: one hit sends out their bursts' count.
    Ref<ParticleEffect> dust;    // tinted by the struck surface's colour
    Ref<ParticleEffect> sparks;
    Ref<ParticleEffect> flesh;
    Ref<ParticleEffect> marks;   // flat on the surface, fading
    Ref<ParticleEffect> tracers; // one streak flying along a shot
    float sparksOnStone = 0.35f;  // of the sparks' count, on stone
    float dustOnMetal = 0.4f;     // of the dust's count, on metal
    float markOffset = 0.015f;    // metres off the surface, so it never fights the wall for depth
    // Of the player's shots and of the enemies' rounds, the share that shows a tracer.
    float playerTracerShare = 0.35f;
    float enemyTracerShare = 0.3f;
    float tracerMinDistance = 6;  // shorter shots show none: it would be gone before it is seen
    // An enemy tracer round is its bullet drawn as a glowing streak this
    // long and wide behind it.
    float roundTracerLength = 1.6f;
    float roundTracerWidth = 0.05f;
    Color roundTracerColor{1, 0.78f, 0.38f, 0.9f};

    void ShowImpact(const ShotImpact& impact);
    // A streak from `from` (the muzzle) to `to` (where the shot ended), for
    // a share of the calls; true when one was sent out.
    bool ShowTracer(Vec3 from, Vec3 to);
    // For a share of the calls, dresses a freshly fired enemy round's
    // renderer as a tracer streak; true when it did.
    bool DressAsTracer(Renderer& round);

    static ImpactSurface SurfaceOf(const GameObject& struck);

    void OnCreated() override;

private:
    void Send(ParticleEffect* effect, float share, Vec3 at, Vec3 facing, const Color& tint);

    RandomSource random_{0x51a7};  // its own: effects never shift the fight's draws
};

// A round's renderer as authored, kept by the round to put back when a
// pooled round that flew as a tracer is fired again as a plain one.
struct RoundLook {
    bool kept = false;
    PrimitiveShape shape = PrimitiveShape::Box;
    Vec3 size{1}, center{0};
    Color color;
    bool emissive = false, castShadows = true;
};

// The calls made where shots land; nothing happens in a scene without HitEffects.
void ShowShotImpact(const ShotImpact& impact);
void ShowShotTracer(Vec3 from, Vec3 to);
// An enemy round was just fired: a share fly as tracers, the others keep
// (or get back) their authored look. True when this one is a tracer.
bool DressEnemyRound(Renderer& round, RoundLook& authored);

}  // namespace sortie
