/*
 * Converts times to and from their stored decimal text, moving between the 1970 epoch and year 1.
 */
#include "framework/sessions/SessionTime.h"

#include <charconv>

namespace Keltra::Sessions {

std::string SessionTime::ToBinaryText(DateTime time) {
    int64_t ticks = time.time_since_epoch().count() + kTicksTo1970;
    // Ticks stay below bit 62, so the OR acts as an addition: 1970-01-01 becomes
    // 5233041986427387904.
    return std::to_string(ticks | kUtcMarker);
}

bool SessionTime::FromBinaryText(const std::string& text, DateTime& out) {
    int64_t binary = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, binary);
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    // Clears bits 62 and 63, so the ticks cannot be negative.
    int64_t ticks =
        static_cast<int64_t>(static_cast<uint64_t>(binary) & (static_cast<uint64_t>(kUtcMarker) - 1));
    if (ticks > kMaxTicks) return false;
    out = DateTime(Ticks(ticks - kTicksTo1970));
    return true;
}

}  // namespace Keltra::Sessions
