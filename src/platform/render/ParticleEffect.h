#pragma once
// A particle effect: an emitter that sends out small camera-facing quads
// (flashes, smoke, sparks, fire, dust) and moves them each frame. Particles
// leave at `rate` per second and in timed bursts, each with a life time,
// speed and direction drawn inside the emitter's cone, fall with `gravity`
// and run from the start colour and size to the end ones over their life.
// In world space a particle stays where it was sent out when the emitter
// moves (a smoke trail); in local space it moves with the emitter (a muzzle
// flash). When the emitter has run its `duration` (and does not loop) and
// its last particle is gone it stops, and with `destroyWhenDone` frees its
// object. The window draws every live effect (frontend/ParticleRenderer).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class ParticleEffect : public Component {
    SORTIE_TYPE(ParticleEffect)
public:
    enum class Space { World = 0, Local = 1 };
    enum class Blend { Alpha = 0, Additive = 1 };

    // A number of particles sent out at once, `time` seconds after the start.
    struct Burst {
        SORTIE_TYPE(Burst)
    public:
        float time = 0;
        int count = 10;
    };

    // One particle as the renderer reads it: in the emitter's space (world
    // or local), with its colour and size for this frame.
    struct Particle {
        Vec3 position{0};
        Vec3 velocity{0};
        float age = 0;
        float life = 1;
        float size = 0.1f;
        Color color;
    };

    float duration = 1;            // seconds of emission; with `loop` it starts again
    bool loop = false;
    bool playOnStart = true;
    float rate = 10;               // particles per second while emitting
    std::vector<Burst> bursts;
    Vec2 lifeTime{0.5f, 1};        // seconds, drawn between the two
    Vec2 speed{1, 2};              // metres per second, drawn between the two
    float spread = 25;             // half-angle of the cone around the emitter's forward axis, degrees
    float startRadius = 0;         // particles start this far from the centre, at random
    float gravity = 0;             // times the world's 9.81 m/s^2, downwards
    float drag = 0;                // per second
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float startSize = 0.2f;
    float endSize = 0.2f;
    Space space = Space::World;
    Blend blend = Blend::Alpha;
    int maxParticles = 1000;
    bool destroyWhenDone = true;   // free the object once stopped and empty

    // Starts (again) from the beginning.
    void Play();
    // No new particles; the ones out there live their lives.
    void Stop();
    // Sends out `count` particles now.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    // Stopped and no particle left.
    bool isDone() const { return !playing_ && particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    size_t particleCount() const { return particles_.size(); }

    // Moves every particle and sends out new ones, for `dt` seconds; the
    // frame call runs it with the frame's game time.
    void Simulate(float dt);

    void OnCreated() override;
    void OnFrame() override;

private:
    void SendOut(int count, const Mat4* toWorld);

    std::vector<Particle> particles_;
    float elapsed_ = 0;
    float owed_ = 0;          // fraction of a particle carried to the next frame
    size_t nextBurst_ = 0;
    bool playing_ = false;
    uint32_t seed_ = 1;       // its own generator: effects never change the game's draws
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::ParticleEffect::Space, {sortie::ParticleEffect::Space::World, "World"},
                  {sortie::ParticleEffect::Space::Local, "Local"})
SORTIE_ENUM_NAMES(sortie::ParticleEffect::Blend, {sortie::ParticleEffect::Blend::Alpha, "Alpha"},
                  {sortie::ParticleEffect::Blend::Additive, "Additive"})
