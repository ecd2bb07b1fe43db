#pragma once
// The scene as the front end draws it: every enabled camera, renderer and
// line on an active object, and the scene's render settings. Components
// register themselves while they are enabled on an active object, so the
// lists never hold anything hidden or destroyed.
#include <cstdint>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/SceneRenderSettings.h"

namespace sortie {

class Camera;
class Renderer;
class LineRenderer;

class RenderWorld : public EngineService {
public:
    // --- cameras ---
    Camera* MainCamera() const;
    Camera* CurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    std::vector<Camera*> Cameras() const;             // creation order
    std::vector<Camera*> CamerasInDrawOrder() const;  // ascending depth, then creation
    // What `camera` clears to before drawing; nothing when it keeps the depth only.
    bool ClearColorFor(const Camera& camera, Color& out) const;

    // --- drawables ---
    const std::vector<Renderer*>& Renderers() const { return renderers_; }
    const std::vector<LineRenderer*>& Lines() const { return lines_; }

    // The enabled SceneRenderSettings found first, or the defaults.
    const RenderSettings& Settings() const;

    // --- registration (called by the components) ---
    uint64_t NextSerial() { return ++serial_; }
    void Add(Camera* camera);
    void Remove(Camera* camera);
    void Add(Renderer* renderer);
    void Remove(Renderer* renderer);
    void Add(LineRenderer* line);
    void Remove(LineRenderer* line);
    void Add(SceneRenderSettings* settings);
    void Remove(SceneRenderSettings* settings);

private:
    std::vector<Camera*> cameras_;  // sorted by creation serial
    Ref<Camera> current_;
    std::vector<Renderer*> renderers_;
    std::vector<LineRenderer*> lines_;
    std::vector<SceneRenderSettings*> settings_;
    RenderSettings defaults_;
    uint64_t serial_ = 0;
};

}  // namespace sortie
