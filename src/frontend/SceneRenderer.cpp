/*
 * Draws the world for every camera into whichever framebuffer is bound when Draw is called. Each
 * frame it fits a shadow map around the lead camera, then for each camera turns the renderers into
 * packets with a 64-bit sort key and a matching instance, sorts them, and draws neighbours that
 * share a mesh and program as one instanced call. Opaque shapes come first, then lines, sky,
 * see-through shapes, particles, and last what the player holds. Quality settings choose the
 * shaders, shadow map size and render scale, and a reduced scale draws to a smaller target that is
 * stretched over the picture at the end.
 */
#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frontend/Frustum.h"
#include "frontend/SceneRendererShaders.h"
#include "frontend/SceneRendererShadow.h"
#include "frontend/SceneRendererTextures.h"
#include "frontend/Shapes.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshAsset.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"

namespace sortie::frontend {

namespace {

constexpr int kLineFloats = 10;  // position, normal (unused), colour
constexpr int kMeshFloats = 8;   // position, normal, texture coordinates

// Sort keys. Opaque packets: pass, program, texture, mesh, then near to
// far, so runs of one mesh come together and nearer shapes hide farther
// ones before they are shaded. See-through packets sort far to near above
// everything else, since they must blend in that order. The first-person
// bit puts what the player holds after the whole world, in the same two
// kinds (opaque, then see-through).
constexpr uint64_t kPassOpaque = 0, kPassSeeThrough = 1, kPassFirstPerson = 2;
// The top two bits hold the pass: bit 62 marks see-through and bit 63 first-person, so the four
// combinations sort as 0 world opaque, 1 world see-through, 2 held opaque, 3 held see-through.
// DrawCamera cuts the sorted list at these values.
uint64_t PassOf(uint64_t key) { return key >> 62; }
bool SeeThroughPass(uint64_t key) { return (PassOf(key) & kPassSeeThrough) != 0; }
constexpr uint64_t kProgramPlain = 0, kProgramTextured = 1;
// The program sits at bit 58 in an opaque key but at bit 26 in a see-through one, because there
// the distance has to outrank it. A change to either key layout must be matched here and in
// RunBits.
uint64_t ProgramOf(uint64_t key) { return !SeeThroughPass(key) ? (key >> 58) & 15 : (key >> 26) & 15; }
constexpr uint64_t kTextureSurfaces = 0;

// Clamping at zero matters because a negative float has its sign bit set and would sort after
// every positive one. As bits, 1.0 is 0x3F800000 and 2.0 is 0x40000000, so the integer order
// agrees with the distance order.
uint32_t DepthBits(float distance) {
    uint32_t bits;
    const float d = std::max(distance, 0.0f);
    std::memcpy(&bits, &d, sizeof bits);  // a positive float's bits sort like the float
    return bits;
}

// Bit layout from the top: pass 62, program 58, texture 50, mesh 34, and the distance in the low
// 30 bits. Shifting the distance down by 2 drops only its finest mantissa bits, so two nearly
// equal distances may tie, which costs nothing for opaque shapes.
uint64_t OpaqueKey(uint64_t program, uint64_t texture, uint16_t mesh, float distance, uint64_t firstPerson = 0) {
    return (kPassOpaque | firstPerson) << 62 | program << 58 | texture << 50 | static_cast<uint64_t>(mesh) << 34 |
           (static_cast<uint64_t>(DepthBits(distance)) >> 2);
}
// The distance is inverted so that a larger one gives a smaller key and is drawn earlier, and it
// sits at bit 30, above program, texture and mesh. Only 14 bits of the mesh id fit here, so two
// ids can look alike; DrawRuns therefore compares the mesh pointer as well.
uint64_t SeeThroughKey(uint64_t program, uint64_t texture, uint16_t mesh, float distance, uint64_t firstPerson = 0) {
    return (kPassSeeThrough | firstPerson) << 62 | static_cast<uint64_t>(~DepthBits(distance) >> 2) << 30 |
           program << 26 | texture << 18 | static_cast<uint64_t>(mesh & 0x3fff) << 4;
}
// The bits that must agree for two packets to be one instanced run.
uint64_t RunBits(uint64_t key) { return !SeeThroughPass(key) ? key >> 34 : key; }

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string QualityDefines(const QualitySettings& q) {
    // Without a shadow map the tap count is forced to 0 whatever the settings ask, so the shaders
    // are built to match the map MakeShadowMap will leave.
    return "#define SHADOW_TAPS " + std::to_string(q.shadowMapSize > 0 ? q.shadowTaps : 0) +
           "\n#define SPECULAR " + std::to_string(q.specular ? 1 : 0) + "\n#define SKY_SUN " +
           std::to_string(q.skySun ? 1 : 0) + "\n";
}

// Instance attributes of a mesh's vertex array read the batch's buffer
// from `first` on.
void PointInstancesAt(GLuint buffer, size_t first) {
    // The mesh's vertex array must be bound by the caller, since the pointers set below are stored
    // in it. The buffer has to be bound first, because each pointer call captures the buffer bound
    // at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // One instance is 24 floats, or 96 bytes: 16 for the matrix, 4 for the tint, 4 for the
    // surface. A run starting at instance 3 reads from byte 288, with its tint at 352 and its
    // surface at 368. The Instance struct must keep this order and size.
    constexpr GLsizei stride = 24 * sizeof(float);
    const size_t base = first * stride;
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kAttrModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
    glVertexAttribPointer(kAttrTint, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 16 * sizeof(float)));
    glVertexAttribPointer(kAttrSurface, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + 20 * sizeof(float)));
}

