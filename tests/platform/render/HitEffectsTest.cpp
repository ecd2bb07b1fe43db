// The hit effects of a fight, from the scene's own template: what a shot
// leaves where it lands, by what it struck; the caps that hold however long
// the fight; and that none of it touches the session's random draws.
#include <gtest/gtest.h>

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/render/HitEffects.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

using namespace sortie;

namespace {

// An engine with the effects template spawned in it. ShowShotImpact, ShowShotTracer and
// DressEnemyRound are given no effects object, so tests call them as the game does and then look
// at the emitters through `effects`. The pointer belongs to the engine and is null if loading
// failed, so tests assert it before use.
struct EffectsRig {
    Engine engine{EngineConfig{.contentRoot = SORTIE_CONTENT_DIR}};
    HitEffects* effects = nullptr;

    EffectsRig() {
        std::string error;
        TemplateRef t = engine.content().LoadTemplate("Effects/HitEffects", error);
        EXPECT_TRUE(t) << error;
        // A failed load skips the spawn and leaves the pointer null, so it ends in reported
        // failures instead of a crash.
        if (GameObject* o = t ? engine.Spawn(t) : nullptr) effects = o->Find<HitEffects>();
        // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot
        // be used in a constructor.
        EXPECT_NE(effects, nullptr);
    }

    // A piece of scenery of `material` (or tagged), as a level builds it.
    GameObject* Thing(SurfaceMaterial material, const char* tag = "", Color color = Color(0.5f, 0.5f, 0.5f, 1)) {
        // The tag sits on the object, while material and colour sit on its renderer. Together they
        // are what the tests vary to change the outcome of a hit.
        GameObject* o = engine.New("Thing");
        o->tag = tag;
        auto* r = o->Add<Renderer>();
        r->material = material;
        r->color = color;
        return o;
    }

    // A missing emitter counts as empty, so a comparison fails normally instead of dereferencing
    // null.
    size_t Count(const Ref<ParticleEffect>& e) const { return e ? e->particleCount() : 0; }
};

// A shot straight into the surface: its direction is the reverse of the normal, so a wall facing
// (0, 0, -1) is hit along (0, 0, 1).
void Hit(GameObject* struck, Vec3 point, Vec3 normal, bool movable = false) {
    ShowShotImpact({struck, point, normal, -normal, movable});
}

}  // namespace

