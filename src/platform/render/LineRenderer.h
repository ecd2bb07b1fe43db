#pragma once
// A polyline drawn with a width, such as the trail of a ray shot.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class LineRenderer : public Component {
    SORTIE_TYPE(LineRenderer)
public:
    std::vector<Vec3> points;
    // Points are world positions; otherwise they are in the object's space
    // and follow it.
    bool useWorldSpace = true;
    float width = 0.1f;     // at the first point
    float endWidth = -1;    // at the last point; negative: same as `width`
    Color color = Color::White();
    Color endColor{-1, -1, -1, -1};  // negative: same as `color`

    int positionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int count);
    // Out-of-range indices are refused with a warning.
    void SetPosition(int index, Vec3 point);
    Vec3 GetPosition(int index) const;
    void SetPositions(std::vector<Vec3> newPoints) { points = std::move(newPoints); }
    // The points in world space, as the front end draws them.
    std::vector<Vec3> WorldPoints() const;
    float widthAtEnd() const { return endWidth < 0 ? width : endWidth; }
    Color colorAtEnd() const { return endColor.r < 0 ? color : endColor; }

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie
