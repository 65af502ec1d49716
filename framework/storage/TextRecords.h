#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Keltra::Storage {

// The small "name U+001F value ..." text files of the progress stores: numbers in shortest round-trip text
// whatever the locale, flags as "True"/"False".
namespace TextRecords {

inline constexpr std::string_view kFieldSeparator = "\x1f";

// The pieces of `text` between `separator`s, empty pieces dropped.
std::vector<std::string> SplitNonEmpty(std::string_view text, std::string_view separator);
std::string Trim(std::string_view text);

std::string FormatDouble(double value);
std::string FormatFloat(float value);
// The whole text must be the number (surrounding spaces aside).
bool ParseDouble(std::string_view text, double& out);
bool ParseFloat(std::string_view text, float& out);
bool ParseInt(std::string_view text, int& out);
// "True" or "False" in any letter case.
bool ParseBool(std::string_view text, bool& out);
inline const char* FormatBool(bool value) {
    return value ? "True" : "False";
}

}  // namespace TextRecords

}  // namespace Keltra::Storage
