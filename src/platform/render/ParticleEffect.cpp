#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(ParticleEffect::Burst) {
    t.field("time", &ParticleEffect::Burst::time).atLeast(0).field("count", &ParticleEffect::Burst::count).range(0, 100000);
}

SORTIE_REGISTER(ParticleEffect) {
    t.field("duration", &ParticleEffect::duration).atLeast(0)
        .field("loop", &ParticleEffect::loop)
        .field("playOnStart", &ParticleEffect::playOnStart)
        .field("rate", &ParticleEffect::rate).range(0, 100000)
        .field("bursts", &ParticleEffect::bursts)
        .field("lifeTime", &ParticleEffect::lifeTime)
        .field("speed", &ParticleEffect::speed)
        .field("spread", &ParticleEffect::spread).range(0, 180)
        .field("startRadius", &ParticleEffect::startRadius).range(0, 1000)
        .field("gravity", &ParticleEffect::gravity).range(-100, 100)
        .field("drag", &ParticleEffect::drag).range(0, 1000)
        .field("startColor", &ParticleEffect::startColor)
        .field("endColor", &ParticleEffect::endColor)
        .field("startSize", &ParticleEffect::startSize).range(0, 1000)
        .field("endSize", &ParticleEffect::endSize).range(0, 1000)
        .field("space", &ParticleEffect::space)
        .field("blend", &ParticleEffect::blend)
        .field("align", &ParticleEffect::align)
        .field("stretch", &ParticleEffect::stretch).range(0, 10)
        .field("maxParticles", &ParticleEffect::maxParticles).range(0, 1000000)
        .field("replaceOldest", &ParticleEffect::replaceOldest)
        .field("destroyWhenDone", &ParticleEffect::destroyWhenDone)
        .method("Play", &ParticleEffect::Play)
        .method("Stop", &ParticleEffect::Stop);
}

namespace {

constexpr float kGravity = 9.81f;

// A small generator of its own (xorshift), so effects draw nothing from the
// game's random source and a recording plays back the same with or without them.
float Next01(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
}

float Between(uint32_t& s, Vec2 range) { return range.x + (range.y - range.x) * Next01(s); }

Color Mix(const Color& a, const Color& b, float t, const Color& tint) {
    return {(a.r + (b.r - a.r) * t) * tint.r, (a.g + (b.g - a.g) * t) * tint.g, (a.b + (b.b - a.b) * t) * tint.b,
            (a.a + (b.a - a.a) * t) * tint.a};
}

}  // namespace

void ParticleEffect::OnCreated() {
    seed_ = 0x9e3779b9u ^ (Id().index * 2654435761u) ^ Id().generation;
    if (seed_ == 0) seed_ = 1;
    std::stable_sort(bursts.begin(), bursts.end(), [](const Burst& a, const Burst& b) { return a.time < b.time; });
    if (playOnStart) Play();
}

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
    owed_ = 0;
    nextBurst_ = 0;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::Emit(int count) {
    if (count <= 0) return;
    const Mat4 toWorld = transform().LocalToWorld();
    SendOut(count, space == Space::World ? &toWorld : nullptr, ParticleEmission{});
}

void ParticleEffect::EmitAt(int count, Vec3 position, Quat rotation, const ParticleEmission& emission) {
    if (count <= 0) return;
    Mat4 placement = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
    // A local effect keeps its particles in its own space, wherever they were sent out from.
    if (space == Space::Local) placement = transform().WorldToLocal() * placement;
    SendOut(count, &placement, emission);
}

int ParticleEffect::burstCount() const {
    int n = 0;
    for (const Burst& b : bursts) n += b.count;
    return n;
}

void ParticleEffect::Reserve() { particles_.reserve(static_cast<size_t>(std::max(0, maxParticles))); }

