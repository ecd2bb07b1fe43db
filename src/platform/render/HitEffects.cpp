#include "platform/render/HitEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/render/ParticleEffect.h"

namespace sortie {

SORTIE_REGISTER(HitEffects) {
    t.field("dust", &HitEffects::dust)
        .field("sparks", &HitEffects::sparks)
        .field("flesh", &HitEffects::flesh)
        .field("marks", &HitEffects::marks)
        .field("tracers", &HitEffects::tracers)
        .field("sparksOnStone", &HitEffects::sparksOnStone).range(0, 10)
        .field("dustOnMetal", &HitEffects::dustOnMetal).range(0, 10)
        .field("markOffset", &HitEffects::markOffset).range(0, 1)
        .field("playerTracerShare", &HitEffects::playerTracerShare).range(0, 1)
        .field("enemyTracerShare", &HitEffects::enemyTracerShare).range(0, 1)
        .field("tracerMinDistance", &HitEffects::tracerMinDistance).range(0, 1000)
        .field("roundTracerLength", &HitEffects::roundTracerLength).range(0, 100)
        .field("roundTracerWidth", &HitEffects::roundTracerWidth).range(0, 10)
        .field("roundTracerColor", &HitEffects::roundTracerColor);
}

namespace {

// The colour dust takes from a surface: its own, lightened toward pale
// grey, since dust is finer and paler than the wall it comes off.
Color DustTint(const GameObject& struck) {
    const Renderer* r = struck.Find<Renderer>();
    if (!r) return Color(0.85f, 0.83f, 0.8f, 1);
    const Color c = r->drawColor();
    constexpr float kPale = 0.4f;
    return Color(c.r + (0.86f - c.r) * kPale, c.g + (0.84f - c.g) * kPale, c.b + (0.8f - c.b) * kPale, 1);
}

// Tagged on the object hit or any of its parents (a bone's collider sits under the soldier).
bool TaggedUp(const GameObject& struck, std::string_view tag) {
    for (const Transform* t = &struck.transform(); t; t = t->parent())
        if (t->gameObject().HasTag(tag)) return true;
    return false;
}

}  // namespace

void HitEffects::OnCreated() {
    // Every emitter makes room for its whole cap now, so a hit in the middle
    // of a fight never asks the heap for more.
    for (ParticleEffect* e : {dust.get(), sparks.get(), flesh.get(), marks.get(), tracers.get()})
        if (e) e->Reserve();
}

ImpactSurface HitEffects::SurfaceOf(const GameObject& struck) {
    if (TaggedUp(struck, "Player")) return ImpactSurface::None;
    if (struck.HasTag("Flesh") || struck.HasTag("Hostage")) return ImpactSurface::Flesh;
    if (struck.HasTag("metal")) return ImpactSurface::Metal;
    const Renderer* r = struck.Find<Renderer>();
    if (!r) return ImpactSurface::Stone;
    switch (r->material) {
        case SurfaceMaterial::Metal: return ImpactSurface::Metal;
        case SurfaceMaterial::Sand:
        case SurfaceMaterial::Ground:
        case SurfaceMaterial::Wood:
        case SurfaceMaterial::Camouflage: return ImpactSurface::Soft;
        case SurfaceMaterial::Concrete:
        case SurfaceMaterial::Brick:
        case SurfaceMaterial::Plain: return ImpactSurface::Stone;
    }
    return ImpactSurface::Stone;
}

// `share` of the emitter's one-hit count, sent out from `at` around `facing`.
void HitEffects::Send(ParticleEffect* effect, float share, Vec3 at, Vec3 facing, const Color& tint) {
    if (!effect || share <= 0) return;
    const int count = std::max(1, static_cast<int>(std::lround(static_cast<float>(effect->burstCount()) * share)));
    ParticleEmission emission;
    emission.tint = tint;
    effect->EmitAt(count, at, math::LookRotation(facing), emission);
}

void HitEffects::ShowImpact(const ShotImpact& impact) {
    if (!impact.struck) return;
    const ImpactSurface surface = SurfaceOf(*impact.struck);
    if (surface == ImpactSurface::None) return;
    Vec3 facing = math::Normalized(impact.normal);
    if (glm::length(facing) < 0.5f) facing = -math::Normalized(impact.direction);
    if (glm::length(facing) < 0.5f) facing = Vec3(0, 1, 0);
    const Color white = Color::White();
    if (surface == ImpactSurface::Flesh) {
        Send(flesh.get(), 1, impact.point, facing, white);
        return;
    }
    // Chips and sparks fly off between the surface's normal and the way the
    // shot glanced off it.
    const Vec3 glance = impact.direction - 2 * glm::dot(impact.direction, facing) * facing;
    const Vec3 ricochet = math::Normalized(facing + 0.6f * math::Normalized(glance));
    const Color tint = DustTint(*impact.struck);
    switch (surface) {
        case ImpactSurface::Metal:
            Send(sparks.get(), 1, impact.point, ricochet, white);
            Send(dust.get(), dustOnMetal, impact.point, facing, Color(0.8f, 0.8f, 0.8f, 1));
            break;
        case ImpactSurface::Stone:
            Send(dust.get(), 1, impact.point, facing, tint);
            Send(sparks.get(), sparksOnStone, impact.point, ricochet, white);
            break;
        default: Send(dust.get(), 1, impact.point, facing, tint); break;
    }
    if (!impact.movable) Send(marks.get(), 1, impact.point + facing * markOffset, facing, white);
}

bool HitEffects::ShowTracer(Vec3 from, Vec3 to) {
    ParticleEffect* t = tracers.get();
    if (!t) return false;
    const float distance = math::Distance(from, to);
    // The draw comes first, so short shots do not change which later ones show a tracer.
    const bool turn = random_.Value() < playerTracerShare;
    if (!turn || distance < tracerMinDistance) return false;
    const float speed = std::max(1.0f, 0.5f * (t->speed.x + t->speed.y));
    ParticleEmission emission;
    emission.life = distance / speed;  // gone as it reaches the end of the shot
    t->EmitAt(1, from, math::LookRotation((to - from) / distance), emission);
    return true;
}

bool HitEffects::DressAsTracer(Renderer& round) {
    if (random_.Value() >= enemyTracerShare) return false;
    // A glowing streak reaching back from the round's nose, along its flight (+Z).
    round.shape = PrimitiveShape::Box;
    round.size = Vec3(roundTracerWidth, roundTracerWidth, roundTracerLength);
    round.center = Vec3(0, 0, -0.5f * roundTracerLength);
    round.color = roundTracerColor;
    round.emissive = true;
    round.castShadows = false;
    return true;
}

void ShowShotImpact(const ShotImpact& impact) {
    if (HitEffects* e = HitEffects::Instance()) e->ShowImpact(impact);
}

void ShowShotTracer(Vec3 from, Vec3 to) {
    if (HitEffects* e = HitEffects::Instance()) e->ShowTracer(from, to);
}

namespace {
// What dressing a round as a tracer changes on its renderer, copied either
// way between the renderer and the look kept of it.
template <class From, class To>
void CopyRoundLook(const From& from, To& to) {
    to.shape = from.shape;
    to.size = from.size;
    to.center = from.center;
    to.color = from.color;
    to.emissive = from.emissive;
    to.castShadows = from.castShadows;
}
}  // namespace

bool DressEnemyRound(Renderer& round, RoundLook& authored) {
    if (!authored.kept) {
        authored.kept = true;
        CopyRoundLook(round, authored);
    }
    HitEffects* e = HitEffects::Instance();
    if (e && e->DressAsTracer(round)) return true;
    CopyRoundLook(authored, round);
    return false;
}

}  // namespace sortie
