#pragma once
// Draws the scene as the session's cameras see it, on draw packets. Each
// frame:
//   1. the sun's shadow pass: the shadow casters around the lead camera
//      into a depth map that moves in steps of its own pixels, so shadows
//      hold still as the camera turns and walks;
//   2. for each enabled camera in depth order: clear (or keep what is
//      there), cull the renderers by their bounds against the camera,
//      sort the packets by key (pass, program, texture, mesh, depth), draw
//      the opaque ones as instanced runs of one mesh, the lines, the sky
//      behind all of it, then the see-through ones far to near, then the
//      particles, and last, over a cleared depth, what the player holds
//      (renderers marked firstPerson);
// and the UI renderer draws over the result. Materials (a base colour, a
// texture drawn by code, a roughness) are lit per pixel by the sun, by the
// sky from above and the ground from below, and fade into distance fog (at
// low quality the light is worked out per vertex instead).
// Needs the window's OpenGL context to be current.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/ParticleRenderer.h"
#include "frontend/SceneRendererQuality.h"
#include "platform/core/Math.h"

namespace sortie {
class Camera;
class Engine;
class MeshAsset;
class Renderer;
class RenderWorld;
struct RenderSettings;
}  // namespace sortie

namespace sortie::frontend {

struct ShapeMesh;

class SceneRenderer {
public:
    explicit SceneRenderer(RenderQuality quality = RenderQuality::High);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Empty when the shaders built; otherwise why they did not.
    const std::string& error() const { return error_; }

    // Builds the shaders and the shadow map for `quality`; keeps the old
    // ones (and says why in error()) if that fails.
    bool SetQuality(RenderQuality quality);
    RenderQuality quality() const { return quality_; }

    // Draws the frame over the whole `width` x `height` picture.
    void Draw(Engine& engine, int width, int height);

    struct Counts {
        int shapes = 0;     // renderers drawn, summed over cameras
        int lines = 0;
        int triangles = 0;
        int culled = 0;     // renderers passed over as out of a camera's view
        int drawCalls = 0;  // instanced runs, lines and sky, summed over passes
        int shadowCasters = 0;
    };
    const Counts& lastCounts() const { return counts_; }

    // Milliseconds each pass took, when measuring. Every eighth frame is
    // measured (its passes each wait for the picture to be finished, which
    // costs a little); `measured` says whether the last frame was one.
    struct PassTimes {
        bool measured = false;
        double shadow = 0, opaque = 0, sky = 0, seeThrough = 0, particles = 0;
        double scaleUp = 0;  // stretching a world drawn below full size over the picture
    };
    void MeasurePasses(bool on) { measurePasses_ = on; }
    const PassTimes& lastPassTimes() const { return passTimes_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        Vec3 boundsCenter{0};  // a sphere around the mesh's vertices, in its own space
        float boundsRadius = 0;
        Vec3 boxHalf{0};       // half the box around them, about boundsCenter
        uint16_t id = 0;       // for the sort key
    };
    // What one drawn renderer puts in the instance buffer.
    struct Instance {
        float model[16];
        float tint[4];
        float surface[4];  // roughness, texture layer, texture scale u, v (u 0: by the face, in metres)
    };
    struct Packet {
        uint64_t key;
        const GpuMesh* mesh;
        uint32_t instance;
        bool operator<(const Packet& o) const { return key < o.key; }
    };
    // Packets of one pass and their instances, rebuilt each frame into kept room.
    struct Batch {
        std::vector<Packet> packets;
        std::vector<Instance> instances;  // as collected
        std::vector<Instance> sorted;     // in packet order, as uploaded
        GLuint buffer = 0;
        size_t capacity = 0;              // instances the buffer holds
    };
    struct LitUniforms {
        GLint viewProj, textures, shadowMap, shadowMatrix, shadowParams, cameraPos, toSun, sunColor, skyAmbient,
            groundAmbient, unlit, fog, fogColor, fogRange, viewDepth;
    };
    struct SkyUniforms {
        GLint inverseViewProj, cameraPos, zenith, horizon, toSun, sunColor, sunCos, fog, fogColor;
    };

