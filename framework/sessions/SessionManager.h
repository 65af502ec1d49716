#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/events/EventArgs.h"
#include "framework/sessions/SessionTime.h"

namespace Keltra::Sessions {

// Keeps in the preference store when the game was first and last opened, when it last lost focus and how
// many sessions there were; a new session counts when the game opens, or regains focus, at least 15 minutes
// after the previous one. Main thread.
class SessionManager {
public:
    static constexpr int kPauseMinutesToNewSession = 15;
    static constexpr const char* kSessionCountKey = "Keltra.Sessions.SessionManager.sessionsCount";
    static constexpr const char* kFirstOpenTimeKey = "Keltra.Sessions.SessionManager.firstOpenTime";
    static constexpr const char* kLastPauseTimeKey = "Keltra.Sessions.SessionManager.lastPauseTime";
    static constexpr const char* kLastOpenTimeKey = "Keltra.Sessions.SessionManager.lastOpenTime";
    static constexpr const char* kLegacyFirstOpenTimeKey = "Keltra.Core_FirstOpenTime";
    static constexpr const char* kLegacyLastPauseTimeKey = "Keltra.Core_LastPauseTime";
    static constexpr const char* kLegacyLastOpenTimeKey = "Keltra.Core_LastOpenTime";
    static constexpr const char* kLegacyOpenCountKey = "Keltra.Core_OpenCount";
    static constexpr const char* kFocusEvent = "ApplicationFocusStateChanged";

    // The time between the previous opening and this one; the smallest span until InitTimes ran.
    static TimeSpan TimeSinceLastOpen;

    // Start-up hook (order 0).
    static void InitTimes();

    // The cached first-open time, or now when unset.
    static DateTime FirstOpenTime();
    // Kept only when no readable first-open time is stored yet.
    static void SetFirstOpenTime(DateTime time);
    static DateTime LastOpenTime();
    static void SetLastOpenTime(DateTime time);
    static DateTime LastPauseTime();
    static void SetLastPauseTime(DateTime time);
    // 1 when nothing is stored.
    static int32_t SessionCount();
    static void SetSessionCount(int32_t count);

    static void ManualSetFirstOpenTime(DateTime date);
    static void AddToSessionCount(int32_t count);

    static DateTime FromEpochTime(int64_t unixTime);
    // Whole seconds since 1970-01-01 UTC, rounded to the nearest second (halves to even).
    static int64_t ToEpochTime(DateTime date);

    // Listener of "ApplicationFocusStateChanged" with EventArgs<bool> (true: focus gained).
    static void OnAppFocusChanged(const Keltra::Events::EventArgs<>* args);

    // The wall clock; tests set their own. An empty function restores the system clock.
    static void SetClock(std::function<DateTime()> clock);
    static DateTime Now();
    // Forgets the caches and the listener, as at process start (tests).
    static void ResetForTesting();

private:
    static void MigrateLegacyKeys();
    static bool ReadStored(const char* key, DateTime& out);
    static void Store(const char* key, DateTime time);
    static DateTime LastOpenTimeOr(DateTime fallback);
};

}  // namespace Keltra::Sessions
