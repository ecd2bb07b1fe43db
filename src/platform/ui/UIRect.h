#pragma once
// An axis-aligned rectangle on the canvas or the screen. Screen and canvas
// points have their origin at the bottom-left corner with y up, the same
// convention the cameras use for screen points.
#include "platform/core/Math.h"

namespace sortie {

struct UIRect {
    float x = 0, y = 0;  // bottom-left corner
    float width = 0, height = 0;

    constexpr UIRect() = default;
    constexpr UIRect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static UIRect FromMinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included, so a tap on the border of a button still counts.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const UIRect&) const = default;
};

}  // namespace sortie
