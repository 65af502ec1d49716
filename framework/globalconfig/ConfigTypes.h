#pragma once
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Keltra::GlobalConfigs {

// How each value type is named and written in the saved file. Texts are locale-independent: a float is
// written with a point and read back the same on every machine.
template <class T>
struct ConfigType;

template <>
struct ConfigType<int32_t> {
    static constexpr const char* kName = "System.Int32";
    static std::string ToText(int32_t v) { return std::to_string(v); }
    static bool FromText(const std::string& text, int32_t& out) {
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && ptr == end && !text.empty();
    }
};

template <>
struct ConfigType<float> {
    static constexpr const char* kName = "System.Single";
    // The general format with up to 7 significant digits ("1", "0.5", "1E+10").
    static std::string ToText(float v) {
        if (std::isnan(v)) return "NaN";
        if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
        char buffer[32];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7);
        std::string text(buffer, ptr);
        for (char& c : text)
            if (c == 'e') c = 'E';
        return text;
    }
    static bool FromText(const std::string& text, float& out) {
        if (text == "NaN" || text == "Infinity" || text == "-Infinity") {
            out = text == "NaN" ? NAN : (text[0] == '-' ? -INFINITY : INFINITY);
            return true;
        }
        // Only plain decimal numbers; from_chars alone would also take "inf" and "nan" spelled other ways.
        size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
        if (first >= text.size() ||
            !(std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.'))
            return false;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
        return ec == std::errc() && ptr == end;
    }
};

template <>
struct ConfigType<std::string> {
    static constexpr const char* kName = "System.String";
    static std::string ToText(const std::string& v) { return v; }
    static bool FromText(const std::string& text, std::string& out) {
        out = text;
        return true;
    }
};

template <class T>
concept ConfigValueType =
    std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::string>;

}  // namespace Keltra::GlobalConfigs
