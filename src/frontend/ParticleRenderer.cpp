/*
 * Draws the particles of all live effects as camera-facing spots, streaks along their motion or
 * flat marks on surfaces. Draw turns each particle into one quad in world space and collects it in
 * a list for its blend mode; Flush then uploads each list and draws it in a single call. The
 * vertex layout is shared by the shader, Quad and the constructor, which have to change together.
 * A failed shader build leaves Draw doing nothing.
 */
#include "frontend/ParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "frontend/SceneRendererShaders.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"

namespace sortie::frontend {

namespace {

// The corner runs from -1 to 1 across the quad, so its interpolated length in the fragment shader
// is the distance from the middle, with 1 at the rim. The locations match the attribute numbers
// set in the constructor.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// A soft round spot: full in the middle, fading to nothing at the edge.
const char* kFragmentShader = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r > 1.0) discard;
    float soft = 1.0 - smoothstep(0.35, 1.0, r);
    fragColor = vec4(vColor.rgb, vColor.a * soft);
}
)";

constexpr int kFloats = 9;  // position, corner, colour

// `right` and `up` reach from the centre to the edges, so callers pass them already halved. The
// two triangles share a diagonal and add 6 x 9 = 54 floats.
void Quad(std::vector<float>& out, Vec3 centre, Vec3 right, Vec3 up, const Color& c) {
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& k : corners) {
        const Vec3 p = centre + right * k[0] + up * k[1];
        out.insert(out.end(), {p.x, p.y, p.z, k[0], k[1], c.r, c.g, c.b, c.a});
    }
}

// A streak from `head` back along `back`, `half` wide either side, turned
// about its length to face the eye; shorter than it is wide, a round spot.
void Streak(std::vector<float>& out, Vec3 head, Vec3 back, float half, Vec3 eye, Vec3 right, Vec3 up, const Color& c) {
    const float length = glm::length(back);
    if (length < half) {
        Quad(out, head, right * half, up * half, c);
        return;
    }
    const Vec3 along = back / length;
    // Square to both the streak and the line of sight, which turns the quad's broad side to the
    // eye. Its length shrinks to nothing as the two line up, hence the test below.
    Vec3 across = glm::cross(along, head - eye);
    const float acrossLength = glm::length(across);
    if (acrossLength < 1e-6f) {  // seen end on: a spot
        Quad(out, head, right * half, up * half, c);
        return;
    }
    across *= half / acrossLength;
    // The quad is centred half way along and reaches `half` past both ends, leaving room for the
    // soft rim. A length of 4 with a half width of 0.5 gives a half length of 2.5, so 5 in all.
    Quad(out, head - back * 0.5f, along * (0.5f * length + half), across, c);
}

// A quad lying flat across `axis` (a mark facing out of the wall it is on).
void Flat(std::vector<float>& out, Vec3 centre, Vec3 axis, float half, const Color& c) {
    const Vec3 n = math::Normalized(axis);
    // The helper axis must not run along n, or the cross product would vanish. For a floor, n =
    // (0, 1, 0), x is taken instead of y, giving side (0, 0, 1) and other (1, 0, 0).
    Vec3 side = glm::cross(std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), n);
    side = math::Normalized(side);
    const Vec3 other = glm::cross(n, side);
    Quad(out, centre, side * half, other * half, c);
}

}  // namespace

ParticleRenderer::ParticleRenderer() {
    program_ = BuildShaderProgram({kVertexShader, kFragmentShader}, kDesktopPrefix, "", "particle", error_);
    if (!program_) return;
    viewProj_ = glGetUniformLocation(program_, "uViewProj");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    // Each pointer call records the buffer bound at that moment in the vertex array, so vbo_ must
    // be bound first. With a stride of 36 bytes, the parts start at bytes 0, 12 and 20.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
}

ParticleRenderer::~ParticleRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void ParticleRenderer::Draw(const Camera& camera) {
    quads_ = 0;
    if (!program_) return;
    Engine& engine = Engine::Current();
    // Clearing keeps the memory, so later frames rarely need to allocate.
    alpha_.clear();
    additive_.clear();
    const Transform& eye = camera.transform();
    const Vec3 right = eye.right(), up = eye.up(), from = eye.position();
    for (ParticleEffect* effect : engine.Live<ParticleEffect>()) {
        const auto& particles = effect->particles();
        if (particles.empty()) continue;
        std::vector<float>& out = effect->blend == ParticleEffect::Blend::Additive ? additive_ : alpha_;
        const bool local = effect->space == ParticleEffect::Space::Local;
        const Mat4 toWorld = local ? effect->transform().LocalToWorld() : Mat4(1);
        for (const ParticleEffect::Particle& p : particles) {
            // Points take w = 1 and so move with the effect; velocity and axis take w = 0 and are
            // only turned and scaled. The particle's size is not scaled by the transform.
            const Vec3 at = local ? Vec3(toWorld * Vec4(p.position, 1)) : p.position;
            const float half = 0.5f * p.size;
            switch (effect->align) {
                case ParticleEffect::Align::Camera: Quad(out, at, right * half, up * half, p.color); break;
                case ParticleEffect::Align::Velocity: {
                    const Vec3 v = local ? Vec3(toWorld * Vec4(p.velocity, 0)) : p.velocity;
                    // A streak never reaches back beyond the particle's birth. At speed 10 with a
                    // stretch of 0.2 and an age of 0.05, it is 0.5 long rather than 2.
                    Streak(out, at, v * std::min(effect->stretch, p.age), half, from, right, up, p.color);
                    break;
                }
                case ParticleEffect::Align::Surface: {
                    const Vec3 axis = local ? Vec3(toWorld * Vec4(p.axis, 0)) : p.axis;
                    Flat(out, at, axis, half, p.color);
                    break;
                }
            }
        }
    }
    // Leaves before any GL state is touched when there is nothing to draw.
    if (alpha_.empty() && additive_.empty()) return;
    // The caller's program and vertex array are put back afterwards.
    GLint callerProgram = 0, callerArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &callerProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &callerArray);
    glUseProgram(program_);
    const Mat4 viewProj = camera.viewProjectionMatrix();
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by the scene in front of them but write no depth, so one quad's faint
    // rim does not cut holes in those behind it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Blended quads go first, so that they do not cover the glow that the additive ones add on
    // top.
    Flush(false);
    Flush(true);
    glBindVertexArray(static_cast<GLuint>(callerArray));
    glUseProgram(static_cast<GLuint>(callerProgram));
    // These two are set to fixed values rather than restored, and depth testing stays on; a caller
    // that needs other settings must set them again.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Relies on Draw having bound the program, the vertex array and the buffer.
void ParticleRenderer::Flush(bool additive) {
    const std::vector<float>& v = additive ? additive_ : alpha_;
    if (v.empty()) return;
    if (additive)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Gives the buffer fresh contents for each list, so the second upload does not disturb the
    // draw already issued from the first.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    const auto vertices = static_cast<GLsizei>(v.size() / kFloats);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    quads_ += vertices / 6;
}

}  // namespace sortie::frontend
