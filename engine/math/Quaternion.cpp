/*
 * Creates rotations from angles, axes and directions, reads angles back, and blends between
 * rotations. Components hold half angles, so q and -q are the same rotation; ToAngleAxis and both
 * blends choose the sign that gives the shorter turn. Euler applies z first, then x, then y, and
 * eulerAngles has to undo exactly that order. RotateTowards is SlerpUnclamped with a capped t.
 */
#include "engine/math/Quaternion.h"

namespace Engine {
namespace {

float WrapDegrees(float degrees) {
    float d = Mathf::Repeat(degrees, 360.0f);
    // Repeat can return exactly 360 for tiny negative inputs; the range is [0, 360).
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// Rotation from an orthonormal basis (the columns right, up, forward).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves first for a component that is at least about 0.5, so s, four times that
    // component, is never a tiny divisor. A half turn about Y has m00 = m22 = -1 and m11 = 1:
    // trace is -1, and the m11 branch gets s = 4, y = 1, w = 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    const Quaternion q = normalized();
    // Entries of the rotation matrix R = Ry * Rx * Rz that the three angles can be read from.
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);  // -sin(pitch)
    const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float sinPitch = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float pitch, yaw, roll;
    // The limit lies about 0.26 degrees from vertical. Closer than that, m02, m22, m10 and m11 all
    // approach zero and atan2 would return mostly rounding noise.
    if (std::fabs(sinPitch) < 0.99999f) {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis, so roll is folded into yaw.
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        pitch = sinPitch > 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        // Euler(90, 30, 10) comes back as about (90, 20, 0): the same rotation, with the roll
        // subtracted from the yaw. At a pitch of -90 it is added instead.
        yaw = std::atan2(-m20, m00);
        roll = 0.0f;
    }
    // The angles come out in [0, 360), so a pitch of -30 is reported as 330.
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg),
            WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    const float m = axis.magnitude();
    if (m < Vector3::kNormalizeEpsilon) return identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / m;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    // Making w non-negative limits the angle to 180 degrees: 270 about +Y comes back as 90 about
    // -Y.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    angleDeg = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Without rotation every axis fits, so a fixed one replaces a division by a vanishing s.
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    const Vector3 r = Vector3::Cross(up, f);
    // An up that is zero or parallel to f yields no right vector. The shortest turn from forward()
    // is used then, and up no longer steers the roll.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    const Vector3 rn = r.normalized();
    // Crossing f with rn rebuilds an up at right angles to both, so the up passed in may lean.
    return FromBasis(rn, Vector3::Cross(f, rn), f);
}

Quaternion Quaternion::FromToRotation(Vector3 fromDirection, Vector3 toDirection) {
    const Vector3 a = fromDirection.normalized();
    const Vector3 b = toDirection.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    const float d = Vector3::Dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any perpendicular axis.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // right() gives no perpendicular when a lies along it, so up() takes over.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and w is 1 + cos of the angle; normalizing turns these into
    // the half-angle sine and cosine. At 90 degrees, lengths 1 and 1 become 0.7071 each.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly the same rotation: linear blend avoids dividing by a vanishing sine.
        wa = 1.0f - t;
        wb = t;
    } else {
        const float theta = std::acos(Mathf::Min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // A negative weight flips b, as in SlerpUnclamped. The straight blend shortens the result,
    // hence the normalizing, and its turning speed varies with t.
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float wa = 1.0f - t;
    const float wb = t * sign;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Also keeps the division below from meeting a zero angle.
    if (angle == 0.0f) return to;
    // An angle of 90 with a step of 30 gives t = 1/3, and Min stops the turn at to. A negative
    // step makes t negative and turns away from it.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace Engine
