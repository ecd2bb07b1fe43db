#pragma once
// Draws the scene as the session's cameras see it: each enabled camera in
// depth order clears to its sky or colour (or keeps what is there), then
// draws every enabled renderer's shape or mesh in its colour with one sun
// and ambient light (Lambert), the line renderers as flat ribbons facing
// the camera, and distance fog. The camera's field of view and clip planes
// are its own, so a far clip of 2 leaves only the clear colour beyond two
// units. Needs the window's OpenGL context to be current.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/ParticleRenderer.h"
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
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Empty when the shaders built; otherwise why they did not.
    const std::string& error() const { return error_; }

    // Draws the frame over the whole `width` x `height` picture.
    void Draw(Engine& engine, int width, int height);

    struct Counts {
        int shapes = 0;     // renderers drawn, summed over cameras
        int lines = 0;
        int triangles = 0;
        int culled = 0;     // renderers passed over as out of a camera's view
    };
    const Counts& lastCounts() const { return counts_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        Vec3 boundsCenter{0};  // a sphere around the mesh's vertices, in its own space
        float boundsRadius = 0;
    };
    struct Uniforms {
        GLint model, viewProj, normalMatrix, color, cameraPos, lightDir, lightColor, ambient, lit, fog, fogColor,
            fogRange;
    };
    struct Item {
        const Renderer* renderer;
        const GpuMesh* mesh;
        Mat4 model;
        Color color;
        float distance;
    };

    bool BuildProgram();
    GpuMesh Upload(const ShapeMesh& shape);
    static void Release(GpuMesh& mesh);
    const GpuMesh* MeshFor(const Renderer& r, Mat4& shapeMatrix);
    const GpuMesh* MeshAssetMesh(const std::shared_ptr<MeshAsset>& mesh);
    void DrawCamera(const Camera& camera, const RenderWorld& world);
    void SetLighting(const RenderSettings& settings, Vec3 cameraPos, const Mat4& viewProj);
    void DrawItem(const Item& item);
    void DrawLines(const RenderWorld& world, Vec3 cameraPos);
    void ForgetUnusedMeshes();

    std::string error_;
    GLuint program_ = 0;
    Uniforms u_{};
    GpuMesh box_, sphere_, cylinder_, plane_;
    std::map<int, GpuMesh> capsules_;  // by height over diameter, in twentieths
    struct CachedMesh {
        std::weak_ptr<MeshAsset> asset;
        GpuMesh gpu;
    };
    std::map<const MeshAsset*, CachedMesh> meshes_;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    std::vector<float> lineVertices_;
    std::vector<Item> opaque_, transparent_;
    Counts counts_;
    ParticleRenderer particles_;
};

}  // namespace sortie::frontend
