/*
 * Turns numbers and flags into text and back for the record files, and cuts such text into pieces.
 * The numeric parsers share one template that trims, converts and then demands that the whole text
 * was used. Parsed results reach the caller only on success, so a default set beforehand survives
 * bad input. No state is kept between calls.
 */
#include "framework/storage/TextRecords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

namespace Keltra::Storage::TextRecords {

namespace {

template <class T>
bool ParseWhole(std::string_view text, T& out) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty()) return false;
    const char* begin = trimmed.data();
    // from_chars takes no leading plus.
    if (*begin == '+' && trimmed.size() > 1) ++begin;
    // Both pointers look into the trimmed copy, which therefore has to outlive the conversion.
    const char* end = trimmed.data() + trimmed.size();
    T value{};
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // "12abc" stops at the "a" and fails on ptr; a number too large for T fails on ec.
    if (ec != std::errc() || ptr != end) return false;
    out = value;
    return true;
}

template <class T>
std::string Shortest(T value) {
    char text[64];
    auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, ptr) : std::string("0");
}

}  // namespace

std::vector<std::string> SplitNonEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        // Steps over the separator. After the last piece this moves start beyond text.size() and
        // ends the loop, which takes a separator of at least one character.
        start = end + separator.size();
    }
    return pieces;
}

std::string Trim(std::string_view text) {
    // The cast matters because isspace is undefined for negative values, and bytes above 127 are
    // negative where char is signed.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string FormatDouble(double value) {
    return Shortest(value);
}

std::string FormatFloat(float value) {
    return Shortest(value);
}

bool ParseDouble(std::string_view text, double& out) {
    return ParseWhole(text, out);
}

bool ParseFloat(std::string_view text, float& out) {
    return ParseWhole(text, out);
}

bool ParseInt(std::string_view text, int& out) {
    return ParseWhole(text, out);
}

bool ParseBool(std::string_view text, bool& out) {
    std::string word = Trim(text);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (word == "true")
        out = true;
    else if (word == "false")
        out = false;
    else
        return false;
    return true;
}

}  // namespace Keltra::Storage::TextRecords