// Values the instance attributes take where no buffer feeds them (lines).
void DefaultInstanceAttributes() {
    // An identity matrix, a white tint and a plain surface, so that line vertices, already in
    // world space, pass through the shape shader unmoved and uncoloured. These constants belong to
    // the context and not to a vertex array.
    glVertexAttrib4f(kAttrModel + 0, 1, 0, 0, 0);
    glVertexAttrib4f(kAttrModel + 1, 0, 1, 0, 0);
    glVertexAttrib4f(kAttrModel + 2, 0, 0, 1, 0);
    glVertexAttrib4f(kAttrModel + 3, 0, 0, 0, 1);
    glVertexAttrib4f(kAttrTint, 1, 1, 1, 1);
    glVertexAttrib4f(kAttrSurface, 1, 0, 1, 1);
}

}  // namespace

SceneRenderer::SceneRenderer(RenderQuality quality) {
    // If the shaders fail to build, nothing else is created, every handle stays zero and error_
    // holds the reason. Draw then sees no lit program and only clears to the sky colour.
    if (!SetQuality(quality)) return;
    box_ = Upload(BoxShape());
    sphere_ = Upload(SphereShape());
    cylinder_ = Upload(CylinderShape());
    plane_ = Upload(PlaneShape());
    MakeTextures();
    // The sky's vertex array stays without attributes; a core profile context still needs one
    // bound to draw.
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &view_.buffer);
    glGenBuffers(1, &shadow_.buffer);
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    const GLsizei stride = kLineFloats * sizeof(float);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
}

SceneRenderer::~SceneRenderer() {
    for (GpuMesh* m : {&box_, &sphere_, &cylinder_, &plane_}) Release(*m);
    for (auto& [k, m] : capsules_) Release(m);
    for (auto& [k, m] : meshes_) Release(m.gpu);
    for (GLuint b : {lineVbo_, view_.buffer, shadow_.buffer})
        if (b) glDeleteBuffers(1, &b);
    for (GLuint a : {lineVao_, skyVao_})
        if (a) glDeleteVertexArrays(1, &a);
    if (textures_) glDeleteTextures(1, &textures_);
    ReleaseShadowMap();
    ReleaseScaledTarget();
    ReleasePrograms();
}

// ------------------------------------------------------------------ programs and quality

bool SceneRenderer::SetQuality(RenderQuality quality) {
    // Builds the new programs before giving up the old ones, so a failed change leaves the
    // renderer drawing with its former quality and only error_ tells of it.
    std::string why;
    const auto oldLit = lit_;
    const GLuint oldShadow = shadowDepth_, oldSky = sky_;
    if (!BuildPrograms(quality, why)) {
        lit_ = oldLit, shadowDepth_ = oldShadow, sky_ = oldSky;
        error_ = why;
        return false;
    }
    // Deleted only now that the new set is in place. On the first call these are all zero and are
    // passed over.
    for (GLuint p : {oldLit[0], oldLit[1], oldShadow, oldSky})
        if (p) glDeleteProgram(p);
    error_.clear();
    quality_ = quality;
    // q_ must be set before the two calls below, as the shadow map's size and the texture filter
    // are both read from it.
    q_ = SettingsFor(quality);
    MakeShadowMap(q_.shadowMapSize);
    FilterTextures();
    return true;
}

