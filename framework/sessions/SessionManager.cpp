/*
 * Decides when a new session begins and keeps the open, pause and count records in the preference
 * store, with cached copies in one shared State. InitTimes has to come first at start-up: it
 * carries over the old keys, hooks up the focus listener, measures the gap since the last opening
 * and then overwrites that time. From then on OnAppFocusChanged measures absences against the same
 * 15-minute limit. Times pass through SessionTime on their way to and from the store.
 */
#include "framework/sessions/SessionManager.h"

#include "engine/core/StaticResets.h"
#include "engine/storage/Preferences.h"
#include "framework/events/EventSystem.h"

namespace Keltra::Sessions {

using Engine::Preferences;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

// The minimum time and a count of -1 stand for "not cached", so a getter can tell a cached value
// from none.
struct State {
    DateTime cachedFirstOpenTime = SessionTime::MinValue();
    DateTime cachedLastOpenTime = SessionTime::MinValue();
    DateTime cachedLastPauseTime = SessionTime::MinValue();
    int32_t cachedOpenCount = -1;
    // What the next return to focus is measured against.
    DateTime lastPauseTime = SessionTime::MinValue();
    std::function<DateTime()> clock;
};

State& S() {
    static State state;
    return state;
}

bool IsUnset(DateTime t) {
    return t == SessionTime::MinValue();
}

// Converted to ticks at compile time: 15 minutes are 9,000,000,000 ticks of 100 ns.
constexpr TimeSpan kNewSessionPause = std::chrono::minutes(SessionManager::kPauseMinutesToNewSession);

}  // namespace

TimeSpan SessionManager::TimeSinceLastOpen = TimeSpan::min();

DateTime SessionManager::Now() {
    State& s = S();
    if (s.clock) return s.clock();
    // The system clock may tick finer than 100 ns, so the value is rounded down to whole ticks.
    return std::chrono::floor<Ticks>(std::chrono::system_clock::now());
}

void SessionManager::SetClock(std::function<DateTime()> clock) {
    S().clock = std::move(clock);
}

// A missing key and an unreadable text both give false, and `out` is then left as it was.
bool SessionManager::ReadStored(const char* key, DateTime& out) {
    if (!Preferences::HasKey(key)) return false;
    return SessionTime::FromBinaryText(Preferences::GetString(key), out);
}

void SessionManager::Store(const char* key, DateTime time) {
    Preferences::SetString(key, SessionTime::ToBinaryText(time));
    Preferences::Save();
}

void SessionManager::InitTimes() {
    // Has to come before SetFirstOpenTime(now): a stored first-open time wins, so storing now
    // first would shut out the legacy one.
    MigrateLegacyKeys();
    EventSystem::RegisterEventListener(kFocusEvent, Listener::Of(&SessionManager::OnAppFocusChanged));
    DateTime now = Now();
    SetFirstOpenTime(now);
    // Read before SetLastOpenTime replaces the value. On a first start the fallback makes the gap
    // zero, so no session is added and the count stays at its default of 1.
    TimeSinceLastOpen = now - LastOpenTimeOr(now);
    SetLastOpenTime(now);
    // Gives the focus listener a starting point, so a focus gain with no earlier pause is measured
    // from the opening.
    S().lastPauseTime = now;
    if (TimeSinceLastOpen >= kNewSessionPause) AddToSessionCount(1);
}

void SessionManager::MigrateLegacyKeys() {
    struct LegacyTime {
        const char* key;
        void (*set)(DateTime);
    };
    // The setters write under the new keys. SetFirstOpenTime lets a value already stored there
    // stand, while the other two replace it.
    for (const LegacyTime& legacy : {LegacyTime{kLegacyFirstOpenTimeKey, &SessionManager::SetFirstOpenTime},
                                     LegacyTime{kLegacyLastPauseTimeKey, &SessionManager::SetLastPauseTime},
                                     LegacyTime{kLegacyLastOpenTimeKey, &SessionManager::SetLastOpenTime}}) {
        if (!Preferences::HasKey(legacy.key)) continue;
        std::string text = Preferences::GetString(legacy.key);
        DateTime time;
        if (text.empty() || !SessionTime::FromBinaryText(text, time)) {
            // The keys not reached yet are carried over at the next start.
            Preferences::DeleteKey(legacy.key);
            return;
        }
        legacy.set(time);
        // Deleted once the value is stored under its new key, so a later start does not carry it
        // over again.
        Preferences::DeleteKey(legacy.key);
    }
    if (Preferences::HasKey(kLegacyOpenCountKey)) {
        SetSessionCount(Preferences::GetInt(kLegacyOpenCountKey));
        Preferences::DeleteKey(kLegacyOpenCountKey);
    }
    Preferences::Save();
}

DateTime SessionManager::FirstOpenTime() {
    State& s = S();
    return IsUnset(s.cachedFirstOpenTime) ? Now() : s.cachedFirstOpenTime;
}

