/*
 * Holds three floats and supplies the arithmetic, products, projections and stepping that the
 * quaternion rotation and the box collider build on. The short functions are defined in place,
 * while those that turn a direction or smooth over time are only declared here. normalized, Angle
 * and Project test for a near-zero length before they divide, and return zero in that case.
 */
#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace Engine {

// Left-handed, Y up, Z forward, X right.
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Below this magnitude a vector has no usable direction: normalized() returns zero.
    static constexpr float kNormalizeEpsilon = 1e-5f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr Vector3(float x, float y) : x(x), y(y), z(0.0f) {}
    // Widening a 2D vector puts it in the XY plane, as the UI code expects.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
    // Explicit because z is dropped. It also keeps mixed sums clear: if both conversions were
    // implicit, adding a Vector2 to a Vector3 would be ambiguous, whereas now the Vector2 widens.
    constexpr explicit operator Vector2() const { return {x, y}; }

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector3 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Each index is matched by hand, so nothing depends on how the members are laid out. Indices
    // outside 0 to 2 throw.
    constexpr float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        throw std::out_of_range("Vector3 index");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        throw std::out_of_range("Vector3 index");
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        const float m = magnitude();
        // A NaN length fails this comparison too and gives zero.
        return m > kNormalizeEpsilon ? Vector3{x / m, y / m, z / m} : zero();
    }
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY, float newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The standard formula; in this left-handed space Cross(right, up) == forward.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // Swapping the arguments flips the sign, and parallel inputs give zero. The length is the
        // product of both lengths and the sine of the angle between them.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) {
        return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}.magnitude();
    }
    // t is not limited, so values above 1 run past b and negative ones run back behind a.
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Direction turns along the great arc, length interpolates linearly.
    static Vector3 Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // A t outside [0, 1] keeps turning beyond the inputs and extrapolates the length. If either
    // vector is nearly zero, or both point the same way, this becomes LerpUnclamped.
    static Vector3 SlerpUnclamped(Vector3 a, Vector3 b, float t);
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
        const Vector3 d{target.x - current.x, target.y - current.y, target.z - current.z};
        const float sq = d.sqrMagnitude();
        // Returning target itself makes arrival exact instead of leaving a rounding error. A
        // negative delta skips the range test, since its square would look like a positive reach.
        if (sq == 0.0f || (maxDistanceDelta >= 0.0f && sq <= maxDistanceDelta * maxDistanceDelta))
            return target;
        // With an offset of (3, 4, 0) and a delta of 2, sq is 25 and s is 0.4, so the step is
        // (1.2, 1.6, 0), which is 2 long. A negative delta makes s negative and backs away from
        // the target.
        const float s = maxDistanceDelta / std::sqrt(sq);
        return {current.x + d.x * s, current.y + d.y * s, current.z + d.z * s};
    }
    // Turns current toward target by at most maxRadiansDelta and moves its length toward the target's by at
    // most maxMagnitudeDelta. A negative angle turns away, stopping at the opposite direction.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        const float sq = v.sqrMagnitude();
        // An infinite maxLength returns a finite v unchanged, which is how an infinite maxSpeed in
        // SmoothDamp means no cap. maxLength must not be negative, as squaring hides its sign.
        if (sq <= maxLength * maxLength) return v;
        const float s = maxLength / std::sqrt(sq);
        return {v.x * s, v.y * s, v.z * s};
    }
    // Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
    static float Angle(Vector3 from, Vector3 to) {
        // One root of the product replaces two separate roots for the lengths.
        const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f) return 0.0f;
        // The clamp keeps rounding from handing acos a value just outside [-1, 1], which would
        // give NaN for parallel vectors.
        return std::acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    // Positive when Cross(from, to) points along axis; in this space a positive angle about up turns
    // forward toward right.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        // From forward to right the cross product is up, so the result is +90 about up and -90
        // about down. The axis supplies only the sign: its length does not matter, and the angle
        // is not measured in the plane across it.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    static constexpr Vector3 Project(Vector3 v, Vector3 onNormal) {
        const float sq = Dot(onNormal, onNormal);
        if (sq < 1e-30f) return zero();
        // Dividing by the squared length means onNormal need not be a unit vector. For v = (3, 4,
        // 0) and onNormal = (2, 0, 0), the dot is 6 and sq is 4, so s = 1.5 and the result is (3,
        // 0, 0).
        const float s = Dot(v, onNormal) / sq;
        return {onNormal.x * s, onNormal.y * s, onNormal.z * s};
    }
    // Subtracts the part of v along the normal. A near-zero normal leaves v as it is, because
    // Project then returns zero.
    static constexpr Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
        const Vector3 p = Project(v, planeNormal);
        return {v.x - p.x, v.y - p.y, v.z - p.z};
    }
    // Unlike Project, this needs a unit normal: one of length 2 would enter the correction twice
    // and make it four times too large.
    static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 normal) {
        const float f = -2.0f * Dot(normal, inDirection);
        return {f * normal.x + inDirection.x, f * normal.y + inDirection.y, f * normal.z + inDirection.z};
    }
    // Component by component; Vector2 also has an operator for this, but Vector3 does not.
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    // Critically damped spring; maxSpeed caps the speed along the line to the target (see Mathf::SmoothDamp).
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(Vector3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
// Approximate: equal when closer than 1e-5.
constexpr bool operator==(Vector3 a, Vector3 b) {
    // 1e-10 is the square of 1e-5. The tolerance is absolute, so two tiny vectors compare equal
    // even when they point in opposite directions.
    return (a - b).sqrMagnitude() < 1e-10f;
}
constexpr bool operator!=(Vector3 a, Vector3 b) {
    return !(a == b);
}

}  // namespace Engine
