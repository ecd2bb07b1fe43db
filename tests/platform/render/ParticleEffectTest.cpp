/*
 * Drives the particle emitter through a real Engine, either by whole frames or by calling Simulate
 * on the effect itself. Each test makes its own Engine, so no particles or clock carry over
 * between tests or table rows. MakeEffect gives an effect with a fixed lifetime and speed; a test
 * then overrides the fields it is about, emits, moves time on and reads the particles back.
 * Effects that are expected to free themselves are watched through a Ref, because a raw pointer
 * would dangle once that happens.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/ParticleEffect.h"

using namespace sortie;

namespace {

// Both ends of each range are equal, so lifetime and speed come out the same for each particle and
// the tests need no tolerance for random picks.
ParticleEffect* MakeEffect(Engine& engine) {
    GameObject* o = engine.New("Effect");
    auto* effect = o->Add<ParticleEffect>();
    effect->lifeTime = Vec2(10, 10);
    effect->speed = Vec2(1, 1);
    return effect;
}

void StepFor(Engine& engine, float seconds, float frame = 0.02f) {
    // The bound sits 1e-4 under the target because t is a sum of rounded floats. One second at
    // 0.02 is 50 steps; without the margin a sum just short of 1 would add a 51st.
    for (float t = 0; t < seconds - 1e-4f; t += frame) engine.Step(frame);
}

}  // namespace

TEST(ParticleEffect, RateAndBurstsSendOutTheirCountsAndTheCapHolds) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleEffect::Burst> bursts;
        int maxParticles;
        size_t expected;
    };
    // A rate of 10 over a duration of 1 gives 10. The bursts at 0 and 0.5 give 5 + 7 = 12, the one
    // at 3 being too late. The last row asks for about 100 + 50 and is held at 60.
    const Case cases[] = {
        {"ten a second over one second", 10, {}, 1000, 10},
        {"two bursts, the late one past the duration is dropped", 0, {{0, 5}, {0.5f, 7}, {3, 9}}, 1000, 12},
        {"rate and burst together, held to the cap", 100, {{0, 50}}, 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine;
        ParticleEffect* effect = MakeEffect(engine);
        effect->rate = c.rate;
        effect->bursts = c.bursts;
        effect->maxParticles = c.maxParticles;
        effect->duration = 1;
        // Two seconds run well past the duration of 1, so emission is over, yet the 10-second
        // particles are still alive. The count is therefore the total sent out, and the effect,
        // not being empty, has not freed its object.
        StepFor(engine, 2);
        EXPECT_EQ(effect->particleCount(), c.expected);
        EXPECT_FALSE(effect->isPlaying());
    }
}

TEST(ParticleEffect, ColourAndSizeRunOverLifeAndGravityPullsDown) {
    Engine engine;
    ParticleEffect* effect = MakeEffect(engine);
    effect->rate = 0;
    effect->lifeTime = Vec2(1, 1);
    effect->speed = Vec2(0, 0);
    effect->gravity = 1;
    effect->startColor = Color(1, 0, 0, 1);
    effect->endColor = Color(0, 0, 1, 0);
    effect->startSize = 1;
    effect->endSize = 3;
    // With the rate at 0 this direct call is the one source of particles, so index 0 below is
    // known to be this one.
    effect->Emit(1);
    effect->Simulate(0.5f);
    ASSERT_EQ(effect->particleCount(), 1u);
    // Half of a one-second life has gone: red to blue meets at 0.5 each, alpha 1 to 0 is at 0.5,
    // and size is 1 + (3 - 1) * 0.5 = 2.
    const ParticleEffect::Particle& p = effect->particles()[0];
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 2, 1e-4f);
    // The start speed is 0, so the whole velocity comes from gravity: 1 * -9.81 * 0.5 = -4.905.
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    EXPECT_LT(p.position.y, 0);
    // The age is now 0.5 + 0.6 = 1.1, past the life of 1, so the particle is removed. The
    // reference p must not be read after this.
    effect->Simulate(0.6f);
    EXPECT_EQ(effect->particleCount(), 0u);
}

TEST(ParticleEffect, WorldParticlesStayBehindAndLocalOnesFollowTheEmitter) {
    for (auto space : {ParticleEffect::Space::World, ParticleEffect::Space::Local}) {
        Engine engine;
        ParticleEffect* effect = MakeEffect(engine);
        effect->rate = 0;
        effect->speed = Vec2(0, 0);
        effect->space = space;
        effect->transform().SetPosition(Vec3(5, 0, 0));
        effect->Emit(1);
        // The emitter moves after the particle has left, which is what tells the two spaces apart.
        effect->transform().SetPosition(Vec3(-5, 0, 0));
        effect->Simulate(0.1f);
        // A local particle is stored relative to the emitter, so it reads 0 here and not -5.
        const Vec3 p = effect->particles()[0].position;
        if (space == ParticleEffect::Space::World)
            EXPECT_NEAR(p.x, 5, 1e-4f) << "a world particle keeps the place it left from";
        else
            EXPECT_NEAR(p.x, 0, 1e-4f) << "a local particle sits at the emitter's centre";
    }
}

TEST(ParticleEffect, DirectionsStayInsideTheCone) {
    Engine engine;
    ParticleEffect* effect = MakeEffect(engine);
    effect->rate = 0;
    effect->spread = 20;
    // The cap equals the number emitted, so it cannot cut the sample of directions short.
    effect->maxParticles = 500;
    effect->transform().SetRotation(math::Euler(Vec3(0, 90, 0)));  // facing +X
    effect->Emit(500);
    // The dot product of two unit vectors is the cosine of the angle between them, so staying
    // within 20 degrees of the axis means at least cos 20, about 0.94. The spread is thus measured
    // from the axis to the edge, not across the whole cone.
    const float least = std::cos(20 * math::kDeg2Rad) - 1e-4f;
    for (const auto& p : effect->particles()) EXPECT_GE(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)), least);
}

TEST(ParticleEffect, AFinishedEffectFreesItsObjectAndALoopingOneGoesOn) {
    Engine engine;
    ParticleEffect* once = MakeEffect(engine);
    once->lifeTime = Vec2(0.2f, 0.2f);
    once->duration = 0.3f;
    Ref<GameObject> onceObject(&once->gameObject());
    ParticleEffect* looping = MakeEffect(engine);
    looping->lifeTime = Vec2(0.2f, 0.2f);
    looping->duration = 0.3f;
    looping->loop = true;
    Ref<ParticleEffect> loopRef(looping);
    // The one-shot effect needs at most 0.3 of emission plus 0.2 for its last particle, so it is
    // gone within this second. The looping one passes its duration three times.
    StepFor(engine, 1);
    EXPECT_FALSE(onceObject) << "stopped and empty: the object is gone";
    ASSERT_TRUE(loopRef);
    EXPECT_TRUE(loopRef->isPlaying());
    EXPECT_GT(loopRef->particleCount(), 0u);
    loopRef->Stop();
    StepFor(engine, 0.5f);
    EXPECT_FALSE(loopRef) << "a stopped loop frees itself once its particles are gone";
}

TEST(ParticleEffect, EmitAtSendsOutFromThePlaceGivenAndAFullOneGivesItsOldestToTheNew) {
    Engine engine;
    ParticleEffect* effect = MakeEffect(engine);
    effect->rate = 0;
    effect->spread = 0;
    effect->maxParticles = 3;
    effect->replaceOldest = true;
    // Makes room up front; the capacity check at the end relies on the storage not growing once
    // particles are flowing.
    effect->Reserve();
    const Vec3 at(4, 2, -3);
    const Quat facingUp = math::LookRotation(Vec3(0, 1, 0));
    ParticleEmission tinted;
    tinted.tint = Color(1, 0.5f, 0.25f, 1);
    // Takes the place of the effect's own lifetime of 10 for this emission.
    tinted.life = 0.75f;
    effect->EmitAt(2, at, facingUp, tinted);
    ASSERT_EQ(effect->particleCount(), 2u);
    for (const auto& p : effect->particles()) {
        EXPECT_NEAR(math::Distance(p.position, at), 0, 1e-5f);
        EXPECT_NEAR(glm::dot(math::Normalized(p.velocity), Vec3(0, 1, 0)), 1, 1e-4f);
        EXPECT_NEAR(glm::dot(p.axis, Vec3(0, 1, 0)), 1, 1e-4f);
        EXPECT_FLOAT_EQ(p.life, 0.75f);
        EXPECT_NEAR(p.color.g, 0.5f, 1e-5f) << "the tint is on the colour from the start";
    }
    effect->Simulate(0.1f);
    const Vec3 later(-8, 0, 0);
    // Two are alive and two more are asked for, which is one over the cap of 3, so one of the
    // first pair has to give up its place.
    effect->EmitAt(2, later, math::Identity());
    ASSERT_EQ(effect->particleCount(), 3u) << "held to its cap";
    const size_t room = effect->particles().capacity();
    int atLater = 0;
    for (const auto& p : effect->particles()) atLater += math::Distance(p.position, later) < 1e-4f;
    EXPECT_EQ(atLater, 2) << "both new ones are out, one in the place of the oldest";
    // Asking for far more than the cap must neither pass it nor make the vector reallocate.
    effect->EmitAt(50, later, math::Identity());
    EXPECT_EQ(effect->particleCount(), 3u);
    EXPECT_EQ(effect->particles().capacity(), room);
}
