/*
 * Turns a set of tracked objects into a list of screen marks for one camera. Add and Remove edit
 * the set; Refresh then drops dead targets, picks the camera and has MarkFor place the active
 * ones, either at their projected point or on a rectangle inset from the screen's edge. The list
 * is thrown away and rebuilt at each Refresh, so a newly added target has no mark until the next
 * one.
 */
#include "platform/kits/offscreen/OffScreenIndicators.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"

namespace sortie {

SORTIE_REGISTER(IndicatorKind) {
    t.field("name", &IndicatorKind::name)
        .field("arrowColor", &IndicatorKind::arrowColor)
        .field("onScreenColor", &IndicatorKind::onScreenColor)
        .field("showDistance", &IndicatorKind::showDistance)
        .field("showOnScreen", &IndicatorKind::showOnScreen)
        .field("label", &IndicatorKind::label)
        .field("arrowSprite", &IndicatorKind::arrowSprite)
        .field("onScreenSprite", &IndicatorKind::onScreenSprite);
}

SORTIE_REGISTER(OffScreenIndicators) {
    t.field("kinds", &OffScreenIndicators::kinds)
        .field("edgeMargin", &OffScreenIndicators::edgeMargin)
        .field("labelFont", &OffScreenIndicators::labelFont)
        .field("camera", &OffScreenIndicators::camera);
}

// ------------------------------------------------------------------ tracking

bool OffScreenIndicators::Add(GameObject* target, int kind) {
    if (!target) {
        LogWarning("Off-screen indicators: no object to track");
        return false;
    }
    if (!Kind(kind)) {
        LogWarning("Off-screen indicators: no indicator kind " + std::to_string(kind) + " for \"" + target->name + "\"");
        return false;
    }
    for (Tracked& t : tracked_)
        if (t.target.get() == target) {
            // Only the kind changes here; the created listeners are not called again for a target
            // already tracked.
            t.kind = kind;
            return true;
        }
    tracked_.push_back({Ref<GameObject>(target), kind});
    // Walks a copy, because a listener may itself call AddCreatedListener, which could reallocate
    // the vector during the loop.
    auto listeners = createdListeners_;
    for (auto& l : listeners) l(*target, kind);
    return true;
}

bool OffScreenIndicators::Remove(const GameObject* target) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.target.get() == target; });
    // An entry whose object is gone can compare equal to null, so a null target is refused even
    // when the search found something.
    if (!target || it == tracked_.end()) return false;
    tracked_.erase(it);
    // Takes the mark out now, so Marks() and MarkOf agree with the tracked set before the next
    // Refresh.
    std::erase_if(marks_, [&](const IndicatorMark& m) { return m.target.get() == target; });
    return true;
}

bool OffScreenIndicators::Has(const GameObject* target) const {
    return target && std::any_of(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.target.get() == target; });
}

int OffScreenIndicators::TrackedCount() const {
    return static_cast<int>(std::count_if(tracked_.begin(), tracked_.end(), [](const Tracked& t) { return static_cast<bool>(t.target); }));
}

const IndicatorKind* OffScreenIndicators::Kind(int index) const {
    if (index < 0 || index >= static_cast<int>(kinds.size())) return nullptr;
    // Points into `kinds`: look it up again after adding or removing kinds, which can move the
    // elements.
    return &kinds[static_cast<size_t>(index)];
}

Color OffScreenIndicators::OnScreenColor(int kind) const {
    const IndicatorKind* k = Kind(kind);
    return k ? k->onScreenColor : Color::White();
}

const IndicatorMark* OffScreenIndicators::MarkOf(const GameObject* target) const {
    for (const IndicatorMark& m : marks_)
        if (target && m.target.get() == target) return &m;
    return nullptr;
}

// ------------------------------------------------------------------ the draw list

void OffScreenIndicators::Refresh() {
    std::erase_if(tracked_, [](const Tracked& t) { return !t.target || t.target->IsDestroyRequested(); });
    // Cleared before the camera is tested, so without a camera the list is empty rather than left
    // over from an earlier frame.
    marks_.clear();
    const Camera* cam = camera ? camera.get() : Camera::main();
    if (!cam) return;
    for (const Tracked& t : tracked_)
        if (t.target->activeInHierarchy()) marks_.push_back(MarkFor(*cam, *t.target, t.kind));
}

IndicatorMark OffScreenIndicators::MarkFor(const Camera& cam, GameObject& target, int kind) const {
    IndicatorMark m;
    m.target = Ref<GameObject>(&target);
    m.kind = kind;
    const Vec3 world = target.transform().position();
    const Transform& view = cam.transform();
    const Vec3 local = glm::inverse(view.rotation()) * (world - view.position());
    m.distance = glm::length(world - view.position());
    // In the camera's own axes +z is ahead. A target exactly in the camera's plane, z = 0, counts
    // as behind and so is not projected.
    m.behind = local.z <= 0;
    const Vec2 size(static_cast<float>(cam.pixelWidth()), static_cast<float>(cam.pixelHeight()));
    if (!m.behind) {
        Vec3 vp = cam.WorldToViewportPoint(world);
        if (vp.x >= 0 && vp.x <= 1 && vp.y >= 0 && vp.y <= 1) {
            m.onScreen = true;
            m.screenPosition = Vec2(vp) * size;
            return m;
        }
    }
    // The projection keeps directions in the view plane, so the camera-space
    // offset points the same way on screen as the target's projected point
    // does, and unlike that point it does not flip behind the camera.
    Vec2 dir(local.x, local.y);
    if (glm::length(dir) < 1e-6f) dir = Vec2(0, -1);  // straight behind: point down
    const Vec2 centre = size * 0.5f;
    const float margin = edgeMargin * std::min(size.x, size.y);
    // The floor at zero matters when the margin exceeds half a side: a negative half-size would
    // send the arrow to the opposite side of the screen.
    const Vec2 half = glm::max(centre - Vec2(margin), Vec2(0));
    // Finds how far `dir` can stretch before it meets a side of the inset rectangle; the nearer
    // side wins. On 1920x1080 with edgeMargin 0.05 the margin is 54 and `half` is (906, 486). A
    // `dir` of (2, 1) gives sx = 453 and sy = 486, so the arrow sits at (960, 540) + 453 * (2, 1)
    // = (1866, 993). An axis with almost no component gives infinity and leaves the choice to the
    // other; the length test above keeps both from being infinite.
    const float sx = std::fabs(dir.x) > 1e-9f ? half.x / std::fabs(dir.x) : INFINITY;
    const float sy = std::fabs(dir.y) > 1e-9f ? half.y / std::fabs(dir.y) : INFINITY;
    m.screenPosition = centre + dir * std::min(sx, sy);
    m.angle = std::atan2(dir.y, dir.x) * math::kRad2Deg;
    return m;
}

}  // namespace sortie
