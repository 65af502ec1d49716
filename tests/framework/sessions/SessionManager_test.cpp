/*
 * Tests how process starts and focus changes become stored open times and a session count, and the
 * time conversions underneath. The fixture keeps preferences in memory and gives SessionManager a
 * clock that reads `now`, so tests move time by adding to that member. A reset followed by a new
 * clock and InitTimes stands for the next process start: the static state is gone, the stored
 * preferences remain.
 */
#include "framework/sessions/SessionManager.h"

#include <gtest/gtest.h>

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/events/EventSystem.h"
#include "tests/support/TestRuntime.h"

using Engine::Preferences;
using Keltra::Sessions::DateTime;
using Keltra::Sessions::SessionManager;
using Keltra::Sessions::SessionTime;
using Keltra::Sessions::Ticks;
using namespace std::chrono_literals;

namespace {

// 2024-01-01 00:00:00 UTC.
const DateTime kStart = SessionManager::FromEpochTime(1704067200);
// kStart in the stored text form: 2^62 plus the number of 100 ns ticks since MinValue. The
// 63839664000 seconds up to 2024 make 638396640000000000 ticks; adding 4611686018427387904 gives
// this text.
const char* kStartText = "5250082658427387904";

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::UseInMemoryStore();
        SessionManager::ResetForTesting();
        // The clock reads `now` when it is called, so a later change to the member takes effect
        // without setting the clock again.
        SessionManager::SetClock([this] { return now; });
    }
    // The reset runs while the fixture is still alive, because the clock captures it.
    void TearDown() override {
        SessionManager::ResetForTesting();
        Preferences::Reopen();
    }
    // The next process start, `later` after this one.
    void StartAgain(Ticks later) {
        // Preferences are left alone here; they are what one start passes on to the next.
        SessionManager::ResetForTesting();
        now += later;
        SessionManager::SetClock([this] { return now; });
        SessionManager::InitTimes();
    }
    void Focus(bool focused) {
        Keltra::Events::EventSystem::CallEvent(SessionManager::kFocusEvent,
                                               Keltra::Events::EventArgs<bool>(focused));
    }

    DateTime now = kStart;
};

}  // namespace

TEST_F(SessionTest, AFirstStartStoresNowAndCountsOneSession) {
    SessionManager::InitTimes();
    EXPECT_EQ(SessionManager::FirstOpenTime(), kStart);
    EXPECT_EQ(SessionManager::LastOpenTime(), kStart);
    EXPECT_EQ(SessionManager::TimeSinceLastOpen, Ticks(0));
    EXPECT_EQ(SessionManager::SessionCount(), 1);
    EXPECT_EQ(Preferences::GetString(SessionManager::kFirstOpenTimeKey), kStartText);
    EXPECT_EQ(Preferences::GetString(SessionManager::kLastOpenTimeKey), kStartText);
}

TEST_F(SessionTest, AStartCountsANewSessionOnlyAfterFifteenMinutes) {
    SessionManager::InitTimes();
    StartAgain(10min);
    EXPECT_EQ(SessionManager::TimeSinceLastOpen, Ticks(10min));
    EXPECT_EQ(SessionManager::SessionCount(), 1);
    // Gaps are measured from the previous start, not from the first: 10, 15 and 20 minutes.
    // Exactly 15 already counts as a new session.
    StartAgain(15min);
    EXPECT_EQ(SessionManager::SessionCount(), 2);
    StartAgain(20min);
    EXPECT_EQ(SessionManager::SessionCount(), 3);
    EXPECT_EQ(SessionManager::FirstOpenTime(), kStart);
    // Once a first open time is stored, setting it by hand has no effect on the value or on the
    // stored text.
    SessionManager::ManualSetFirstOpenTime(kStart + 1h);
    EXPECT_EQ(SessionManager::FirstOpenTime(), kStart);
    EXPECT_EQ(Preferences::GetString(SessionManager::kFirstOpenTimeKey), kStartText);
}

TEST_F(SessionTest, ReturningToFocusAfterFifteenMinutesCountsASession) {
    SessionManager::InitTimes();
    now += 1min;
    Focus(false);
    EXPECT_EQ(SessionManager::LastPauseTime(), kStart + 1min);
    // The span that matters runs from losing focus to regaining it. 10 minutes away add nothing,
    // the 20 minutes in focus that follow do not count, and 16 minutes away add a session.
    now += 10min;
    Focus(true);
    EXPECT_EQ(SessionManager::SessionCount(), 1);
    now += 20min;
    Focus(false);
    now += 16min;
    // An event whose argument is not a bool is ignored. It must not use up the pause either, since
    // the proper event after it still counts the session.
    Keltra::Events::EventSystem::CallEvent(SessionManager::kFocusEvent, Keltra::Events::EventArgs<int>(1));
    EXPECT_EQ(SessionManager::SessionCount(), 1);
    Focus(true);
    EXPECT_EQ(SessionManager::SessionCount(), 2);
    EXPECT_EQ(Preferences::GetInt(SessionManager::kSessionCountKey), 2);
}

