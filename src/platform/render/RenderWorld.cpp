/*
 * Keeps the lists of cameras, renderers, lines and settings that drawing reads, and answers which
 * camera and settings apply. Components add and remove themselves; the lists hold plain pointers,
 * so each must be removed before it is destroyed. Cameras stay in creation order, and the lookups
 * lean on that to settle ties.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Renderer.h"

namespace sortie {

namespace {

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    // A second add must not leave a duplicate: EraseOne takes out a single entry, so the other
    // would stay behind.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

Camera* RenderWorld::MainCamera() const {
    for (Camera* c : cameras_)
        if (c->gameObject().HasTag("MainCamera")) return c;
    return nullptr;
}

Camera* RenderWorld::CurrentCamera() const {
    // The camera chosen by SetCurrentCamera wins while it is live. Otherwise the greatest depth
    // wins, and the strict comparison gives a tie to the camera created first.
    if (Camera* c = current_.get(); c && c->IsLive()) return c;
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

void RenderWorld::SetCurrentCamera(Camera* camera) { current_ = camera; }

std::vector<Camera*> RenderWorld::Cameras() const { return cameras_; }

std::vector<Camera*> RenderWorld::CamerasInDrawOrder() const {
    std::vector<Camera*> out = cameras_;
    // Sorts a copy, so `cameras_` keeps its creation order; the stable sort carries that order
    // over to cameras of equal depth.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

bool RenderWorld::ClearColorFor(const Camera& camera, Color& out) const {
    switch (camera.clearMode) {
        case CameraClear::Sky: out = Settings().skyColor; return true;
        case CameraClear::SolidColor: out = camera.clearColor; return true;
        // `out` is left untouched here, so callers must check the result before using the colour.
        case CameraClear::DepthOnly: return false;
    }
    return false;
}

const RenderSettings& RenderWorld::Settings() const {
    return settings_.empty() ? defaults_ : settings_.front()->settings();
}

void RenderWorld::Add(Camera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) != cameras_.end()) return;
    // Inserting by serial puts a re-enabled camera back in its old place: serial 2 added to 1 and
    // 3 lands between them. The search needs the list already sorted.
    auto at = std::upper_bound(cameras_.begin(), cameras_.end(), camera, [](Camera* a, Camera* b) {
        return a->creationSerial() < b->creationSerial();
    });
    cameras_.insert(at, camera);
}

void RenderWorld::Remove(Camera* camera) { EraseOne(cameras_, camera); }
void RenderWorld::Add(Renderer* renderer) { AddOnce(renderers_, renderer); }
void RenderWorld::Remove(Renderer* renderer) { EraseOne(renderers_, renderer); }
void RenderWorld::Add(LineRenderer* line) { AddOnce(lines_, line); }
void RenderWorld::Remove(LineRenderer* line) { EraseOne(lines_, line); }
void RenderWorld::Add(SceneRenderSettings* settings) { AddOnce(settings_, settings); }
void RenderWorld::Remove(SceneRenderSettings* settings) { EraseOne(settings_, settings); }

}  // namespace sortie