    bool BuildPrograms(RenderQuality quality, std::string& error);
    void ReleasePrograms();
    void MakeTextures();
    void FilterTextures();  // as the quality has it
    void MakeShadowMap(int size);
    void ReleaseShadowMap();
    bool BindScaledTarget(int width, int height);
    void ScaleUpToPicture(int width, int height);
    void ReleaseScaledTarget();
    GpuMesh Upload(const ShapeMesh& shape);
    static void Release(GpuMesh& mesh);
    const GpuMesh* MeshFor(const Renderer& r, Mat4& shapeMatrix, Vec2& uvMetres);
    const GpuMesh* MeshAssetMesh(const std::shared_ptr<MeshAsset>& mesh);
    void ForgetUnusedMeshes();

    const Camera* LeadCamera(const std::vector<Camera*>& cameras) const;
    void ShadowPass(const Camera& camera, const RenderWorld& world);
    void PassOverCastersUnderEverything(Batch& shadow);
    void DrawCamera(const Camera& camera, const RenderWorld& world);
    void Collect(const RenderWorld& world, const Mat4& viewProj, Vec3 eye, Vec3 forward);
    void SetLighting(const LitUniforms& u, const RenderSettings& settings, Vec3 cameraPos, Vec3 forward,
                     const Mat4& viewProj);
    void SortAndUpload(Batch& batch);
    // Draws the packets from `from` up to `to` as instanced runs; with
    // `lit`, each run in the lit program its key names.
    void DrawRuns(const Batch& batch, size_t from, size_t to, bool lit);
    // The see-through packets from `from` up to `to`, blended far to near.
    void DrawSeeThrough(size_t from, size_t to);
    void DrawLines(const RenderWorld& world, Vec3 cameraPos);
    void DrawSky(const Camera& camera, const RenderSettings& settings);
    // The particle pass: drawn after everything else in the world, before the UI.
    void DrawParticles(const Camera& camera, const RenderWorld& world);
    void Mark(double& into);

    std::string error_;
    RenderQuality quality_ = RenderQuality::High;
    QualitySettings q_;
    // The lit programs: [0] plain surfaces, [1] textured ones (the key's program).
    std::array<GLuint, 2> lit_{};
    std::array<LitUniforms, 2> u_{};
    GLuint shadowDepth_ = 0, sky_ = 0;
    SkyUniforms sk_{};
    GLint shadowViewProj_ = -1;
    GLuint skyVao_ = 0;
    GLuint textures_ = 0;  // every material's texture, one layer each
    GLuint shadowMap_ = 0, shadowFbo_ = 0;
    int shadowSize_ = 0;
    bool shadowReady_ = false;  // the map holds this frame's casters
    Mat4 shadowMatrix_{1};      // world to the map's 0 ... 1 space
    float shadowTexelWorld_ = 0;
    GLuint pictureFbo_ = 0;  // what the frame is drawn into (bound when Draw starts)
    GLuint sceneFbo_ = 0;    // what the world is drawn into: that, or the smaller picture
    struct ScaledTarget {
        GLuint fbo = 0;
        std::array<GLuint, 2> buffers{};  // colour, depth
        int width = 0, height = 0;
    } scaled_;

    GpuMesh box_, sphere_, cylinder_, plane_;
    std::map<int, GpuMesh> capsules_;  // by height over diameter, in twentieths
    struct CachedMesh {
        std::weak_ptr<MeshAsset> asset;
        GpuMesh gpu;
    };
    std::map<const MeshAsset*, CachedMesh> meshes_;
    uint16_t nextMeshId_ = 1;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    std::vector<float> lineVertices_;
    Batch view_, shadow_;
    std::vector<Vec2> casterHeights_;  // bottom and top of each shadow packet, as collected
    Counts counts_;
    bool measurePasses_ = false;
    bool measuring_ = false;  // this frame
    unsigned frameNumber_ = 0;
    PassTimes passTimes_;
    double markedAt_ = 0;
    ParticleRenderer particles_;
};

}  // namespace sortie::frontend