// Where a new particle goes: the end of the list while there is room, or
// (with replaceOldest) the place of the one nearest the end of its life.
ParticleEffect::Particle* ParticleEffect::Slot() {
    if (static_cast<int>(particles_.size()) < maxParticles) return &particles_.emplace_back();
    if (!replaceOldest || particles_.empty()) return nullptr;
    Particle* oldest = &particles_[0];
    for (Particle& p : particles_)
        if (p.age / p.life > oldest->age / oldest->life) oldest = &p;
    *oldest = Particle{};
    return oldest;
}

void ParticleEffect::OnFrame() {
    Simulate(Time::deltaTime());
    if (isDone() && destroyWhenDone) Destroy(&gameObject());
}

// Each new particle starts in the emitter's space at the centre (or on a
// ball of startRadius) and leaves inside the cone around the forward axis;
// in world space both are carried out of the emitter's space at once.
void ParticleEffect::SendOut(int count, const Mat4* toWorld, const ParticleEmission& emission) {
    if (!replaceOldest) count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    // More than the whole effect holds would only replace its own new ones.
    count = std::min(count, maxParticles);
    if (count <= 0) return;
    const float cone = spread * math::kDeg2Rad;
    const float cosCone = std::cos(cone);
    for (int i = 0; i < count; ++i) {
        // A direction spread evenly over the cap of the cone.
        const float z = 1 - Next01(seed_) * (1 - cosCone);
        const float ring = std::sqrt(std::max(0.0f, 1 - z * z));
        const float turn = Next01(seed_) * 2 * math::kPi;
        const Vec3 direction(ring * std::cos(turn), ring * std::sin(turn), z);
        Particle* slot = Slot();
        if (!slot) return;
        Particle& p = *slot;
        p.position = startRadius > 0 ? Vec3(Next01(seed_) - 0.5f, Next01(seed_) - 0.5f, Next01(seed_) - 0.5f) * (2 * startRadius)
                                     : Vec3(0);
        p.velocity = direction * Between(seed_, speed);
        p.life = std::max(1e-3f, emission.life > 0 ? emission.life : Between(seed_, lifeTime));
        p.size = startSize;
        p.tint = emission.tint;
        p.color = Mix(startColor, startColor, 0, p.tint);
        p.axis = Vec3(0, 0, 1);
        if (toWorld) {
            p.position = Vec3(*toWorld * Vec4(p.position, 1));
            p.velocity = Vec3(*toWorld * Vec4(p.velocity, 0));
            p.axis = math::Normalized(Vec3(*toWorld * Vec4(p.axis, 0)));
        }
    }
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Ageing and moving: a finished particle trades places with the last.
    Vec3 fall(0, -gravity * kGravity * dt, 0);
    if (space == Space::Local && !particles_.empty()) {
        // Gravity pulls down in the world, whatever way the emitter faces.
        fall = Vec3(transform().WorldToLocal() * Vec4(fall, 0));
    }
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    const float sizeChange = endSize - startSize;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + fall) * keep;
        p.position += p.velocity * dt;
        const float t = p.age / p.life;
        p.size = startSize + sizeChange * t;
        p.color = Mix(startColor, endColor, t, p.tint);
        ++i;
    }

    if (!playing_) return;
    // Emission over this frame's share of the duration.
    const float before = elapsed_;
    elapsed_ += dt;
    const float until = loop ? elapsed_ : std::min(elapsed_, duration);
    const float emitting = std::max(0.0f, until - before);
    owed_ += rate * emitting;
    const int due = static_cast<int>(owed_ + 1e-3f);  // sums of frame shares fall a hair short
    owed_ -= static_cast<float>(due);
    int count = due;
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= elapsed_) {
        if (loop || bursts[nextBurst_].time <= duration) count += bursts[nextBurst_].count;
        ++nextBurst_;
    }
    if (count > 0) Emit(count);
    if (elapsed_ >= duration) {
        if (loop && duration > 0) {
            elapsed_ -= duration;
            nextBurst_ = 0;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace sortie