TEST_F(SessionTest, LegacyKeysAreCarriedOverAndRemoved) {
    Preferences::SetString(SessionManager::kLegacyFirstOpenTimeKey, SessionTime::ToBinaryText(kStart - 48h));
    Preferences::SetString(SessionManager::kLegacyLastOpenTimeKey, SessionTime::ToBinaryText(kStart - 1h));
    Preferences::SetInt(SessionManager::kLegacyOpenCountKey, 7);
    SessionManager::InitTimes();
    EXPECT_EQ(SessionManager::FirstOpenTime(), kStart - 48h);
    EXPECT_EQ(SessionManager::TimeSinceLastOpen, Ticks(1h));
    // 7 carried over, then one for this start an hour after the last.
    EXPECT_EQ(SessionManager::SessionCount(), 8);
    // Migration removes the old keys, so a later start cannot apply them again over newer values.
    for (const char* key : {SessionManager::kLegacyFirstOpenTimeKey, SessionManager::kLegacyLastOpenTimeKey,
                            SessionManager::kLegacyOpenCountKey})
        EXPECT_FALSE(Preferences::HasKey(key)) << key;
}

TEST_F(SessionTest, AnUnreadableLegacyKeyEndsTheMigrationUntilTheNextStart) {
    Preferences::SetString(SessionManager::kLegacyFirstOpenTimeKey, "");
    Preferences::SetString(SessionManager::kLegacyLastPauseTimeKey, SessionTime::ToBinaryText(kStart - 2h));
    Preferences::SetInt(SessionManager::kLegacyOpenCountKey, 7);
    SessionManager::InitTimes();
    // The unreadable key itself is removed, but the ones after it stay for the next start. This
    // start therefore counts as a first one, with a session count of 1.
    EXPECT_FALSE(Preferences::HasKey(SessionManager::kLegacyFirstOpenTimeKey));
    EXPECT_TRUE(Preferences::HasKey(SessionManager::kLegacyLastPauseTimeKey));
    EXPECT_TRUE(Preferences::HasKey(SessionManager::kLegacyOpenCountKey));
    EXPECT_EQ(SessionManager::SessionCount(), 1);

    // With the unreadable key gone, the migration now completes. The carried count of 7 replaces
    // the 1, and a start one minute after the last adds nothing.
    StartAgain(1min);
    EXPECT_FALSE(Preferences::HasKey(SessionManager::kLegacyLastPauseTimeKey));
    EXPECT_FALSE(Preferences::HasKey(SessionManager::kLegacyOpenCountKey));
    EXPECT_EQ(SessionManager::LastPauseTime(), kStart - 2h);
    EXPECT_EQ(SessionManager::SessionCount(), 7);
}

TEST_F(SessionTest, StoredTimesThatDoNotParseCountAsAbsent) {
    Preferences::SetString(SessionManager::kFirstOpenTimeKey, "not a time");
    // Digits alone are not enough: this number does not fit into 64 bits. Both values are treated
    // as missing, and the current time is written over them.
    Preferences::SetString(SessionManager::kLastOpenTimeKey, "99999999999999999999");
    SessionManager::InitTimes();
    EXPECT_EQ(SessionManager::FirstOpenTime(), kStart);
    EXPECT_EQ(SessionManager::TimeSinceLastOpen, Ticks(0));
    EXPECT_EQ(Preferences::GetString(SessionManager::kFirstOpenTimeKey), kStartText);
}

TEST_F(SessionTest, StoredValuesAreOnDiskAtOnce) {
    TestSupport::TempDir dir;
    Engine::Storage::SetPersistentRoot(dir.path());
    SessionManager::InitTimes();
    // A second store opened on the same file sees what has reached the disk, so InitTimes must
    // have saved without waiting for an explicit flush or the end of the process.
    Engine::PreferenceStore onDisk(dir.path() / Preferences::kFileName);
    EXPECT_EQ(onDisk.GetString(SessionManager::kLastOpenTimeKey), kStartText);
    // The root is put back before the temporary folder goes out of scope.
    Engine::Storage::ResetRoots();
}

TEST(SessionTimeConversions, EpochSecondsRoundTripAndRoundHalvesToEven) {
    // The values below include times before the epoch. The outermost are the first second of year
    // 1 and the last second of year 9999.
    EXPECT_EQ(SessionManager::FromEpochTime(0), SessionTime::UnixEpoch());
    for (int64_t s : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1704067200}, int64_t{-62135596800},
                      int64_t{253402300799}})
        EXPECT_EQ(SessionManager::ToEpochTime(SessionManager::FromEpochTime(s)), s) << s;
    const DateTime epoch = SessionTime::UnixEpoch();
    // Halves go to the even second, so 1.5 and 2.5 both give 2 and -1.5 gives -2. Other fractions
    // go to the nearest: 2.6 gives 3, 0.4 and -0.4 give 0.
    EXPECT_EQ(SessionManager::ToEpochTime(epoch + 1500ms), 2);
    EXPECT_EQ(SessionManager::ToEpochTime(epoch + 2500ms), 2);
    EXPECT_EQ(SessionManager::ToEpochTime(epoch + 2600ms), 3);
    EXPECT_EQ(SessionManager::ToEpochTime(epoch + 400ms), 0);
    EXPECT_EQ(SessionManager::ToEpochTime(epoch - 1500ms), -2);
    EXPECT_EQ(SessionManager::ToEpochTime(epoch - 400ms), 0);

    DateTime parsed;
    EXPECT_TRUE(SessionTime::FromBinaryText(kStartText, parsed));
    EXPECT_EQ(parsed, kStart);
    // MinValue has zero ticks, so only the 2^62 part is left.
    EXPECT_EQ(SessionTime::ToBinaryText(SessionTime::MinValue()), "4611686018427387904");
    // The whole text has to be a number: trailing letters and a leading space are refused.
    for (const char* bad : {"", "12a", " 5", "4611686018427387903x"})
        EXPECT_FALSE(SessionTime::FromBinaryText(bad, parsed));
}
