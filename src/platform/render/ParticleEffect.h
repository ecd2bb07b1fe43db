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
//
// One effect can also serve many places (every bullet hole of a fight):
// authored not to play, it is sent out from wherever `EmitAt` says, and
// with `replaceOldest` a full one gives its oldest particles to the new, so
// it never grows past `maxParticles` however long the fight.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

// What one EmitAt call changes of the authored particles.
struct ParticleEmission {
    Color tint{1, 1, 1, 1};  // multiplies the colour over life
    float life = 0;          // above 0: every particle lives exactly this long
};

class ParticleEffect : public Component {
    SORTIE_TYPE(ParticleEffect)
public:
    enum class Space { World = 0, Local = 1 };
    enum class Blend { Alpha = 0, Additive = 1 };
    // How a particle's quad is turned: toward the camera (a soft spot),
    // along its flight (a streak: a spark, a tracer), or flat across the
    // direction it was sent out (a mark on a wall).
    enum class Align { Camera = 0, Velocity = 1, Surface = 2 };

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
        Vec3 axis{0, 0, 1};  // the emitter's forward as it was sent out, in the emitter's space
        Color tint{1, 1, 1, 1};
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
    Align align = Align::Camera;
    // Velocity: the streak reaches back this many seconds of its flight
    // (never further back than where it left from).
    float stretch = 0;
    int maxParticles = 1000;
    bool replaceOldest = false;    // a full effect gives its oldest particles to new ones
    bool destroyWhenDone = true;   // free the object once stopped and empty

    // Starts (again) from the beginning.
    void Play();
    // No new particles; the ones out there live their lives.
    void Stop();
    // Sends out `count` particles now.
    void Emit(int count);
    // Sends out `count` world-space particles as if the emitter stood at
    // `position` turned by `rotation` (its cone around that forward axis).
    void EmitAt(int count, Vec3 position, Quat rotation, const ParticleEmission& emission = {});
    // The particles its bursts send out in one play: one hit's worth, for
    // an effect that serves many places.
    int burstCount() const;
    // Makes room for `maxParticles` at once, so sending out never asks the
    // heap again.
    void Reserve();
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
    void SendOut(int count, const Mat4* toWorld, const ParticleEmission& emission);
    Particle* Slot();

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
SORTIE_ENUM_NAMES(sortie::ParticleEffect::Align, {sortie::ParticleEffect::Align::Camera, "Camera"},
                  {sortie::ParticleEffect::Align::Velocity, "Velocity"},
                  {sortie::ParticleEffect::Align::Surface, "Surface"})
