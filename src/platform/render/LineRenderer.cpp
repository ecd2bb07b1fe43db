/*
 * Holds the points of a line and hands them out in world space. Enabling the component enters it
 * in RenderWorld's list of lines and disabling takes it out, so the list follows the component's
 * state. Edits go straight into `points`, and WorldPoints() converts them afresh on each call.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderWorld.h"

namespace sortie {

SORTIE_REGISTER(LineRenderer) {
    t.field("points", &LineRenderer::points)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("width", &LineRenderer::width)
        .field("endWidth", &LineRenderer::endWidth)
        .field("color", &LineRenderer::color)
        .field("endColor", &LineRenderer::endColor);
}

void LineRenderer::OnEnabled() { Engine::Current().Service<RenderWorld>().Add(this); }
void LineRenderer::OnDisabled() {
    // Looked up with FindService and tested, so disabling is harmless once the service is gone.
    if (auto* world = Engine::Current().FindService<RenderWorld>()) world->Remove(this);
}

// A negative count empties the line; cast directly to size_t it would ask for an enormous one.
// Growing keeps the points already set.
void LineRenderer::SetPositionCount(int count) { points.resize(count < 0 ? 0 : static_cast<size_t>(count)); }

void LineRenderer::SetPosition(int index, Vec3 point) {
    if (index < 0 || index >= positionCount()) {
        LogWarning("LineRenderer on \"" + gameObject().name + "\": no point " + std::to_string(index) + " (it has " +
                   std::to_string(positionCount()) + ")");
        return;
    }
    points[static_cast<size_t>(index)] = point;
}

Vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3(0);
    return points[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPoints() const {
    if (useWorldSpace) return points;
    std::vector<Vec3> out;
    out.reserve(points.size());
    // The matrix is fetched once for all points; w = 1 below lets the object's translation apply.
    const Mat4 toWorld = transform().LocalToWorld();
    for (Vec3 p : points) out.push_back(Vec3(toWorld * Vec4(p, 1)));
    return out;
}

}  // namespace sortie
