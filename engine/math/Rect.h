/*
 * Stores an axis-aligned rectangle as a corner plus a signed size and answers edge, containment
 * and overlap queries. A negative width or height is kept as given: the edge getters sort the two
 * ends and the tests go through them, so flipped rectangles still work. The setters act on the raw
 * corner and size instead.
 */
#pragma once

#include "engine/math/Vector2.h"

namespace Engine {

// 2D rectangle by corner (x, y) and size; y grows upward in canvas space.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    constexpr Rect(Vector2 position, Vector2 size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }

    // With x = 5 and width = -3 the ends are 5 and 2, so xMin is 2 and xMax is 5.
    constexpr float xMin() const { return Mathf::Min(x, x + width); }
    constexpr float yMin() const { return Mathf::Min(y, y + height); }
    constexpr float xMax() const { return Mathf::Max(x, x + width); }
    constexpr float yMax() const { return Mathf::Max(y, y + height); }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Moving one edge keeps the opposite edge in place.
    constexpr void SetXMin(float value) {
        // The far edge must be read before x changes: x = 2, width = 3 and value 4 give 5, then
        // width = 1. A value past that edge leaves a negative width.
        const float oldMax = x + width;
        x = value;
        width = oldMax - value;
    }
    constexpr void SetYMin(float value) {
        const float oldMax = y + height;
        y = value;
        height = oldMax - value;
    }
    constexpr void SetXMax(float value) { width = value - x; }
    constexpr void SetYMax(float value) { height = value - y; }
    constexpr void SetCenter(Vector2 c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }

    // Min edges inclusive, max edges exclusive, so adjacent rects never both claim a point.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // Strict comparisons, so rectangles that merely share an edge do not overlap.
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
};

// Exact, and on the stored fields: a flipped rectangle differs from an unflipped one covering the
// same area.
constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) {
    return !(a == b);
}

}  // namespace Engine
