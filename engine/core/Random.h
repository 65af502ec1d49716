#pragma once
#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

// The one seedable generator of the engine. --seed fixes it, so a headless run repeats exactly.
class Random {
public:
    static void InitState(uint64_t seed);
    // Inclusive of both ends.
    static float Range(float minInclusive, float maxInclusive);
    // Exclusive of the upper end; returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    static float value();
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static uint64_t NextU64();
};

}  // namespace Engine
