#pragma once

#include <cmath>
#include <stdexcept>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace Engine {

// Unit quaternion rotation in the left-handed, Y-up space. Angles at the interface are degrees.
// Euler angles apply Z (roll) first, then X (pitch), then Y (yaw): q = qY * qX * qZ.
// A positive yaw turns forward toward right; a positive pitch turns forward toward down.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Two rotations compare equal when their dot product exceeds this.
    static constexpr float kEqualDot = 0.999999f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    constexpr float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        if (i == 3) return w;
        throw std::out_of_range("Quaternion index");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        if (i == 3) return w;
        throw std::out_of_range("Quaternion index");
    }

    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // Each component in [0, 360); pitch comes back in [0, 90] or [270, 360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees) { *this = Euler(degrees); }

    // A zero axis yields identity.
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;
    // Rotation whose forward is `forward` and whose up leans to `up`; identity for a zero forward;
    // when up is parallel to forward the shortest turn from world forward is used.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    void SetLookRotation(Vector3 view, Vector3 up = Vector3::up()) { *this = LookRotation(view, up); }
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection) {
        *this = FromToRotation(fromDirection, toDirection);
    }

    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static Quaternion Inverse(Quaternion q) {
        const float n = Dot(q, q);
        if (n <= 0.0f) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }
    // Angle in degrees between two rotations, [0, 180].
    static float Angle(Quaternion a, Quaternion b) {
        const float d = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
        return d > kEqualDot ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
    }
    static Quaternion Normalize(Quaternion q) {
        const float m = std::sqrt(Dot(q, q));
        if (m < 1e-6f || !std::isfinite(m)) return identity();
        return {q.x / m, q.y / m, q.z / m, q.w / m};
    }
    void Normalize() { *this = Normalize(*this); }
    Quaternion normalized() const { return Normalize(*this); }

    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shorter way.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
};

// Hamilton product: (a * b) applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

constexpr Quaternion& operator*=(Quaternion& a, Quaternion b) {
    return a = a * b;
}

// Approximate, by dot product; q and -q (the same rotation) do not compare equal.
constexpr bool operator==(Quaternion a, Quaternion b) {
    return Quaternion::Dot(a, b) > Quaternion::kEqualDot;
}
constexpr bool operator!=(Quaternion a, Quaternion b) {
    return !(a == b);
}

}  // namespace Engine
