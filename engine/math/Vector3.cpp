/*
 * Implements the turning and smoothing moves of Vector3. Both turning functions split their inputs
 * into length and direction, rotate the start direction about an axis perpendicular to it, and
 * scale the result by a length that is changed separately. Smoothing goes to the shared template.
 */
#include "engine/math/Vector3.h"

#include "engine/math/SmoothDampVector.h"

namespace Engine {
namespace {

// Rodrigues' rotation of v about the unit axis k.
Vector3 RotateAbout(Vector3 v, Vector3 k, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return v * c + Vector3::Cross(k, v) * s + k * (Vector3::Dot(k, v) * (1.0f - c));
}

// The axis that turns unit a toward unit b; for (anti)parallel pairs any axis perpendicular to a.
Vector3 TurnAxis(Vector3 a, Vector3 b) {
    Vector3 axis = Vector3::Cross(a, b);
    if (axis.sqrMagnitude() > 1e-12f) return axis.normalized();
    axis = Vector3::Cross(a, Vector3::up());
    // When a is itself vertical, the cross product with up vanishes as well, so right takes its
    // place.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(a, Vector3::right());
    return axis.normalized();
}

}  // namespace

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float magA = a.magnitude();
    const float magB = b.magnitude();
    // A near-zero vector has no direction to turn, so the blend runs in a straight line.
    if (magA < kNormalizeEpsilon || magB < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vector3 da = a / magA;
    const Vector3 db = b / magB;
    const float angle = std::acos(Mathf::Clamp(Dot(da, db), -1.0f, 1.0f));
    if (angle < 1e-6f) return LerpUnclamped(a, b, t);
    // Halfway from length 2 along x to length 4 along y, this turns 45 degrees and gives length 3.
    return RotateAbout(da, TurnAxis(da, db), angle * t) * Mathf::LerpUnclamped(magA, magB, t);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float magCurrent = current.magnitude();
    const float magTarget = target.magnitude();
    if (magCurrent < kNormalizeEpsilon || magTarget < kNormalizeEpsilon)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 dc = current / magCurrent;
    const Vector3 dt = target / magTarget;
    const float angle = std::acos(Mathf::Clamp(Dot(dc, dt), -1.0f, 1.0f));
    const float newMagnitude = Mathf::MoveTowards(magCurrent, magTarget, maxMagnitudeDelta);
    // Turning by angle - PI ends opposite the target. With an angle of 1 radian, a request of -5
    // is held to about -2.14.
    const float delta = Mathf::Clamp(maxRadiansDelta, angle - Mathf::PI, angle);
    // Once the allowed turn covers the whole angle, the target direction is used directly, free of
    // rotation rounding.
    if (delta == angle) return dt * newMagnitude;
    return RotateAbout(dc, TurnAxis(dc, dt), delta) * newMagnitude;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Engine
