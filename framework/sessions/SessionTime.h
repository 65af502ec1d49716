#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace Keltra::Sessions {

// Times in 100-nanosecond ticks, universal time, on the system clock (whose epoch is 1970-01-01 UTC).
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;
using TimeSpan = Ticks;

// The stored form of a time: the decimal text of its 64-bit binary form, ticks since 0001-01-01 00:00 UTC
// with bit 62 set as the universal-time marker.
class SessionTime {
public:
    static constexpr int64_t kTicksTo1970 = 621'355'968'000'000'000;
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kUtcMarker = int64_t{1} << 62;

    // 0001-01-01 00:00:00, the "unset" time.
    static constexpr DateTime MinValue() { return DateTime(Ticks(-kTicksTo1970)); }
    static constexpr DateTime UnixEpoch() { return DateTime(Ticks(0)); }

    static std::string ToBinaryText(DateTime time);
    // False when the text is not a whole number or names a time outside 0001..9999. The kind bits are read
    // as a marker only: every kind holds universal ticks in its low 62 bits.
    static bool FromBinaryText(const std::string& text, DateTime& out);
};

}  // namespace Keltra::Sessions
