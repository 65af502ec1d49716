/*
 * Parses hex color text into float channels, answering a bad length or digit with nullopt instead
 * of a partly filled color.
 */
#include "engine/math/Color.h"

namespace Engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    const std::size_t n = hex.size();
    // Empty text and a lone '#' also stop here, with n == 0.
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // Alpha stays 1 when the text gives three channels.
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < channels; ++i) {
        int v;
        if (shortForm) {
            const int d = HexDigit(hex[i]);
            if (d < 0) return std::nullopt;
            // Doubles the digit: 17 is 0x11, so 8 becomes 0x88 (136) and f becomes 255.
            v = d * 17;
        } else {
            const int hi = HexDigit(hex[2 * i]);
            const int lo = HexDigit(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            v = hi * 16 + lo;
        }
        values[i] = v / 255.0f;
    }
    return Color{values[0], values[1], values[2], values[3]};
}

}  // namespace Engine
