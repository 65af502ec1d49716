/*
 * Integer 2D vector for exact coordinates, with whole-number arithmetic, exact equality and a hash
 * so it can key unordered containers. It converts to Vector2 implicitly, while the way back goes
 * through one of the rounding functions, which makes the caller choose how fractions are handled.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>

#include "engine/math/Vector2.h"

namespace Engine {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x, int y) : x(x), y(y) {}

    static constexpr Vector2Int zero() { return {0, 0}; }
    static constexpr Vector2Int one() { return {1, 1}; }
    static constexpr Vector2Int up() { return {0, 1}; }
    static constexpr Vector2Int down() { return {0, -1}; }
    static constexpr Vector2Int left() { return {-1, 0}; }
    static constexpr Vector2Int right() { return {1, 0}; }

    // Computed in int, so a single component above 46340 already overflows; magnitude inherits
    // this limit because it converts only the finished sum.
    constexpr int sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // Floats hold whole numbers exactly only up to 16777216, so larger coordinates can lose their
    // low digits.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    // The difference is taken in int but squared in float, so a gap of 100000 works here although
    // sqrMagnitude would overflow on it.
    static float Distance(Vector2Int a, Vector2Int b) {
        const float dx = static_cast<float>(a.x - b.x);
        const float dy = static_cast<float>(a.y - b.y);
        return std::sqrt(dx * dx + dy * dy);
    }
    static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }

    constexpr Vector2Int& operator+=(Vector2Int o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2Int& operator-=(Vector2Int o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
};

constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2Int operator-(Vector2Int a) {
    return {-a.x, -a.y};
}
constexpr Vector2Int operator*(Vector2Int a, int s) {
    return {a.x * s, a.y * s};
}
constexpr Vector2Int operator*(int s, Vector2Int a) {
    return {a.x * s, a.y * s};
}
// Exact, but comparing with a Vector2 converts this side and uses the approximate Vector2
// operator.
constexpr bool operator==(Vector2Int a, Vector2Int b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vector2Int a, Vector2Int b) {
    return !(a == b);
}

}  // namespace Engine

// Placed outside Engine because a std template cannot be specialised from inside another
// namespace.
template <>
struct std::hash<Engine::Vector2Int> {
    std::size_t operator()(const Engine::Vector2Int& v) const noexcept {
        // Mix both halves so neighbouring grid cells land in different buckets.
        const auto ux = static_cast<std::size_t>(static_cast<unsigned int>(v.x));
        // Passing through unsigned int keeps a negative coordinate from filling the upper half of
        // a 64-bit size_t with ones.
        const auto uy = static_cast<std::size_t>(static_cast<unsigned int>(v.y));
        // x and y are mixed differently, so (1, 2) and (2, 1) do not collide by symmetry. Unsigned
        // overflow wraps, which is well defined.
        return ux * 0x9E3779B1u ^ (uy + 0x7F4A7C15u + (ux << 6) + (ux >> 2));
    }
};