void SessionManager::SetFirstOpenTime(DateTime time) {
    State& s = S();
    DateTime stored;
    if (ReadStored(kFirstOpenTimeKey, stored)) {
        s.cachedFirstOpenTime = stored;
        return;
    }
    s.cachedFirstOpenTime = time;
    Store(kFirstOpenTimeKey, time);
}

// The fallback is returned without being cached or stored, so a later call looks in the store
// again.
DateTime SessionManager::LastOpenTimeOr(DateTime fallback) {
    State& s = S();
    if (IsUnset(s.cachedLastOpenTime)) {
        DateTime stored;
        if (!ReadStored(kLastOpenTimeKey, stored)) return fallback;
        s.cachedLastOpenTime = stored;
    }
    return s.cachedLastOpenTime;
}

DateTime SessionManager::LastOpenTime() {
    return LastOpenTimeOr(Now());
}

void SessionManager::SetLastOpenTime(DateTime time) {
    S().cachedLastOpenTime = time;
    Store(kLastOpenTimeKey, time);
}

DateTime SessionManager::LastPauseTime() {
    State& s = S();
    if (IsUnset(s.cachedLastPauseTime)) {
        DateTime stored;
        if (!ReadStored(kLastPauseTimeKey, stored)) return Now();
        s.cachedLastPauseTime = stored;
    }
    return s.cachedLastPauseTime;
}

void SessionManager::SetLastPauseTime(DateTime time) {
    S().cachedLastPauseTime = time;
    Store(kLastPauseTimeKey, time);
}

int32_t SessionManager::SessionCount() {
    State& s = S();
    if (s.cachedOpenCount == -1) s.cachedOpenCount = Preferences::GetInt(kSessionCountKey, 1);
    return s.cachedOpenCount;
}

void SessionManager::SetSessionCount(int32_t count) {
    S().cachedOpenCount = count;
    Preferences::SetInt(kSessionCountKey, count);
    Preferences::Save();
}

void SessionManager::ManualSetFirstOpenTime(DateTime date) {
    SetFirstOpenTime(date);
}

void SessionManager::AddToSessionCount(int32_t count) {
    SetSessionCount(SessionCount() + count);
}

DateTime SessionManager::FromEpochTime(int64_t unixTime) {
    // Beyond the years 1 to 9999 the tick count would overflow; such times stick to the ends of the range.
    constexpr int64_t kPerSecond = Ticks::period::den;
    constexpr int64_t kMinSeconds = -SessionTime::kTicksTo1970 / kPerSecond;
    constexpr int64_t kMaxSeconds = (SessionTime::kMaxTicks - SessionTime::kTicksTo1970) / kPerSecond;
    // kMinSeconds is -62,135,596,800, the start of year 1; kMaxSeconds is 253,402,300,799, the
    // last whole second of 9999.
    if (unixTime < kMinSeconds) return SessionTime::MinValue();
    if (unixTime > kMaxSeconds) unixTime = kMaxSeconds;
    return SessionTime::UnixEpoch() + std::chrono::seconds(unixTime);
}

int64_t SessionManager::ToEpochTime(DateTime date) {
    constexpr int64_t kPerSecond = Ticks::period::den;
    int64_t ticks = (date - SessionTime::UnixEpoch()).count();
    int64_t seconds = ticks / kPerSecond;
    int64_t rest = ticks % kPerSecond;
    // Division truncates toward zero, so times before 1970 are shifted to a floor with a positive
    // rest: -1.5 s gives -1 and -5,000,000 ticks, which become -2 and 5,000,000.
    if (rest < 0) {
        rest += kPerSecond;
        --seconds;
    }
    // Doubling the rest compares it with half a second without fractions. 2.5 s stays at 2 because
    // 2 is even, 3.5 s goes up to 4, and the -2 above stays.
    if (rest * 2 > kPerSecond || (rest * 2 == kPerSecond && seconds % 2 != 0)) ++seconds;
    return seconds;
}

void SessionManager::OnAppFocusChanged(const Keltra::Events::EventArgs<>* args) {
    auto* focus = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<bool>>(args);
    // Arguments of another type are ignored.
    if (!focus) return;
    State& s = S();
    DateTime now = Now();
    if (!focus->value) {
        SetLastPauseTime(now);
        // Kept apart from the stored pause time, which may come from an earlier run. Focus lost at
        // 10:00 and regained at 10:15 counts a session; regained at 10:14 it does not.
        s.lastPauseTime = now;
    } else if (now - s.lastPauseTime >= kNewSessionPause) {
        AddToSessionCount(1);
    }
}

void SessionManager::ResetForTesting() {
    EventSystem::UnRegisterEventListener(kFocusEvent, Listener::Of(&SessionManager::OnAppFocusChanged));
    // Drops a test clock along with the caches.
    S() = State{};
    TimeSinceLastOpen = TimeSpan::min();
}
TOLVARAN_STATIC_RESET(&SessionManager::ResetForTesting);

}  // namespace Keltra::Sessions
