/*
 * Holds two floats and gives them value-style arithmetic, interpolation, stepping and angle
 * helpers. The static functions take their vectors by value and return a result, except that
 * SmoothDamp also updates the caller's velocity; the compound operators, Normalize and Set change
 * the object in place. Equality has a tolerance, so it does not suit hashing or exact change
 * checks.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"

namespace Engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    // Below this magnitude a vector has no usable direction.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // Returns a reference, so v[1] = 5 writes y. Indices other than 0 and 1 throw.
    constexpr float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        throw std::out_of_range("Vector2 index");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        throw std::out_of_range("Vector2 index");
    }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // A length at or below kNormalizeEpsilon gives zero, so the result is not certain to have
    // length 1.
    Vector2 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? Vector2{x / m, y / m} : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }

    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.magnitude(); }
    // A t outside [0, 1] extrapolates: from 0 to 10 with t = 1.5 gives 15.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        const Vector2 d{target.x - current.x, target.y - current.y};
        const float sq = d.sqrMagnitude();
        // The sign test is needed because squaring loses it: with a delta of -2 and a distance of
        // 1, 1 <= 4 would jump to the target. A negative delta instead falls through and moves
        // away. The zero test keeps the division below from dividing by zero.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        const float m = std::sqrt(sq);
        return {current.x + d.x / m * maxDistanceDelta, current.y + d.y / m * maxDistanceDelta};
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // Comparing squares avoids the root for vectors that are short enough. maxLength must not
        // be negative, since its sign is lost here. For example, (3, 4) limited to 2 has 25 > 4
        // and m = 5, giving (1.2, 1.6).
        if (sq <= maxLength * maxLength) return v;
        const float m = std::sqrt(sq);
        return {v.x / m * maxLength, v.y / m * maxLength};
    }
    // Unsigned angle in degrees, [0, 180].
    static float Angle(Vector2 from, Vector2 to) {
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence the clamp.
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when turning from `from` to `to` is counter-clockwise (x toward y).
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The 2D cross product tells the side: from (1, 0) to (0, 1) it is 1, so the result is
        // +90; swapping the two gives -90.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // A quarter turn counter-clockwise: (1, 0) becomes (0, 1).
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // The normal must have unit length. For (1, -1) against the normal (0, 1) the dot is -1, so f
    // = 2 and the result is (1, 1).
    static constexpr Vector2 Reflect(Vector2 inDirection, Vector2 normal) {
        const float f = -2.0f * Dot(normal, inDirection);
        return {f * normal.x + inDirection.x, f * normal.y + inDirection.y};
    }
    // Critically damped spring; maxSpeed caps the speed along the line to the target (see Mathf::SmoothDamp).
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, Vector2 a) {
    return {a.x * s, a.y * s};
}
// Component by component, the same as Scale; use Dot for the scalar product.
constexpr Vector2 operator*(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 operator/(Vector2 a, float s) {
    return {a.x / s, a.y / s};
}
// Also component by component, so each component of b has to be non-zero for a finite result.
constexpr Vector2 operator/(Vector2 a, Vector2 b) {
    return {a.x / b.x, a.y / b.y};
}
// Approximate: equal when closer than 1e-5.
constexpr bool operator==(Vector2 a, Vector2 b) {
    return (a - b).sqrMagnitude() < 1e-10f;
}
// A vector with a NaN component is unequal even to itself, because the distance test in operator==
// then fails.
constexpr bool operator!=(Vector2 a, Vector2 b) {
    return !(a == b);
}

}  // namespace Engine
