/*
 * Holds colors in two forms, float channels for arithmetic and bytes for compact storage. The
 * float operators work on all four channels, alpha included, and do not clamp, so intermediate
 * results may leave [0, 1]. Converting to Color32 brings them back into range through ToByte. The
 * conversions are implicit in both directions, so either type can be passed where the other is
 * expected.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/math/Mathf.h"

namespace Engine {

struct Color32;

// Linear RGBA, components nominally in [0, 1].
struct Color {
    // The default is transparent black, whereas the constructor called with three arguments gives
    // an opaque color.
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.0f) : r(r), g(g), b(b), a(a) {}

    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
    static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    // The customary warm yellow (235/255 green, 4/255 blue), not pure (1, 1, 0).
    static constexpr Color yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
    static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Indices 0 to 3 select r, g, b and a; other values throw, so there is no fallback channel.
    constexpr float& operator[](int i) {
        if (i == 0) return r;
        if (i == 1) return g;
        if (i == 2) return b;
        if (i == 3) return a;
        throw std::out_of_range("Color index");
    }
    constexpr float operator[](int i) const {
        if (i == 0) return r;
        if (i == 1) return g;
        if (i == 2) return b;
        if (i == 3) return a;
        throw std::out_of_range("Color index");
    }

    // The weights sum to 1, so white gives 1. Alpha plays no part.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    // A t outside [0, 1] extrapolates: a channel going from 0.2 to 0.6 reaches 1.0 at t = 2.
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

    // "#RRGGBB", "#RRGGBBAA", "RGB" or "#RGBA" style hex, '#' optional; nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view hex);

    constexpr Color& operator+=(Color o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    constexpr Color& operator-=(Color o) {
        r -= o.r;
        g -= o.g;
        b -= o.b;
        a -= o.a;
        return *this;
    }
    constexpr Color& operator*=(float s) {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
};

constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Tints channel by channel. Multiplying by white leaves x unchanged; a half-transparent y also
// halves x's alpha.
constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(Color x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator*(float s, Color x) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}
constexpr Color operator/(Color x, float s) {
    return {x.r / s, x.g / s, x.b / s, x.a / s};
}
// Approximate, like the vectors: equal when the RGBA distance is below 1e-5.
constexpr bool operator==(Color x, Color y) {
    // Comparing the squared distance with 1e-10 avoids a square root. One byte step, 1/255 or
    // about 0.004, is far above the tolerance, so neighbouring Color32 values stay distinct after
    // conversion.
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}
constexpr bool operator!=(Color x, Color y) {
    return !(x == y);
}

// 8 bits per channel.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : r(r), g(g), b(b), a(a) {}
    // Each channel is clamped to [0, 1], scaled by 255 and rounded to nearest, ties to even (0.5 -> 128).
    Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    // ToByte multiplies by 255 and rounds, which recovers the same byte, so going from Color32 to
    // Color and back loses nothing.
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        auto channel = [t](std::uint8_t p, std::uint8_t q) {
            // q - p is computed as int, so a falling channel gives a negative difference instead
            // of a wrapped one. The clamp keeps the cast in range when t overshoots. The cast
            // truncates where ToByte rounds: 0 to 255 at t = 0.5 gives 127.5 and stores 127.
            return static_cast<std::uint8_t>(Mathf::Clamp(p + (q - p) * t, 0.0f, 255.0f));
        };
        return {channel(x.r, y.r), channel(x.g, y.g), channel(x.b, y.b), channel(x.a, y.a)};
    }

    static std::uint8_t ToByte(float channel) {
        return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
    }
};

// Exact, unlike the tolerant comparison of Color.
constexpr bool operator==(Color32 x, Color32 y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(Color32 x, Color32 y) {
    return !(x == y);
}

}  // namespace Engine
