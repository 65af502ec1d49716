#pragma once
#include "engine/math/Mathf.h"

namespace Engine::detail {

// The critically damped spring shared by the vector types; V needs ClampMagnitude, Dot, zero and the
// arithmetic.
template <class V>
V SmoothDampVector(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const V change = V::ClampMagnitude(current - target, maxSpeed * smoothTime);
    const V clampedTarget = current - change;
    const V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    V output = clampedTarget + (change + temp) * decay;
    // Overshooting the target stops there, with no velocity left to carry it back and forth.
    if (V::Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = V::zero();
    }
    return output;
}

}  // namespace Engine::detail