TEST(HitEffects, WhatAHitLeavesDependsOnWhatItStruck) {
    struct Case {
        const char* what;
        SurfaceMaterial material;
        const char* tag;
        bool movable;
        bool dust, sparks, flesh, mark;
    };
    // The tag outranks the material: camouflage tagged "Flesh" gives blood and no dust. Being
    // movable takes away only the mark, as the wood row still expects dust.
    const Case cases[] = {
        {"concrete: dust, a few sparks and a mark", SurfaceMaterial::Concrete, "", false, true, true, false, true},
        {"brick: the same", SurfaceMaterial::Brick, "", false, true, true, false, true},
        {"metal: sparks, a little smoke and a mark", SurfaceMaterial::Metal, "", false, true, true, false, true},
        {"sand: dust alone", SurfaceMaterial::Sand, "", false, true, false, false, true},
        {"a moving body keeps no mark", SurfaceMaterial::Wood, "", true, true, false, false, false},
        {"a soldier's part: a puff of blood only", SurfaceMaterial::Camouflage, "Flesh", false, false, false, true, false},
        {"a hostage too", SurfaceMaterial::Plain, "Hostage", false, false, false, true, false},
        {"the player (the camera) shows nothing", SurfaceMaterial::Plain, "Player", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row, so that the counts start at zero and nothing carries over from
        // the previous material.
        EffectsRig rig;
        ASSERT_NE(rig.effects, nullptr);
        Hit(rig.Thing(c.material, c.tag), Vec3(1, 1.5f, 10), Vec3(0, 0, -1), c.movable);
        EXPECT_EQ(rig.Count(rig.effects->dust) > 0, c.dust);
        EXPECT_EQ(rig.Count(rig.effects->sparks) > 0, c.sparks);
        EXPECT_EQ(rig.Count(rig.effects->flesh) > 0, c.flesh);
        // A hit leaves exactly one mark, while the other emitters throw bursts of several
        // particles and are only checked for being used.
        EXPECT_EQ(rig.Count(rig.effects->marks), c.mark ? 1u : 0u);
    }
}

TEST(HitEffects, AWallHitSendsItsDustAndSparksOutOfTheHitPointAlongTheNormalTintedByTheWall) {
    EffectsRig rig;
    ASSERT_NE(rig.effects, nullptr);
    const Vec3 point(2, 1.2f, 15), normal(-1, 0, 0);  // a wall facing -X
    GameObject* wall = rig.Thing(SurfaceMaterial::Brick, "", Color(0.7f, 0.3f, 0.2f, 1));
    // The shot comes in at 45 degrees, so the normal differs from the reverse of the shot's
    // direction and the checks below can tell which of the two the particles follow.
    ShowShotImpact({wall, point, normal, math::Normalized(Vec3(1, 0, 1)), false});

    const ParticleEffect& dust = *rig.effects->dust;
    ASSERT_EQ(dust.particleCount(), static_cast<size_t>(dust.burstCount()));
    // The dot product of two unit vectors is the cosine of the angle between them, so staying
    // within `spread` degrees means a dot of at least cos(spread). The small allowance absorbs
    // rounding.
    const float inCone = std::cos(dust.spread * math::kDeg2Rad) - 1e-3f;
    for (const auto& p : dust.particles()) {
        EXPECT_LT(math::Distance(p.position, point), 2 * dust.startRadius + 1e-3f);
        EXPECT_GE(glm::dot(math::Normalized(p.velocity), normal), inCone) << "out of the wall, around its normal";
        // The wall's red is 0.7 and its blue 0.2, so a tint taken from it keeps red above blue.
        EXPECT_GT(p.tint.r, p.tint.b) << "brick dust is reddish";
    }
    const ParticleEffect& sparks = *rig.effects->sparks;
    ASSERT_GT(sparks.particleCount(), 0u);
    EXPECT_LT(sparks.particleCount(), static_cast<size_t>(sparks.burstCount())) << "stone gives fewer sparks than metal";
    for (const auto& p : sparks.particles()) EXPECT_GT(glm::dot(p.velocity, normal), 0) << "sparks fly off the wall";

    const ParticleEffect& marks = *rig.effects->marks;
    ASSERT_EQ(marks.particleCount(), 1u);
    const auto& mark = marks.particles()[0];
    // The mark is expected slightly off the surface, by markOffset along the normal.
    EXPECT_NEAR(math::Distance(mark.position, point + normal * rig.effects->markOffset), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(mark.axis, normal), 1, 1e-4f) << "lying flat on the wall";
    EXPECT_NEAR(glm::length(mark.velocity), 0, 1e-5f);
}

TEST(HitEffects, ALongFightStaysInsideTheCapsAndNewHitsStillShow) {
    EffectsRig rig;
    ASSERT_NE(rig.effects, nullptr);
    GameObject* wall = rig.Thing(SurfaceMaterial::Metal);
    GameObject* soldier = rig.Thing(SurfaceMaterial::Camouflage, "Flesh");
    // One frame runs first, so the object count and the capacities below are taken from a scene
    // already under way.
    rig.engine.Step(1.0 / 60);
    const size_t objects = rig.engine.ObjectCount();
    HitEffects& fx = *rig.effects;
    // A vector that reallocates to grow changes its capacity, so equal capacities after the fight
    // show that the particle storage did not grow.
    const size_t dustRoom = fx.dust->particles().capacity(), sparkRoom = fx.sparks->particles().capacity(),
                 markRoom = fx.marks->particles().capacity();
    // Two minutes of a machine gun on the wall and a rifle on a soldier.
    for (int frame = 0; frame < 120 * 60; ++frame) {
        // 7200 frames at 60 a second: every second frame gives 3600 wall hits, and every sixth
        // gives 1200 soldier hits with as many tracers.
        if (frame % 2 == 0) Hit(wall, Vec3(0, 1, 10), Vec3(0, 0, -1));
        if (frame % 6 == 0) {
            Hit(soldier, Vec3(3, 1, 10), Vec3(0, 0, -1));
            ShowShotTracer(Vec3(0, 1.6f, 0), Vec3(0, 1, 10));
        }
        rig.engine.Step(1.0 / 60);
    }
    for (const Ref<ParticleEffect>& e : {fx.dust, fx.sparks, fx.flesh, fx.marks, fx.tracers})
        EXPECT_LE(e->particleCount(), static_cast<size_t>(e->maxParticles));
    EXPECT_EQ(fx.marks->particleCount(), static_cast<size_t>(fx.marks->maxParticles)) << "marks fill up and stay full";
    EXPECT_EQ(fx.dust->particles().capacity(), dustRoom) << "made room once, never grown";
    EXPECT_EQ(fx.sparks->particles().capacity(), sparkRoom);
    EXPECT_EQ(fx.marks->particles().capacity(), markRoom);
    EXPECT_EQ(rig.engine.ObjectCount(), objects) << "hits make no objects";

    // A full set of marks gives its oldest to the newest hit.
    const Vec3 elsewhere(-4, 2, 12);
    // More than four units from the earlier wall hits, so a mark within 0.1 of it can only be the
    // new one. That margin leaves room for the offset from the surface.
    Hit(wall, elsewhere, Vec3(0, 0, -1));
    bool found = false;
    for (const auto& p : fx.marks->particles()) found = found || math::Distance(p.position, elsewhere) < 0.1f;
    EXPECT_TRUE(found) << "the newest mark shows";
}

TEST(HitEffects, AHitsParticlesAreGoneAfterTheirLivesAndNothingIsLeftBehind) {
    EffectsRig rig;
    ASSERT_NE(rig.effects, nullptr);
    GameObject* wall = rig.Thing(SurfaceMaterial::Concrete);
    rig.engine.Step(1.0 / 60);
    const size_t objects = rig.engine.ObjectCount();
    Hit(wall, Vec3(0, 1, 10), Vec3(0, 0, -1));
    Hit(rig.Thing(SurfaceMaterial::Plain, "Flesh"), Vec3(1, 1, 10), Vec3(0, 0, -1));
    ShowShotTracer(Vec3(0, 1.6f, 0), Vec3(0, 1, 10));
    // 720 steps of 1/60 s are 12 seconds, which must outlast the longest-lived particle, marks
    // included.
    for (int i = 0; i < 60 * 12; ++i) rig.engine.Step(1.0 / 60);
    HitEffects& fx = *rig.effects;
    for (const Ref<ParticleEffect>& e : {fx.dust, fx.sparks, fx.flesh, fx.marks, fx.tracers}) {
        ASSERT_TRUE(e) << "the emitters stay for the next hits";
        EXPECT_EQ(e->particleCount(), 0u);
    }
    // The count was taken after the wall was made but before the "Flesh" thing, which accounts for
    // the one extra.
    EXPECT_EQ(rig.engine.ObjectCount(), objects + 1) << "only the soldier part made for the test";
}

TEST(HitEffects, ATracerFliesTheShotAndEndsWhereItLanded) {
    EffectsRig rig;
    ASSERT_NE(rig.effects, nullptr);
    HitEffects& fx = *rig.effects;
    // A share of 1 makes every shot long enough to show a tracer, and 0 makes none, so the test
    // does not depend on chance.
    fx.playerTracerShare = 1;
    const Vec3 muzzle(0.2f, 1.5f, 0.4f), end(0.2f, 1.5f, 40.4f);
    EXPECT_TRUE(fx.ShowTracer(muzzle, end));
    ASSERT_EQ(fx.tracers->particleCount(), 1u);
    const auto& t = fx.tracers->particles()[0];
    EXPECT_NEAR(math::Distance(t.position, muzzle), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(math::Normalized(t.velocity), Vec3(0, 0, 1)), 1, 1e-4f);
    // Speed times life is the distance flown, here 40.4 - 0.4 = 40 along z.
    EXPECT_NEAR(t.life * glm::length(t.velocity), 40, 1e-2f) << "it lives as long as it takes to get there";
    EXPECT_FALSE(fx.ShowTracer(muzzle, muzzle + Vec3(0, 0, 2))) << "too short a shot to see one";
    fx.playerTracerShare = 0;
    EXPECT_FALSE(fx.ShowTracer(muzzle, end));
    // Still the first tracer alone: neither refused call may add a particle.
    EXPECT_EQ(fx.tracers->particleCount(), 1u);
}

TEST(HitEffects, AnEnemyRoundFliesAsATracerForItsShareAndOtherwiseKeepsItsLook) {
    EffectsRig rig;
    ASSERT_NE(rig.effects, nullptr);
    GameObject* bullet = rig.engine.New("Bullet");
    auto* look = bullet->Add<Renderer>();
    look->shape = PrimitiveShape::Capsule;
    look->size = Vec3(0.04f, 0.3f, 0.04f);
    // The same record goes with this renderer into both calls below. The second call must bring
    // back the look set above, a capsule 0.3 tall, after the first has turned it into a glowing
    // box.
    RoundLook authored;
    rig.effects->enemyTracerShare = 1;
    ASSERT_TRUE(DressEnemyRound(*look, authored));
    EXPECT_TRUE(look->emissive);
    EXPECT_EQ(look->shape, PrimitiveShape::Box);
    EXPECT_NEAR(look->size.z, rig.effects->roundTracerLength, 1e-5f);
    EXPECT_LT(look->center.z, 0) << "the streak reaches back from the round";
    // Taken again from its pool as a plain round: as it was authored.
    rig.effects->enemyTracerShare = 0;
    EXPECT_FALSE(DressEnemyRound(*look, authored));
    EXPECT_FALSE(look->emissive);
    EXPECT_EQ(look->shape, PrimitiveShape::Capsule);
    EXPECT_NEAR(look->size.y, 0.3f, 1e-6f);
    EXPECT_NEAR(look->center.z, 0, 1e-6f);
}

TEST(HitEffects, EffectsDrawNothingFromTheSessionsRandomSource) {
    // The same session twice, with and without a fight's worth of effects:
    // the game's next draws are the same.
    auto nextDraws = [](bool withEffects) {
        EffectsRig rig;
        // Seeded after the rig is built, so draws made while loading cannot shift the sequence
        // being compared.
        Random::Source().Seed(7);
        // At 0.5 a choice is needed for each round, unlike at 0 or 1, so this is where a draw from
        // the session's source would show.
        rig.effects->playerTracerShare = 0.5f;
        rig.effects->enemyTracerShare = 0.5f;
        GameObject* wall = rig.Thing(SurfaceMaterial::Metal);
        auto* round = rig.engine.New("Round")->Add<Renderer>();
        RoundLook authored;
        for (int i = 0; i < 50; ++i) {
            if (withEffects) {
                Hit(wall, Vec3(0, 1, 10), Vec3(0, 0, -1));
                ShowShotTracer(Vec3(0), Vec3(0, 0, 30));
                DressEnemyRound(*round, authored);
            }
            // Stepped in both runs, so that the effects calls are the only difference between
            // them.
            rig.engine.Step(1.0 / 60);
        }
        // A braced list is evaluated from left to right, so the three draws come in a fixed order.
        return std::vector<float>{Random::Value(), Random::Value(), Random::Value()};
    };
    EXPECT_EQ(nextDraws(true), nextDraws(false));
}

TEST(HitEffects, ASceneWithoutThemIgnoresTheCalls) {
    // The template is never spawned here, and effects from earlier rigs must have gone with their
    // engines, so the calls have to cope with finding none.
    Engine engine;
    GameObject* wall = engine.New("Wall");
    auto* look = wall->Add<Renderer>();
    const size_t objects = engine.ObjectCount();
    Hit(wall, Vec3(0, 1, 10), Vec3(0, 0, -1));
    ShowShotTracer(Vec3(0), Vec3(0, 0, 30));
    RoundLook authored;
    EXPECT_FALSE(DressEnemyRound(*look, authored));
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.ObjectCount(), objects);
}
