/*
 * Covers the path from a game event to a counter, from the counter to its file on disk, and from
 * the counter to achievements and leaderboards. StatisticsTest gives each test a temporary folder
 * and in-memory preferences, and BindingTest adds settings and the two services on top. Bindings
 * have to be set up before the counters change, because progress is reported on an update. Saves
 * run in the background, so a test waits for them before it reads a file or tears down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/Preferences.h"
#include "engine/storage/Storage.h"
#include "framework/contracts/IMissionInfo.h"
#include "framework/currencies/OnCurrencyUpdatedEventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEventArgs.h"
#include "framework/storage/FileStorage.h"
#include "services/achievements/Achievements.h"
#include "services/achievements/ConfirmedValueStore.h"
#include "services/achievements/GpgSettings.h"
#include "services/achievements/Leaderboards.h"
#include "services/statistics/StatToAchievementsAndLeaderboardsBindingManager.h"
#include "services/statistics/StatisticsManager.h"
#include "services/statistics/TolvaranGameStatistics.h"
#include "tests/services/ServicesFixture.h"

namespace {

using Keltra::AchievementsAndLeaderboards::Achievements;
using Keltra::AchievementsAndLeaderboards::Leaderboards;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Statistics::StatisticsManager;
using Keltra::StatisticsToAchievementsAndLeaderboardsBinding::StatToAchievementsAndLeaderboardsBindingManager;
using Keltra::Storage::Files::FileStorage;
using Keltra::TolvaranStatistics::PlayingDaysStatHandler;
using Keltra::TolvaranStatistics::TolvaranGameStatistics;

// Separates name from value in the statistics files. It is a string of its own because a hex
// escape swallows the hex digits that follow: "\x1f4" would be read as one character, not as the
// separator and a 4.
const std::string US = "\x1f";

class StatisticsTest : public ServicesTest::Fixture {
protected:
    // The base goes first, then storage is pointed at the temporary folder, so the files a test
    // writes stay out of the real persistent data.
    void SetUp() override {
        Fixture::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Preferences::UseInMemoryStore();
    }
    void TearDown() override {
        // Pending writes must end while the storage root still points at the temporary folder.
        // Resetting the roots first could let a late write land elsewhere, so ResetRoots comes
        // last.
        StatisticsManager::WaitForSave();
        Achievements::store().WaitIdle();
        Leaderboards::store().WaitIdle();
        Fixture::TearDown();
        Engine::Storage::ResetRoots();
    }
    static std::string File(const std::string& name) {
        std::string text;
        FileStorage::ReadString(name, text);
        return text;
    }
    static int Int(const char* name) {
        // Starts at -1 so that a lookup that writes nothing cannot pass for a counter standing at
        // zero.
        int value = -1;
        StatisticsManager::GetIntStatValue(name, value);
        return value;
    }
    TestSupport::TempDir dir;
};

TEST_F(StatisticsTest, LoadedCountersCountOnAndFlagsNeverGoBack) {
    FileStorage::CreateDirectory(StatisticsManager::kFolder);
    FileStorage::SaveString(StatisticsManager::kIntFile, "Deaths" + US + "4\nKilledNpcs" + US + "17\n");
    StatisticsManager::Init();
    // Declaring a counter keeps the value loaded from the file, so one PlayerDied event takes
    // Deaths from 4 to 5. KilledNpcs is never declared here and still reads as 17.
    StatisticsManager::AddIntStat("Deaths", "PlayerDied");
    EventSystem::CallEvent("PlayerDied");
    EXPECT_EQ(Int("Deaths"), 5);
    EXPECT_EQ(Int("KilledNpcs"), 17);

    StatisticsManager::AddBoolStat("Flag", "");
    // The first update turns the flag on and raises the event. The repeat changes nothing and
    // false is ignored, so one event is counted and the flag stays true.
    StatisticsManager::UpdateBoolStat("Flag", true);
    StatisticsManager::UpdateBoolStat("Flag", true);
    StatisticsManager::UpdateBoolStat("Flag", false);
    bool flag = false;
    EXPECT_TRUE(StatisticsManager::GetBoolStatValue("Flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(std::count(raised.begin(), raised.end(), "StatisticsBoolStatUpdated"), 1);

    // Updating does not declare: an unknown name is dropped, and the lookup below still fails.
    StatisticsManager::UpdateIntStatCount("Undeclared", 5);
    int undeclared = 0;
    EXPECT_FALSE(StatisticsManager::GetIntStatValue("Undeclared", undeclared));
}

TEST_F(StatisticsTest, CountersWrapInUnsignedArithmeticAndFloatsRoundTrip) {
    StatisticsManager::AddIntStat("C", "");
    // INT_MAX plus 1 must give INT_MIN. Signed overflow is undefined in C++, so the addition has
    // to go through unsigned arithmetic.
    StatisticsManager::UpdateIntStatCount("C", INT_MAX);
    StatisticsManager::UpdateIntStatCount("C", 1);
    EXPECT_EQ(Int("C"), INT_MIN);
    StatisticsManager::AddFloatStat("F", "");
    StatisticsManager::UpdateFloatStatCount("F", 0.1f);
    // The float is written in its short form, 0.1, not with the extra digits that 0.1f has when
    // widened to double.
    EXPECT_EQ(StatisticsManager::GetSerializedFloatStats(), "F" + US + "0.1\n");
}

TEST_F(StatisticsTest, SavesAreDebouncedAndAChangeDuringAWriteWritesAgain) {
    StatisticsManager::AddIntStat("A", "");
    StatisticsManager::UpdateIntStatCount("A", 1);
    // The second change comes 0.1 s after the first, inside the save delay, so both end up in one
    // write that holds 2.
    RunSeconds(0.1);
    StatisticsManager::UpdateIntStatCount("A", 1);
    StatisticsManager::WaitForSave();
    EXPECT_EQ(StatisticsManager::writeCount(), 1);
    EXPECT_EQ(File(StatisticsManager::kIntFile), "A" + US + "2\n");

    bool once = false;
    StatisticsManager::SetAfterCollectHookForTesting([&] {
        // exchange returns the old value, so the hook makes its change on the first pass alone.
        // Without that, every write would bring about another one.
        if (std::exchange(once, true)) return;
        // The main thread's change lands while the first write is under way.
        StatisticsManager::UpdateIntStatCount("A", 1);
    });
    StatisticsManager::UpdateIntStatCount("A", 1);
    StatisticsManager::WaitForSave();
    // One write from the first half, one for the change to 3, and one more because the hook raised
    // the counter to 4 during that write.
    EXPECT_EQ(StatisticsManager::writeCount(), 3);
    EXPECT_EQ(File(StatisticsManager::kIntFile), "A" + US + "4\n");
}

// Each file loads on its own: a bad line is skipped, a duplicate keeps its first value, the damaged file is
// kept beside itself, and the next save writes the good lines.
TEST_F(StatisticsTest, ABadLineInEachFileCostsOnlyThatLine) {
    FileStorage::CreateDirectory(StatisticsManager::kFolder);
    // The bad lines cover a value that does not parse, a line without a separator, a repeated name
    // and a decimal comma. For the repeated I, 3 stays and 9 is dropped.
    const struct {
        const char* file;
        std::string text;
    } files[] = {{StatisticsManager::kBoolFile, "B" + US + "True\nBroken" + US + "x\n"},
                 {StatisticsManager::kIntFile, "I" + US + "3\nBroken" + US + "x\nNoValue\nI" + US + "9\n"},
                 {StatisticsManager::kFloatFile, "F" + US + "1.5\nBroken" + US + "1,5\n"}};
    for (const auto& f : files) FileStorage::SaveString(f.file, f.text);
    StatisticsManager::Init();
    // The copy holds the original text in full, bad lines included, so nothing is lost when the
    // next save replaces the file.
    for (const auto& f : files) EXPECT_EQ(File(std::string(f.file) + ".damaged-1"), f.text) << f.file;
    EXPECT_EQ(StatisticsManager::GetSerializedBoolStats(), "B" + US + "True\n");
    EXPECT_EQ(StatisticsManager::GetSerializedIntStats(), "I" + US + "3\n");
    EXPECT_EQ(StatisticsManager::GetSerializedFloatStats(), "F" + US + "1.5\n");
    StatisticsManager::AddIntStat("I", "");
    // The loaded 3 plus 1 gives 4, and the rewritten file no longer has the bad lines.
    StatisticsManager::UpdateIntStatCount("I", 1);
    StatisticsManager::WaitForSave();
    EXPECT_EQ(File(StatisticsManager::kIntFile), "I" + US + "4\n");
}

class BindingTest : public StatisticsTest {
protected:
    void SetUp() override {
        StatisticsTest::SetUp();
        // Settings must be in place before the two services start. Waiting for both stores then
        // lets their start-up work finish before a test reports progress.
        Keltra::Settings::SettingsManager::InitWith(
            {"settings/AchievementsAndLeaderboardsSystemSettings",
             "settings/StatisticsToAchievementsAndLeaderboardsBindingSettings"});
        Achievements::Init(nullptr);
        Leaderboards::Init(nullptr);
        Achievements::store().WaitIdle();
        Leaderboards::store().WaitIdle();
    }
    void Bind(const std::string& json) {
        // The new settings go in before Init, which builds the bindings from them.
        Keltra::Settings::SettingsManager::UpdateSettingsInstance(
            "StatisticsToAchievementsAndLeaderboardsBindingSettings", json);
        StatToAchievementsAndLeaderboardsBindingManager::Init();
    }
};

TEST_F(BindingTest, CountersReportProgressThenUnlockAndFeedTheFirstLeaderboard) {
    Bind(R"({"achievementBindings": [
        {"statName": "KilledPolice", "isIntStat": true, "achievements": [{"achievementName": "A", "targetIntValue": 10},
                                                                        {"achievementName": "Z", "targetIntValue": 0}]},
        {"statName": "Flag", "isBoolStat": true, "achievements": [{"achievementName": "F"}]}],
      "leaderboardBindings": [{"statName": "KilledPolice", "leaderboardName": "L1", "isIntStat": true},
                              {"statName": "KilledPolice", "leaderboardName": "L2", "isIntStat": true}]})");
    StatisticsManager::AddIntStat("KilledPolice", "");
    // Adding 0 still counts as an update, and 0 already meets the target of Z, so it unlocks here.
    StatisticsManager::UpdateIntStatCount("KilledPolice", 0);
    EXPECT_TRUE(Achievements::IsUnlocked("Z"));
    std::vector<double> progress;
    for (int i = 1; i <= 11; ++i) {
        StatisticsManager::UpdateIntStatCount("KilledPolice", 1);
        // Progress is the count as a percentage of the target 10: a count of 1 gives 10, 9 gives
        // 90 and 10 gives 100. The eleventh kill stays at 100.
        progress.push_back(Achievements::GetProgress("A"));
    }
    EXPECT_NEAR(progress[0], 10, 1e-4);
    EXPECT_NEAR(progress[8], 90, 1e-4);
    EXPECT_DOUBLE_EQ(progress[9], 100);
    EXPECT_DOUBLE_EQ(progress[10], 100);
    // A leaderboard takes the raw count, 11, not a percentage. L2 is bound to the same statistic
    // but gets no update, as the first binding wins.
    EXPECT_DOUBLE_EQ(Leaderboards::GetProgress("L1"), 11);
    EXPECT_EQ(Leaderboards::GetEventUpdatedList(), std::vector<std::string>{"L1"});
    StatisticsManager::AddBoolStat("Flag", "");
    StatisticsManager::UpdateBoolStat("Flag", false);
    EXPECT_FALSE(Achievements::IsUnlocked("F"));
    StatisticsManager::UpdateBoolStat("Flag", true);
    EXPECT_TRUE(Achievements::IsUnlocked("F"));
}

// Smallest mission that can carry a type. The event holds a bare pointer to it, so it must outlive
// the call.
struct Mission : Keltra::Missions::IMissionInfo {
    std::string type;
    std::string MissionType() const override { return type; }
};

TEST_F(BindingTest, TheGameStatisticsFollowTheirEvents) {
    Bind("{}");
    TolvaranGameStatistics::DeclareStatistics();
    // A kill by someone other than the player leaves the counters at zero, as the totals further
    // down show.
    EventSystem::CallEvent("HumanKilled", UnitKilledEventArgs("Police", "Driver", {}));
    const int raisedBefore =
        static_cast<int>(std::count(raised.begin(), raised.end(), "StatisticsIntStatUpdated"));
    EXPECT_GE(raisedBefore, 4);
    struct Kill {
        const char* unit;
        const char* instigator;
    } kills[] = {{"Police", "Player"}, {"Pedestrian", "Player"}, {"Enemy", "Player"}, {"Police", "Driver"}};
    for (const Kill& k : kills)
        EventSystem::CallEvent("HumanKilled", UnitKilledEventArgs(k.unit, k.instigator, {}));
    // The payload has the wrong type for this event and must be ignored, so the total stays at the
    // three kills made by the player.
    EventSystem::CallEvent("HumanKilled", EventArgs<int>(3));
    EXPECT_EQ(Int("KilledNpcs"), 3);
    EXPECT_EQ(Int("KilledPolice"), 1);
    EXPECT_EQ(Int("KilledPedestrians"), 1);
    EXPECT_EQ(Int("KilledEnemies"), 1);

    using Keltra::Currencies::OnCurrencyUpdatedEventArgs;
    // The arguments are the name, the new amount and the previous one. Gains of 500 and 100 add up
    // to 600 and the loss of 200 is not subtracted. The maximum stays at 3500 because the later
    // amounts are lower.
    EventSystem::CallEvent("CurrencyUpdated", OnCurrencyUpdatedEventArgs("Money", 3500, 3000, ""));
    EventSystem::CallEvent("CurrencyUpdated", OnCurrencyUpdatedEventArgs("Money", 3300, 3500, ""));
    EventSystem::CallEvent("CurrencyUpdated", OnCurrencyUpdatedEventArgs("Money", 3400, 3300, ""));
    EXPECT_EQ(Int("MoneyEarned"), 600);
    EXPECT_EQ(Int("MaxMoneyInAccount"), 3500);

    Mission airfield;
    airfield.type = "airfield";
    EventSystem::CallEvent("MissionCompleted", EventArgs<Keltra::Missions::IMissionInfo*>(&airfield));
    EventSystem::CallEvent("MissionCompleted", EventArgs<int>(1));
    EXPECT_EQ(Int("FinishedAirfieldMissions"), 1);
    EXPECT_EQ(Int("FinishedMainMissions"), 0);

    // Starts as true so that the check for false passes only if the lookup really wrote the
    // declared value.
    bool opened = true;
    EventSystem::CallEvent("MenuButtonClicked", ButtonNameEventArgs("ButtonPlay"));
    StatisticsManager::GetBoolStatValue("OpenedSettings", opened);
    EXPECT_FALSE(opened);
    EventSystem::CallEvent("MenuButtonClicked", ButtonNameEventArgs("ButtonOpenOptions"));
    StatisticsManager::GetBoolStatValue("OpenedSettings", opened);
    EXPECT_TRUE(opened);
    const auto lines = StatisticsManager::Describe();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "stat OpenedSettings = True");
    EXPECT_EQ(lines[2], "stat MoneyEarned = 600");
}

TEST_F(BindingTest, EveryBoundNameHasAServiceIdAndEveryIdIsBound) {
    Keltra::Settings::SettingsManager::InitWith(
        {"settings/GpgAchievementsAndLeaderboardsSettings",
         "settings/StatisticsToAchievementsAndLeaderboardsBindingSettings"});
    using Keltra::GameServicesLogic::GpgAchievementsAndLeaderboardsSettings;
    using Keltra::StatisticsToAchievementsAndLeaderboardsBinding::
        StatisticsToAchievementsAndLeaderboardsBindingSettings;
    const auto* ids = GpgAchievementsAndLeaderboardsSettings::instance;
    const auto* bindings = StatisticsToAchievementsAndLeaderboardsBindingSettings::instance;
    ASSERT_TRUE(ids && bindings);
    // The prefixes keep an achievement and a leaderboard of the same name apart. Sets also fold a
    // name bound to several statistics into one entry.
    std::set<std::string> bound, listed;
    for (const auto& b : bindings->achievementBindings)
        for (const auto& a : b.achievements) bound.insert("ach:" + a.achievementName);
    for (const auto& b : bindings->leaderboardBindings) bound.insert("lb:" + b.leaderboardName);
    for (const auto& e : ids->achievements) listed.insert("ach:" + e.name);
    for (const auto& e : ids->leaderboards) listed.insert("lb:" + e.name);
    EXPECT_EQ(bound, listed);
    // Two empty sets would be equal too, so the size makes sure that both lists were loaded.
    EXPECT_EQ(bound.size(), 14u);
}

// The streak over (previous start, now, stored day marker).
TEST_F(StatisticsTest, PlayDaysStreak) {
    using namespace std::chrono;
    using Keltra::Sessions::DateTime;
    using Keltra::Sessions::Ticks;
    // The tenth of the month at 20:00 UTC, which is why the marker is expected to end at 10.
    const DateTime day10 = time_point_cast<Ticks>(sys_days(2026y / 12 / 10) + 20h);
    struct Start {
        hours since;
        DateTime now;
    };
    struct Case {
        const char* what;
        // Day stored by the previous start; 0 means that none is stored.
        int marker;
        std::vector<Start> starts;
        int streak;
    } cases[] = {
        {"first start ever", 0, {{0h, day10}}, 1},
        {"next UTC day under 48 h", 9, {{10h, day10}}, 2},
        {"50 h later", 8, {{50h, day10}}, 1},
        {"50 h later, then again that day", 8, {{50h, day10}, {1h, day10 + 1h}}, 1},
        {"the same day twice", 10, {{2h, day10}}, 1},
    };
    for (const Case& c : cases) {
        StatisticsManager::ResetForTesting();
        Engine::Preferences::DeleteAll();
        StatisticsManager::AddIntStat("PlayingDaysInARow", "");
        if (c.marker) {
            // A stored marker implies an earlier start, so the streak begins at 1. Marker 9 with
            // 10 h since the last start makes it 2, while 50 h sets it back to 1.
            StatisticsManager::UpdateIntStatCount("PlayingDaysInARow", 1);
            Engine::Preferences::SetInt(PlayingDaysStatHandler::kLastPlayDayKey, c.marker);
        }
        // In the row with two starts, the second must see the marker 10 left by the first, not the
        // 8 it began with. That makes it the same day, and the streak stays at 1.
        for (const Start& s : c.starts) PlayingDaysStatHandler::Step(duration_cast<Ticks>(s.since), s.now);
        EXPECT_EQ(Int("PlayingDaysInARow"), c.streak) << c.what;
        EXPECT_EQ(Engine::Preferences::GetInt(PlayingDaysStatHandler::kLastPlayDayKey), 10) << c.what;
    }
}

}  // namespace
