/*
 * Draws all its values from a single generator, so the same seed and the same order of calls
 * repeat the same results. Adding or removing one draw shifts the values that follow. Until
 * InitState is called, the seed is 0.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <random>

namespace Engine {

namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 gen(0);
    return gen;
}
// 24 random bits give every float in [0, 1] with equal spacing, both ends included.
float Unit() {
    return static_cast<float>(Gen()() >> 40) / static_cast<float>((1u << 24) - 1);
}
}  // namespace

void Random::InitState(uint64_t seed) {
    Gen().seed(seed);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Unit();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first so that the subtraction can't overflow int. Range(3, 7) has a span
    // of 4 and gives 3 to 6.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return minInclusive + static_cast<int>(Gen()() % span);
}

float Random::value() {
    return Unit();
}

// Points of the square that fall outside the circle are redrawn, which keeps the spread even. The
// number of draws therefore varies from call to call.
Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        float m = v.magnitude();
        // Very short vectors are redrawn, since dividing by a length at or near zero gives no
        // usable direction.
        if (m > 1e-3f) return v / m;
    }
}

uint64_t Random::NextU64() {
    return Gen()();
}

}  // namespace Engine
