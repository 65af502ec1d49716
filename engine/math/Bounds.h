/*
 * Keeps a box as center plus half-size and works out its corners on demand. Changes expressed as
 * corners pass through SetMinMax, which converts them back, so the two stored fields remain the
 * sole state. The containment and overlap tests compare corners axis by axis and expect extents
 * that are not negative.
 */
#pragma once

#include "engine/math/Vector3.h"

namespace Engine {

// Axis-aligned box by centre and half-size. Faces count as inside.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center, Vector3 size) : center(center), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr void SetSize(Vector3 size) { extents = size * 0.5f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    // The parameters hide min() and max() here. extents must be set first because center is
    // computed from it: min -1 and max 5 on an axis give extents 3, then center 2.
    constexpr void SetMinMax(Vector3 min, Vector3 max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    constexpr bool Contains(Vector3 p) const {
        const Vector3 lo = min();
        const Vector3 hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    constexpr void Encapsulate(Vector3 point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    // Two opposite corners are enough, because the point overload takes the minimum and maximum
    // per axis.
    constexpr void Encapsulate(const Bounds& other) {
        Encapsulate(other.center - other.extents);
        Encapsulate(other.center + other.extents);
    }
    // Grows the size (not the extents) by amount on every axis.
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(Vector3 amount) { extents += amount * 0.5f; }
    constexpr bool Intersects(const Bounds& other) const {
        const Vector3 aLo = min(), aHi = max(), bLo = other.min(), bHi = other.max();
        return aLo.x <= bHi.x && aHi.x >= bLo.x && aLo.y <= bHi.y && aHi.y >= bLo.y && aLo.z <= bHi.z &&
               aHi.z >= bLo.z;
    }
    // The point of the box nearest p (p itself when inside).
    constexpr Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
    // Zero for a point inside the box or on a face.
    constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}

}  // namespace Engine
