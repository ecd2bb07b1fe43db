#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/Frustum.h"
#include "frontend/Shapes.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"

namespace sortie::frontend {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lambert with one sun and an ambient term, then linear distance fog. A
// surface lights from whichever side faces the camera, so planes seen from
// below and meshes wound either way both look solid.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uLit;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec4 base = uColor * vColor;
    vec3 toCamera = uCameraPos - vWorld;
    vec3 rgb = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (dot(n, toCamera) < 0.0) n = -n;
        float diffuse = max(dot(n, -uLightDir), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    }
    if (uFog == 1) {
        float span = uFogRange.y - uFogRange.x;
        float d = length(toCamera);
        float f = span > 0.0 ? clamp((d - uFogRange.x) / span, 0.0, 1.0) : (d >= uFogRange.y ? 1.0 : 0.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a scene shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

constexpr int kLineFloats = 10;  // position, normal (unused), colour

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

SceneRenderer::SceneRenderer() {
    if (!BuildProgram()) return;
    box_ = Upload(BoxShape());
    sphere_ = Upload(SphereShape());
    cylinder_ = Upload(CylinderShape());
    plane_ = Upload(PlaneShape());
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    const GLsizei stride = kLineFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh* m : {&box_, &sphere_, &cylinder_, &plane_}) Release(*m);
    for (auto& [k, m] : capsules_) Release(m);
    for (auto& [k, m] : meshes_) Release(m.gpu);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (program_) glDeleteProgram(program_);
}

bool SceneRenderer::BuildProgram() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error_);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error_);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error_ = "the scene shaders do not link";
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    auto at = [&](const char* name) { return glGetUniformLocation(program_, name); };
    u_ = {at("uModel"), at("uViewProj"), at("uNormalMatrix"), at("uColor"), at("uCameraPos"), at("uLightDir"),
          at("uLightColor"), at("uAmbient"), at("uLit"), at("uFog"), at("uFogColor"), at("uFogRange")};
    return true;
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const ShapeMesh& shape) {
    GpuMesh m;
    std::vector<float> data;
    data.reserve(shape.positions.size() * 6);
    for (size_t i = 0; i < shape.positions.size(); ++i) {
        const Vec3 p = shape.positions[i], n = shape.normals[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    // No colour per vertex: the constant white below is used.
    glDisableVertexAttribArray(2);
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(shape.indices.size());
    if (!shape.positions.empty()) {
        Vec3 lo = shape.positions.front(), hi = lo;
        for (const Vec3& p : shape.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        m.boundsCenter = (lo + hi) * 0.5f;
        for (const Vec3& p : shape.positions) m.boundsRadius = std::max(m.boundsRadius, glm::length(p - m.boundsCenter));
    }
    return m;
}

void SceneRenderer::Release(GpuMesh& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    m = {};
}

// ------------------------------------------------------------------ meshes

const SceneRenderer::GpuMesh* SceneRenderer::MeshAssetMesh(const std::shared_ptr<MeshAsset>& asset) {
    auto it = meshes_.find(asset.get());
    if (it != meshes_.end() && it->second.asset.lock() == asset) return &it->second.gpu;
    if (it != meshes_.end()) {  // the address was reused by another asset
        Release(it->second.gpu);
        meshes_.erase(it);
    }
    CachedMesh& c = meshes_[asset.get()];
    c.asset = asset;
    c.gpu = Upload(MeshShape(*asset));
    return &c.gpu;
}

void SceneRenderer::ForgetUnusedMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.asset.expired()) {
            Release(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// The unit mesh of a renderer's shape and the matrix that sizes it in the
// object's space.
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const Renderer& r, Mat4& shape) {
    const Vec3 s = r.size;
    shape = glm::translate(Mat4(1), r.center);
    switch (r.shape) {
        case PrimitiveShape::Box: shape = glm::scale(shape, s); return &box_;
        case PrimitiveShape::Sphere: shape = glm::scale(shape, Vec3(s.x)); return &sphere_;
        case PrimitiveShape::Cylinder: shape = glm::scale(shape, Vec3(s.x, s.y, s.x)); return &cylinder_;
        case PrimitiveShape::Plane: shape = glm::scale(shape, Vec3(s.x, 1, s.z)); return &plane_;
        case PrimitiveShape::Capsule: {
            const float diameter = std::max(s.x, 1e-4f);
            const int key = std::clamp(static_cast<int>(std::lround(s.y / diameter * 20)), 20, 2000);
            auto it = capsules_.find(key);
            if (it == capsules_.end()) it = capsules_.emplace(key, Upload(CapsuleShape(static_cast<float>(key) / 20))).first;
            shape = glm::scale(shape, Vec3(diameter));
            return &it->second;
        }
        case PrimitiveShape::Mesh:
            if (!r.mesh || r.mesh->indices.empty()) return nullptr;
            return MeshAssetMesh(r.mesh);
    }
    return nullptr;
}

// ------------------------------------------------------------------ drawing

void SceneRenderer::Draw(Engine& engine, int width, int height) {
    counts_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    RenderWorld* world = engine.FindService<RenderWorld>();
    const std::vector<Camera*> cameras = world ? world->CamerasInDrawOrder() : std::vector<Camera*>{};
    if (!program_ || cameras.empty()) {
        // Nothing to look through: the sky alone.
        const Color sky = world ? world->Settings().skyColor : RenderSettings{}.skyColor;
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    ForgetUnusedMeshes();
    glUseProgram(program_);
    for (const Camera* c : cameras) DrawCamera(*c, *world);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

void SceneRenderer::SetLighting(const RenderSettings& s, Vec3 cameraPos, const Mat4& viewProj) {
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u_.cameraPos, 1, glm::value_ptr(cameraPos));
    const Vec3 light = math::Normalized(s.lightDirection);
    glUniform3fv(u_.lightDir, 1, glm::value_ptr(light));
    const Vec3 sun = Rgb(s.lightColor) * s.lightIntensity;
    glUniform3fv(u_.lightColor, 1, glm::value_ptr(sun));
    const Vec3 ambient = Rgb(s.ambientColor);
    glUniform3fv(u_.ambient, 1, glm::value_ptr(ambient));
    glUniform1i(u_.fog, s.fog ? 1 : 0);
    const Vec3 fogColor = Rgb(s.fogColor);
    glUniform3fv(u_.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(u_.fogRange, s.fogStart, s.fogEnd);
}

void SceneRenderer::DrawCamera(const Camera& camera, const RenderWorld& world) {
    Color clear;
    if (world.ClearColorFor(camera, clear)) {
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Vec3 eye = camera.transform().position();
    SetLighting(world.Settings(), eye, camera.viewProjectionMatrix());

    opaque_.clear();
    transparent_.clear();
    const Frustum view(camera.viewProjectionMatrix());
    for (const Renderer* r : world.Renderers()) {
        Mat4 shape;
        const GpuMesh* mesh = MeshFor(*r, shape);
        if (!mesh || mesh->indexCount == 0) continue;
        const Mat4 model = r->transform().LocalToWorld() * shape;
        // Out of this camera's view: not drawn (the sphere is the mesh's, stretched as far as the shape is).
        const float stretch = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        if (!view.MayShow(Vec3(model * Vec4(mesh->boundsCenter, 1)), mesh->boundsRadius * stretch)) {
            ++counts_.culled;
            continue;
        }
        const Color color = r->drawColor();
        const float distance = math::Distance(Vec3(model[3]), eye);
        (color.a < 0.999f ? transparent_ : opaque_).push_back({r, mesh, model, color, distance});
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUniform1i(u_.lit, 1);
    for (const Item& item : opaque_) DrawItem(item);
    DrawLines(world, eye);
    // See-through shapes last, farthest first, without hiding what is behind them.
    std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUniform1i(u_.lit, 1);
    for (const Item& item : transparent_) DrawItem(item);
    if (world.ClearColorFor(camera, clear)) particles_.Draw(camera);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawItem(const Item& item) {
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(item.model));
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(u_.color, item.color.r, item.color.g, item.color.b, item.color.a);
    glBindVertexArray(item.mesh->vao);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++counts_.shapes;
    counts_.triangles += item.mesh->indexCount / 3;
}

// Each line is a ribbon of its width turned toward the camera at every
// point, its width and colour running from the first point to the last.
void SceneRenderer::DrawLines(const RenderWorld& world, Vec3 eye) {
    lineVertices_.clear();
    bool seeThrough = false;
    for (const LineRenderer* line : world.Lines()) {
        const std::vector<Vec3> p = line->WorldPoints();
        if (p.size() < 2) continue;
        ++counts_.lines;
        const size_t n = p.size();
        Vec3 prevLeft{}, prevRight{};
        Color prevColor;
        for (size_t i = 0; i < n; ++i) {
            const Vec3 along = math::Normalized(p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]);
            Vec3 side = math::Normalized(glm::cross(along, eye - p[i]));
            if (side == Vec3(0)) side = math::Normalized(glm::cross(along, Vec3(0, 1, 0)));
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const float half = 0.5f * (line->width + (line->widthAtEnd() - line->width) * t);
            const Color c = Lerp(line->color, line->colorAtEnd(), t);
            seeThrough = seeThrough || c.a < 0.999f;
            const Vec3 left = p[i] - side * half, right = p[i] + side * half;
            if (i > 0) {
                const std::pair<Vec3, Color> quad[] = {{prevLeft, prevColor}, {prevRight, prevColor}, {right, c},
                                                       {prevLeft, prevColor}, {right, c},          {left, c}};
                for (const auto& [q, qc] : quad)
                    lineVertices_.insert(lineVertices_.end(), {q.x, q.y, q.z, 0, 1, 0, qc.r, qc.g, qc.b, qc.a});
            }
            prevLeft = left;
            prevRight = right;
            prevColor = c;
        }
    }
    if (lineVertices_.empty()) return;
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineVertices_.size() * sizeof(float)), lineVertices_.data(),
                 GL_STREAM_DRAW);
    const Mat4 identity(1);
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, glm::value_ptr(identity));
    const glm::mat3 normalMatrix(1);
    glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(u_.color, 1, 1, 1, 1);
    glUniform1i(u_.lit, 0);
    if (seeThrough) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const auto vertices = static_cast<GLsizei>(lineVertices_.size() / kLineFloats);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    counts_.triangles += vertices / 3;
    glDisable(GL_BLEND);
    glUniform1i(u_.lit, 1);
}

}  // namespace sortie::frontend