void SceneRenderer::FilterTextures() {
    // The constructor sets the quality before the textures exist, so this first call does nothing
    // and MakeTextures calls again once it has made them.
    if (!textures_) return;
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    q_.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

bool SceneRenderer::BuildPrograms(RenderQuality quality, std::string& error) {
    const std::string defines = QualityDefines(SettingsFor(quality));
    // Everything is built into locals and copied to the members only when all four programs have
    // succeeded, so a failure cannot leave a mixed set behind.
    std::array<GLuint, 2> lit{};
    GLuint shadow = 0, sky = 0;
    const ShaderSources scene = SettingsFor(quality).vertexLight ? VertexLitSceneShader() : LitSceneShader();
    // Two builds of the same source, differing in the TEXTURED define. Their positions in the
    // array are kProgramPlain and kProgramTextured, the numbers the sort keys carry.
    lit[0] = BuildShaderProgram(scene, kDesktopPrefix, defines + "#define TEXTURED 0\n", "scene", error);
    if (lit[0]) lit[1] = BuildShaderProgram(scene, kDesktopPrefix, defines + "#define TEXTURED 1\n", "textured scene", error);
    if (lit[1]) shadow = BuildShaderProgram(ShadowDepthShader(), kDesktopPrefix, "", "shadow", error);
    if (shadow) sky = BuildShaderProgram(SkyShader(), kDesktopPrefix, defines, "sky", error);
    // Each build runs only if the one before it succeeded, so a missing sky program stands for a
    // failure at any step. What was built before that step is deleted here, and error keeps the
    // message.
    if (!sky) {
        for (GLuint p : {lit[0], lit[1], shadow})
            if (p) glDeleteProgram(p);
        return false;
    }
    lit_ = lit, shadowDepth_ = shadow, sky_ = sky;
    for (size_t i = 0; i < lit_.size(); ++i) {
        auto at = [&](const char* name) { return glGetUniformLocation(lit_[i], name); };
        // The values fill the uniform struct by position, so this list and the struct's fields
        // must stay in the same order.
        u_[i] = {at("uViewProj"),  at("uTextures"), at("uShadowMap"), at("uShadowMatrix"), at("uShadowParams"),
                 at("uCameraPos"), at("uToSun"),    at("uSunColor"),  at("uSkyAmbient"),   at("uGroundAmbient"),
                 at("uUnlit"),     at("uFog"),      at("uFogColor"),  at("uFogRange"),     at("uViewDepth")};
        glUseProgram(lit_[i]);
        if (u_[i].textures >= 0) glUniform1i(u_[i].textures, 0);
        // Unit 1 for the shadow map and unit 0 for the surface textures, matching what Draw binds.
        // Samplers start at unit 0, and two of different types on one unit make a draw call fail,
        // so the shadow sampler must be moved.
        glUniform1i(u_[i].shadowMap, 1);
    }
    glUseProgram(0);
    shadowViewProj_ = glGetUniformLocation(shadowDepth_, "uViewProj");
    auto at = [&](const char* name) { return glGetUniformLocation(sky_, name); };
    sk_ = {at("uInverseViewProj"), at("uCameraPos"), at("uZenith"), at("uHorizon"), at("uToSun"),
           at("uSunColor"),        at("uSunCos"),    at("uFog"),    at("uFogColor")};
    return true;
}

void SceneRenderer::ReleasePrograms() {
    for (GLuint* p : {&lit_[0], &lit_[1], &shadowDepth_, &sky_})
        if (*p) glDeleteProgram(*p), *p = 0;
}

void SceneRenderer::MakeTextures() {
    glGenTextures(1, &textures_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    constexpr int n = kSurfaceMaterials, size = kSurfaceTextureSize;
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size, size, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int layer = 0; layer < n; ++layer) {
        // The layer number is the material's enum value. Collect sends the same value with each
        // instance, so the shader can pick a layer and shapes of different materials can share one
        // draw call.
        const std::vector<uint8_t>& rgba = SurfaceTexture(static_cast<SurfaceMaterial>(layer));
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // Mipmaps are made once every layer has its top level; a layer filled afterwards would keep
    // stale smaller levels.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    FilterTextures();
}

void SceneRenderer::MakeShadowMap(int size) {
    // Changing between qualities with equal map sizes keeps the existing map. A size of 0 falls
    // through to the release below and leaves no map, which Draw recognises by the zero
    // framebuffer.
    if (size == shadowSize_) return;
    ReleaseShadowMap();
    if (size <= 0) return;
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Compared in the lookup and filtered over the four nearest texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup gives the lit share: 1 where the point is no farther from the sun than the stored
    // depth, 0 where something nearer was stored, and values between from the filtering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // The framebuffer has depth alone, so colour output and reading are turned off; otherwise some
    // drivers count it as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // This leaves the default framebuffer bound, whatever was bound before. A caller drawing into
    // one of its own must bind it again after a quality change and before Draw.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {  // no shadows rather than no picture
        ReleaseShadowMap();
        return;
    }
    // Recorded only on success, so after a failed attempt shadowSize_ is still 0 and the next
    // quality change tries again.
    shadowSize_ = size;
}

void SceneRenderer::ReleaseShadowMap() {
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    shadowFbo_ = shadowMap_ = 0;
    shadowSize_ = 0;
}

// ------------------------------------------------------------------ meshes

SceneRenderer::GpuMesh SceneRenderer::Upload(const ShapeMesh& shape) {
    // Turns positions, normals, optional texture coordinates and triangle indices into GPU buffers
    // and measures the bounds used for culling. The shape needs one normal for each position,
    // while missing texture coordinates become zero.
    GpuMesh m;
    m.id = nextMeshId_++;
    // When the counter wraps it skips 0 and ids start to repeat. That is harmless for drawing, as
    // runs are also split by mesh pointer; the id only helps to sort like meshes together.
    if (nextMeshId_ == 0) nextMeshId_ = 1;
    std::vector<float> data;
    data.reserve(shape.positions.size() * kMeshFloats);
    for (size_t i = 0; i < shape.positions.size(); ++i) {
        const Vec3 p = shape.positions[i], n = shape.normals[i];
        const Vec2 uv = i < shape.uvs.size() ? shape.uvs[i] : Vec2(0);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array remembers its index buffer, so this binding must happen while the vertex
    // array is bound and must not be undone before it is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shape.indices.size() * sizeof(uint32_t)),
                 shape.indices.data(), GL_STATIC_DRAW);
    constexpr GLsizei stride = kMeshFloats * sizeof(float);
    glEnableVertexAttribArray(kAttrPosition);
    glVertexAttribPointer(kAttrPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(kAttrTexCoord);
    glVertexAttribPointer(kAttrTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // No colour per vertex: the constant white set each frame is used.
    glDisableVertexAttribArray(kAttrColor);
    // Counts on the matrix columns, tint and surface having consecutive attribute locations. A
    // divisor of 1 advances them once per instance and not per vertex. Their pointers are still
    // unset here; DrawRuns sets them through PointInstancesAt before each draw.
    for (GLuint a = kAttrModel; a <= kAttrSurface; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(shape.indices.size());
    if (!shape.positions.empty()) {
        Vec3 lo = shape.positions.front(), hi = lo;
        for (const Vec3& p : shape.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // The sphere is centred on the middle of the box around the points, and its radius reaches
        // the farthest point. For a cube 1 wide the half sizes are 0.5 and the radius is about
        // 0.866. The sphere serves the view tests, the box the caster heights.
        m.boundsCenter = (lo + hi) * 0.5f;
        m.boxHalf = (hi - lo) * 0.5f;
        for (const Vec3& p : shape.positions) m.boundsRadius = std::max(m.boundsRadius, glm::length(p - m.boundsCenter));
    }
    return m;
}

void SceneRenderer::Release(GpuMesh& m) {
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    // Clearing the handles makes a second release of the same mesh do nothing.
    m = {};
}

const SceneRenderer::GpuMesh* SceneRenderer::MeshAssetMesh(const std::shared_ptr<MeshAsset>& asset) {
    // The cache is keyed by address and holds only a weak pointer, so it does not keep an asset
    // alive. A freed asset's address can be given to a new one, hence the check that the weak
    // pointer still leads to this very asset.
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
    // Runs at the start of a frame, before packets are gathered, because packets hold pointers to
    // these meshes and dropping one between gathering and drawing would leave them dangling.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.asset.expired()) {
            Release(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// The unit mesh of a renderer's shape, the matrix that sizes it in the
// object's space, and the metres its texture coordinates span (0 in x: the
// shader measures the face itself).
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const Renderer& r, Mat4& shape, Vec2& uvMetres) {
    const Vec3 s = r.size;
    // The centre offset is applied outside the scale, so it is not itself stretched by the size. A
    // null result means there is nothing to draw, and both callers skip it.
    shape = glm::translate(Mat4(1), r.center);
    uvMetres = Vec2(0);
    switch (r.shape) {
        case PrimitiveShape::Box: shape = glm::scale(shape, s); return &box_;
        case PrimitiveShape::Plane: shape = glm::scale(shape, Vec3(s.x, 1, s.z)); return &plane_;
        case PrimitiveShape::Sphere:
            shape = glm::scale(shape, Vec3(s.x));
            // Once round the equator and from pole to pole. A sphere 2 across spans about 6.28 by
            // 3.14 metres, so its texture keeps the same grain as on other shapes.
            uvMetres = {math::kPi * s.x, 0.5f * math::kPi * s.x};
            return &sphere_;
        case PrimitiveShape::Cylinder:
            shape = glm::scale(shape, Vec3(s.x, s.y, s.x));
            uvMetres = {math::kPi * s.x, s.y};
            return &cylinder_;
        case PrimitiveShape::Capsule: {
            const float diameter = std::max(s.x, 1e-4f);
            // A capsule cannot be stretched without spoiling its round ends, so a mesh is kept for
            // each ratio of height to diameter in steps of 0.05, from 1 to 100. A size of 0.5 by
            // 1.81 gives 3.62 times 20, rounded to key 72, and so shares the mesh of ratio 3.6.
            const int key = std::clamp(static_cast<int>(std::lround(s.y / diameter * 20)), 20, 2000);
            auto it = capsules_.find(key);
            if (it == capsules_.end()) it = capsules_.emplace(key, Upload(CapsuleShape(static_cast<float>(key) / 20))).first;
            shape = glm::scale(shape, Vec3(diameter));
            uvMetres = {math::kPi * diameter, std::max(s.y, diameter)};
            return &it->second;
        }
        case PrimitiveShape::Mesh:
            if (!r.mesh || r.mesh->indices.empty()) return nullptr;
            uvMetres = Vec2(1);  // its coordinates are in metres already
            return MeshAssetMesh(r.mesh);
    }
    return nullptr;
}

// ------------------------------------------------------------------ the frame

void SceneRenderer::Mark(double& into) {
    if (!measuring_) return;
    // Waits until the GPU has finished, so the clock covers the drawing and not just the issuing
    // of commands. The mark then moves forward, so each call times the stretch since the last one,
    // and adding lets several cameras sum up.
    glFinish();
    const double now = Seconds();
    into += 1000 * (now - markedAt_);
    markedAt_ = now;
}

void SceneRenderer::Draw(Engine& engine, int width, int height) {
    counts_ = {};
    passTimes_ = {};
    // Measuring stalls the GPU, so only one frame in eight pays for it. The counter advances only
    // while measuring is switched on.
    measuring_ = measurePasses_ && ++frameNumber_ % 8 == 0;
    passTimes_.measured = measuring_;
    if (measuring_) {
        glFinish();
        markedAt_ = Seconds();
    }
    GLint bound = 0;
    // The caller's framebuffer is remembered as the final target, since the shadow pass and the
    // scaled target both bind others on the way.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    pictureFbo_ = static_cast<GLuint>(bound);
    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    // Scissoring and a closed depth mask would also limit glClear, so both are reset before
    // anything is cleared.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets a fragment lying exactly at the cleared far depth through, which the sky
    // needs.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    RenderWorld* world = engine.FindService<RenderWorld>();
    const std::vector<Camera*> cameras = world ? world->CamerasInDrawOrder() : std::vector<Camera*>{};
    if (!lit_[0] || cameras.empty()) {
        // Nothing to look through: the sky alone.
        const Color sky = world ? world->Settings().skyColor : RenderSettings{}.skyColor;
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    ForgetUnusedMeshes();
    // Must come before the shadow pass, which ends by binding sceneFbo_, and that is settled in
    // here.
    const bool scaled = BindScaledTarget(width, height);
    const int drawWidth = scaled ? scaled_.width : width, drawHeight = scaled ? scaled_.height : height;
    glViewport(0, 0, drawWidth, drawHeight);
    // Cleared each frame and set again only at the end of ShadowPass, so a frame without shadows
    // never uses the map and matrix of an earlier one.
    shadowReady_ = false;
    if (const Camera* lead = LeadCamera(cameras); lead && shadowFbo_ && world->Settings().shadows) {
        ShadowPass(*lead, *world);
        // The shadow pass set the viewport to the size of its map.
        glViewport(0, 0, drawWidth, drawHeight);
    }
    Mark(passTimes_.shadow);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    for (const Camera* c : cameras) DrawCamera(*c, *world);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    if (scaled) {
        ScaleUpToPicture(width, height);
        Mark(passTimes_.scaleUp);
    }
}

// Below a render scale of 1 the world is drawn into a picture of its own,
// that much smaller each way, and stretched over the whole picture after;
// what draws over it (the UI) keeps every pixel. False at a scale of 1, or
// when the smaller picture cannot be made (the world is then drawn full size).
bool SceneRenderer::BindScaledTarget(int width, int height) {
    if (q_.renderScale >= 1 || width <= 0 || height <= 0) {
        // Also points sceneFbo_ at the caller's picture, so this call is needed at full scale even
        // when there is no smaller target to free.
        ReleaseScaledTarget();
        return false;
    }
    // A 1920 by 1080 picture at a scale of 0.75 becomes 1440 by 810. The floor of 1 keeps a tiny
    // window from asking for an empty buffer.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * q_.renderScale)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * q_.renderScale)));
    // The target is kept between frames and made anew only when its size changes.
    if (scaled_.fbo == 0 || scaled_.width != w || scaled_.height != h) {
        ReleaseScaledTarget();
        glGenRenderbuffers(2, scaled_.buffers.data());
        glBindRenderbuffer(GL_RENDERBUFFER, scaled_.buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, scaled_.buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &scaled_.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scaled_.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_.buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_.buffers[1]);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Puts the caller's framebuffer back first, so on failure the world is simply drawn there.
        glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
        if (!complete) {
            ReleaseScaledTarget();
            return false;
        }
        scaled_.width = w;
        scaled_.height = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, scaled_.fbo);
    sceneFbo_ = scaled_.fbo;
    return true;
}

void SceneRenderer::ScaleUpToPicture(int width, int height) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pictureFbo_);
    // Only colour is copied: linear filtering is not allowed for depth. Whatever is drawn over the
    // picture afterwards cannot be tested against the world's depth.
    glBlitFramebuffer(0, 0, scaled_.width, scaled_.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, pictureFbo_);
    sceneFbo_ = pictureFbo_;
    glViewport(0, 0, width, height);
}

void SceneRenderer::ReleaseScaledTarget() {
    if (scaled_.fbo) glDeleteFramebuffers(1, &scaled_.fbo);
    if (scaled_.buffers[0]) glDeleteRenderbuffers(2, scaled_.buffers.data());
    scaled_ = {};
    sceneFbo_ = pictureFbo_;
}

// The camera the shadows are fitted around: the first that draws a world of
// its own (a camera that keeps the depth only draws over another's).
const Camera* SceneRenderer::LeadCamera(const std::vector<Camera*>& cameras) const {
    for (const Camera* c : cameras)
        if (c->clearMode != CameraClear::DepthOnly) return c;
    // Needs at least one camera; Draw has already returned if the list is empty.
    return cameras.front();
}

SunView FitSunView(Vec3 eye, Vec3 forward, Vec3 toSun, float reach, int mapSize) {
    // The map covers a square of side reach, seen from the sun and centred ahead of the eye, since
    // little behind the camera shows. With a reach of 60 the radius is 30 and the centre lies 18
    // ahead along the level view direction.
    const float radius = 0.5f * reach;
    forward.y = 0;
    forward = math::Normalized(forward);
    const Vec3 centre = eye + forward * (radius * 0.6f);
    const float depthReach = radius + 120;  // casters up the sun's way from the shadowed area still count
    // With the sun almost straight above or below, the usual up vector would be nearly parallel to
    // the view line and give no usable sideways axis.
    const Vec3 up = std::abs(toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 view = glm::lookAtRH(centre + toSun * depthReach, centre, up);
    // The near plane lies at the sun's viewpoint and the far plane two radii beyond the centre.
    // For a reach of 60 the viewpoint is 150 from the centre and the far plane 210 away.
    Mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, depthReach + radius * 2);
    // The view turns only with the sun; snapping where the world's origin
    // lands to a texel snaps every point.
    const float half = 0.5f * static_cast<float>(mapSize);
    // Clip space runs from -1 to 1, so times half the map size it counts texels. If the origin
    // lands at 300.3 in a map of 2048, the projection moves by -0.3 / 1024. Without this, shadow
    // edges would shimmer as the camera moves.
    const Vec4 origin = projection * view * Vec4(0, 0, 0, 1) * half;
    projection[3][0] += (std::round(origin.x) - origin.x) / half;
    projection[3][1] += (std::round(origin.y) - origin.y) / half;
    return {projection * view, 2 * radius / static_cast<float>(mapSize)};
}

void SceneRenderer::ShadowPass(const Camera& camera, const RenderWorld& world) {
    const RenderSettings& s = world.Settings();
    const Vec3 toSun = -math::Normalized(s.lightDirection);
    // No light direction means no shadows: returning here leaves shadowReady_ false.
    if (toSun == Vec3(0)) return;
    const SunView sun = FitSunView(camera.transform().position(), camera.transform().forward(), toSun,
                                   q_.shadowReach, shadowSize_);
    const Mat4& viewProj = sun.viewProjection;
    // Maps clip space from -1 to 1 onto texture coordinates and depth from 0 to 1, scaling by a
    // half first and then adding a half.
    const Mat4 toMap = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    shadowMatrix_ = toMap * viewProj;
    shadowTexelWorld_ = sun.texelWorld;

    Batch& b = shadow_;
    b.packets.clear();
    b.instances.clear();
    casterHeights_.clear();
    const Frustum sunView(viewProj);
    for (const Renderer* r : world.Renderers()) {
        // Held items and see-through shapes cast no shadow. The 0.999 limit is the one Collect
        // uses to sort a shape as see-through.
        if (!r->castShadows || r->firstPerson || r->drawColor().a < 0.999f) continue;
        Mat4 shape;
        Vec2 uvMetres;
        const GpuMesh* mesh = MeshFor(*r, shape, uvMetres);
        if (!mesh || mesh->indexCount == 0) continue;
        const Mat4 model = r->transform().LocalToWorld() * shape;
        // The lengths of the matrix columns are the scales along the three axes. Taking the
        // largest keeps the sphere big enough under uneven scaling: scales of 1, 3 and 2 widen it
        // by 3.
        const float stretch = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        if (!sunView.MayShow(Vec3(model * Vec4(mesh->boundsCenter, 1)), mesh->boundsRadius * stretch)) continue;
        Instance in{};
        std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
        // With the distance fixed at 0 the keys sort by mesh alone, giving the longest instanced
        // runs; without shading, near-to-far order gains little.
        b.packets.push_back({OpaqueKey(kProgramPlain, 0, mesh->id, 0), mesh, static_cast<uint32_t>(b.instances.size())});
        b.instances.push_back(in);
        const float middle = (model * Vec4(mesh->boundsCenter, 1)).y;
        // Half the height of the turned box: each axis adds its half size times how far the matrix
        // tips that axis upward. A box with half sizes 2, 0.5 and 0.5 stood on end by a quarter
        // turn gives 2.
        const float half = std::abs(model[0][1]) * mesh->boxHalf.x + std::abs(model[1][1]) * mesh->boxHalf.y +
                           std::abs(model[2][1]) * mesh->boxHalf.z;
        casterHeights_.push_back({middle - half, middle + half});
    }
    // Has to run before sorting, while packet i and casterHeights_[i] still speak of the same
    // caster.
    PassOverCastersUnderEverything(b);
    counts_.shadowCasters = static_cast<int>(b.packets.size());
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces, pushed back a little: shapes are wound either way.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(shadowDepth_);
    glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    SortAndUpload(b);
    // Not lit, so DrawRuns keeps the depth program bound above.
    DrawRuns(b, 0, b.packets.size(), false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    shadowReady_ = true;
}

// Sets the camera and the scene's light on the current program.
// The ground a level stands on fills the whole shadow map, yet it can only
// shade what lies under it: a caster whose top is no higher than the foot
// of every other caster shades nothing and is left out of the map.
void SceneRenderer::PassOverCastersUnderEverything(Batch& b) {
    constexpr float kSlack = 0.05f;  // feet resting on the ground
    // One sweep finds the lowest foot and the second lowest, so every caster can be held against
    // the lowest of the others without a nested loop. If two share the lowest foot, second ends up
    // equal to lowest.
    float lowest = std::numeric_limits<float>::infinity(), second = lowest;
    size_t lowestAt = 0;
    for (size_t i = 0; i < casterHeights_.size(); ++i) {
        const float bottom = casterHeights_[i].x;
        if (bottom < lowest) {
            second = lowest;
            lowest = bottom;
            lowestAt = i;
        } else if (bottom < second) {
            second = bottom;
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < b.packets.size(); ++i) {
        const float othersLowest = i == lowestAt ? second : lowest;
        // Take a ground from -1 to 0 and a crate from 0 to 1. The ground's top, 0, is within 0.05
        // of the crate's foot and is dropped; the crate's top, 1, is above -0.95 and stays.
        if (casterHeights_[i].y <= othersLowest + kSlack) continue;
        b.packets[kept++] = b.packets[i];
    }
    b.packets.resize(kept);
}

void SceneRenderer::SetLighting(const LitUniforms& u, const RenderSettings& s, Vec3 cameraPos, Vec3 forward,
                                const Mat4& viewProj) {
    // Uniforms go to the program in use, so the caller must bind the one that u belongs to.
    // DrawCamera does this for both lit programs, as a program keeps its own values.
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(cameraPos));
    // Lets a point's depth along the view be found with one dot product: dot(forward, point) minus
    // the fourth value.
    glUniform4f(u.viewDepth, forward.x, forward.y, forward.z, glm::dot(forward, cameraPos));
    const Vec3 toSun = -math::Normalized(s.lightDirection);
    glUniform3fv(u.toSun, 1, glm::value_ptr(toSun));
    const Vec3 sun = Rgb(s.lightColor) * s.lightIntensity;
    glUniform3fv(u.sunColor, 1, glm::value_ptr(sun));
    const Vec3 sky = Rgb(s.ambientColor), ground = Rgb(s.groundAmbientColor);
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(sky));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(ground));
    glUniform1i(u.fog, s.fog ? 1 : 0);
    const Vec3 fogColor = Rgb(s.fogColor);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(fogColor));
    glUniform2f(u.fogRange, s.fogStart, s.fogEnd);
    glUniform1i(u.unlit, 0);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    const float texel = shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0;
    // In order: whether there is a shadow map this frame, the width of a texel in map coordinates,
    // and one and a half texels in world units.
    glUniform4f(u.shadowParams, shadowReady_ ? 1.0f : 0.0f, texel, 1.5f * shadowTexelWorld_, 0);
}

void SceneRenderer::Collect(const RenderWorld& world, const Mat4& viewProj, Vec3 eye, Vec3 forward) {
    // Fills the view batch with one packet and one instance for each renderer this camera may see.
    // The packet holds the instance's index, so sorting can move small packets and leave the
    // larger instances in place.
    Batch& b = view_;
    b.packets.clear();
    b.instances.clear();
    const Frustum view(viewProj);
    for (const Renderer* r : world.Renderers()) {
        Mat4 shape;
        Vec2 uvMetres;
        const GpuMesh* mesh = MeshFor(*r, shape, uvMetres);
        if (!mesh || mesh->indexCount == 0) continue;
        const Mat4 model = r->transform().LocalToWorld() * shape;
        // Out of this camera's view: not drawn (the sphere is the mesh's, stretched as far as the shape is).
        const float stretch = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const Vec3 centre = Vec3(model * Vec4(mesh->boundsCenter, 1));
        if (!view.MayShow(centre, mesh->boundsRadius * stretch)) {
            ++counts_.culled;
            continue;
        }
        const Color color = r->drawColor();
        Instance in;
        std::memcpy(in.model, glm::value_ptr(model), sizeof in.model);
        in.tint[0] = color.r, in.tint[1] = color.g, in.tint[2] = color.b, in.tint[3] = color.a;
        const float metres = SurfaceTextureMetres(r->material) * r->textureScale;
        in.surface[0] = r->emissive ? -1.0f : r->surfaceRoughness();  // below 0: the shader leaves it unlit
        in.surface[1] = static_cast<float>(r->material);
        // The layer in the surface texture array, as filled by MakeTextures.
        in.surface[2] = uvMetres.x / metres;
        // How often the texture repeats over the shape's coordinates. A cylinder 1 across and 2
        // high with a texture of 2 metres gets about 1.57 repeats round and 1 up. For boxes and
        // planes the first value is 0 and the second is repeats per metre.
        in.surface[3] = uvMetres.x == 0 ? 1 / metres : uvMetres.y / metres;
        // Distance along the view, from the nearest point of the bounds: a
        // floor under the camera sorts first, not by its far-off centre.
        const float along = glm::dot(centre - eye, forward) - mesh->boundsRadius * stretch;
        const auto index = static_cast<uint32_t>(b.instances.size());
        const uint64_t program = r->material == SurfaceMaterial::Plain ? kProgramPlain : kProgramTextured;
        const uint64_t held = r->firstPerson ? kPassFirstPerson : 0;
        // See-through shapes sort by the straight distance to their centre, since blending needs a
        // back-to-front order of the shapes as wholes.
        const uint64_t key = color.a < 0.999f
                                 ? SeeThroughKey(program, kTextureSurfaces, mesh->id, math::Distance(centre, eye), held)
                                 : OpaqueKey(program, kTextureSurfaces, mesh->id, along, held);
        b.packets.push_back({key, mesh, index});
        b.instances.push_back(in);
    }
}

void SceneRenderer::SortAndUpload(Batch& b) {
    std::sort(b.packets.begin(), b.packets.end());
    b.sorted.clear();
    // Instances are copied out in packet order, so packet i's instance is number i in the buffer.
    // DrawRuns relies on this when it points a run at its first packet's index. Instances whose
    // packet was dropped are left behind.
    for (const Packet& p : b.packets) b.sorted.push_back(b.instances[p.instance]);
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    const size_t bytes = b.sorted.size() * sizeof(Instance);
    if (b.sorted.size() > b.capacity) {
        // Grows to at least twice the old size, so a slowly filling scene does not reallocate
        // every frame: a capacity of 100 that needs 130 becomes 200.
        b.capacity = std::max(b.sorted.size(), b.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old contents so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), b.sorted.data());
}

void SceneRenderer::DrawRuns(const Batch& b, size_t from, size_t to, bool lit) {
    // Starts at no program, so a lit call binds its own at the first run, whatever the sky or the
    // particles left bound. When not lit, the caller's program stays in use.
    GLuint program = 0;
    for (size_t i = from; i < to;) {
        const Packet& first = b.packets[i];
        if (lit && lit_[ProgramOf(first.key)] != program) {
            program = lit_[ProgramOf(first.key)];
            glUseProgram(program);
        }
        // Extends the run over packets with the same mesh and run bits. For opaque shapes the bits
        // leave out distance, so all instances of a mesh join; for see-through shapes they include
        // it, so only shapes at practically the same distance share a call.
        size_t end = i + 1;
        while (end < to && b.packets[end].mesh == first.mesh && RunBits(b.packets[end].key) == RunBits(first.key)) ++end;
        glBindVertexArray(first.mesh->vao);
        // Each instanced draw counts its instances from 0, so the pointers are moved to the run's
        // first one.
        PointInstancesAt(b.buffer, i);
        const auto count = static_cast<GLsizei>(end - i);
        glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++counts_.drawCalls;
        counts_.triangles += first.mesh->indexCount / 3 * count;
        i = end;
    }
}

void SceneRenderer::DrawCamera(const Camera& camera, const RenderWorld& world) {
    const RenderSettings& settings = world.Settings();
    Color clear;
    if (world.ClearColorFor(camera, clear)) {
        // A sky camera clears to the horizon's colour; the sky pass paints the rest.
        if (camera.clearMode == CameraClear::Sky) clear = settings.skyHorizonColor;
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        // This camera draws over the picture an earlier one left. Only depth is cleared, so its
        // shapes are not hidden by that earlier world.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    const Vec3 eye = camera.transform().position();
    const Mat4 viewProj = camera.viewProjectionMatrix();
    const Vec3 forward = camera.transform().forward();
    Collect(world, viewProj, eye, forward);
    SortAndUpload(view_);
    // The packets sort by pass: world opaque, world see-through, held opaque, held see-through.
    const auto firstOfPass = [&](uint64_t pass) {
        // Finds the first packet of the given pass or a later one, or the end if there is none, so
        // a missing pass becomes an empty range. Passes 0, 0, 1, 2, 3 give the cuts 2, 3 and 4,
        // with the end at 5.
        return static_cast<size_t>(std::find_if(view_.packets.begin(), view_.packets.end(),
                                                [pass](const Packet& p) { return PassOf(p.key) >= pass; }) -
                                   view_.packets.begin());
    };
    const size_t firstSeeThrough = firstOfPass(kPassSeeThrough), firstHeld = firstOfPass(kPassFirstPerson),
                 firstHeldSeeThrough = firstOfPass(kPassFirstPerson | kPassSeeThrough), end = view_.packets.size();
    counts_.shapes += static_cast<int>(view_.packets.size());

    for (size_t i = 0; i < lit_.size(); ++i) {
        glUseProgram(lit_[i]);
        SetLighting(u_[i], settings, eye, forward, viewProj);
    }
    // Meshes have no colour array, so the shader reads this constant for every vertex.
    glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawRuns(view_, 0, firstSeeThrough, true);
    // DrawLines sets uniforms of the plain program and draws with it, while the opaque runs may
    // have left the textured one bound.
    glUseProgram(lit_[kProgramPlain]);
    DrawLines(world, eye);
    Mark(passTimes_.opaque);
    // Behind everything drawn so far: only the pixels still at the far plane are shaded.
    if (camera.clearMode == CameraClear::Sky) DrawSky(camera, settings);
    Mark(passTimes_.sky);
    DrawSeeThrough(firstSeeThrough, firstHeld);
    Mark(passTimes_.seeThrough);
    DrawParticles(camera, world);
    Mark(passTimes_.particles);
    if (firstHeld < end) {
        // What the player holds, on a depth of its own over the finished world.
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawRuns(view_, firstHeld, firstHeldSeeThrough, true);
        DrawSeeThrough(firstHeldSeeThrough, end);
        // Held shapes are counted into the opaque time, the see-through ones included.
        Mark(passTimes_.opaque);
    }
}

void SceneRenderer::DrawSeeThrough(size_t from, size_t to) {
    if (from >= to) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so walls hide these shapes, but not written, so one see-through shape
    // does not cut away another. Writing is turned on again below because a later depth clear
    // depends on it.
    glDepthMask(GL_FALSE);
    DrawRuns(view_, from, to, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawSky(const Camera& camera, const RenderSettings& s) {
    glUseProgram(sky_);
    // Lets the shader turn screen positions back into world positions, from which view directions
    // follow.
    const Mat4 inverse = glm::inverse(camera.viewProjectionMatrix());
    glUniformMatrix4fv(sk_.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    const Vec3 eye = camera.transform().position();
    glUniform3fv(sk_.cameraPos, 1, glm::value_ptr(eye));
    const Vec3 zenith = Rgb(s.skyColor), horizon = Rgb(s.skyHorizonColor), fog = Rgb(s.fogColor);
    glUniform3fv(sk_.zenith, 1, glm::value_ptr(zenith));
    glUniform3fv(sk_.horizon, 1, glm::value_ptr(horizon));
    const Vec3 toSun = -math::Normalized(s.lightDirection);
    glUniform3fv(sk_.toSun, 1, glm::value_ptr(toSun));
    const Vec3 sun = Rgb(s.lightColor) * s.lightIntensity;
    glUniform3fv(sk_.sunColor, 1, glm::value_ptr(sun));
    // sunSize is the disc's full width in degrees, so half of it in radians is the angle from
    // centre to rim. A size of 4 gives cosines of about 0.99939 at the rim and 0.99970 at 0.7 of
    // the way out.
    const float radius = 0.5f * s.sunSize * math::kPi / 180;
    if (s.sunSize > 0) glUniform2f(sk_.sunCos, std::cos(radius), std::cos(radius * 0.7f));
    else glUniform2f(sk_.sunCos, 2, 2);
    glUniform1i(sk_.fog, s.fog ? 1 : 0);
    glUniform3fv(sk_.fogColor, 1, glm::value_ptr(fog));
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, kSkyGridVertices);
    glDepthMask(GL_TRUE);
    ++counts_.drawCalls;
}

// Each line is a ribbon of its width turned toward the camera at every
// point, its width and colour running from the first point to the last.
void SceneRenderer::DrawLines(const RenderWorld& world, Vec3 eye) {
    lineVertices_.clear();
    bool seeThrough = false;
    for (const LineRenderer* line : world.Lines()) {
        const std::vector<Vec3> p = line->WorldPoints();
        // Fewer than two points make no ribbon, and skipping them also keeps the division by n - 1
        // below from being by zero.
        if (p.size() < 2) continue;
        ++counts_.lines;
        const size_t n = p.size();
        Vec3 prevLeft{}, prevRight{};
        Color prevColor;
        for (size_t i = 0; i < n; ++i) {
            // Inner points take the direction from the neighbour before to the neighbour after, so
            // the ribbon bends smoothly; the two ends use their single neighbour.
            const Vec3 along = math::Normalized(p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0]);
            Vec3 side = math::Normalized(glm::cross(along, eye - p[i]));
            // Where the line points straight at the eye the cross product vanishes, so the world's
            // up direction stands in to give the ribbon a side.
            if (side == Vec3(0)) side = math::Normalized(glm::cross(along, Vec3(0, 1, 0)));
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            // A line of width 0.2 narrowing to 0 over three points gets half widths of 0.1, 0.05
            // and 0.
            const float half = 0.5f * (line->width + (line->widthAtEnd() - line->width) * t);
            const Color c = Lerp(line->color, line->colorAtEnd(), t);
            // One see-through point anywhere turns on blending for all lines, as they go out in a
            // single draw.
            seeThrough = seeThrough || c.a < 0.999f;
            const Vec3 left = p[i] - side * half, right = p[i] + side * half;
            if (i > 0) {
                // Two triangles join the previous point's edge to this one. Reusing that edge
                // exactly leaves no gaps between segments.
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
    // Set for each draw because the instanced draws before it read these attributes from arrays,
    // after which their constant values cannot be relied on.
    DefaultInstanceAttributes();
    glUniform1i(u_[kProgramPlain].unlit, 1);
    if (seeThrough) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    const auto vertices = static_cast<GLsizei>(lineVertices_.size() / kLineFloats);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    ++counts_.drawCalls;
    counts_.triangles += vertices / 3;
    glDisable(GL_BLEND);
    // Plain shapes drawn later for this camera use the same program and must be lit again.
    glUniform1i(u_[kProgramPlain].unlit, 0);
    // The lines took their colour from an array, which may disturb the constant, so white is set
    // again for the meshes that follow.
    glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
}

}  // namespace sortie::frontend
