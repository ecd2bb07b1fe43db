#pragma once
// Draws every live particle effect as camera-facing quads, soft round
// spots blended over the scene (alpha or additive, as the effect asks),
// tested against the depth the scene left but never writing it, so smoke
// behind a wall stays hidden and particles never hide each other. Called
// by the scene renderer once per camera that draws the world, after its
// see-through shapes. Needs the window's OpenGL context to be current.
#include <string>
#include <vector>

#include "frontend/Gl.h"

namespace sortie {
class Camera;
class Engine;
}  // namespace sortie

namespace sortie::frontend {

class ParticleRenderer {
public:
    ParticleRenderer();
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    const std::string& error() const { return error_; }
    // The particles of the running session as `camera` sees them.
    void Draw(const Camera& camera);
    int lastQuads() const { return quads_; }

private:
    void Flush(bool additive);

    std::string error_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint viewProj_ = -1;
    std::vector<float> alpha_, additive_;
    int quads_ = 0;
};

}  // namespace sortie::frontend
