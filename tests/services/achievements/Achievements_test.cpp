/*
 * Drives achievements and leaderboards from the game's calls through the report queue to the
 * service, and from there back into the saved files. Answers are held, so a test can look at the
 * state after a report went out and before it is confirmed, then release the answer. Each stored
 * value carries a confirmed flag; the tests pin down when a report is sent, when a flag turns true
 * and what is written to disk. Store work runs on a worker, so files are read only after a wait or
 * flush, or while that worker is held.
 */
#include "services/achievements/Achievements.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/sdk/GameServiceClient.h"
#include "engine/storage/Storage.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/storage/FileStorage.h"
#include "services/achievements/AchievementsAndLeaderboardsSystem.h"
#include "services/achievements/ConfirmedValueStore.h"
#include "services/achievements/GameServices.h"
#include "services/achievements/Leaderboards.h"
#include "tests/services/ServicesFixture.h"

namespace {

using Engine::Sdk::GameServiceClient;
using Keltra::AchievementsAndLeaderboards::Achievements;
using Keltra::AchievementsAndLeaderboards::AchievementsAndLeaderboardsSystem;
using Keltra::AchievementsAndLeaderboards::Leaderboards;
using Keltra::GameServicesLogic::GameServices;
using Keltra::Storage::Files::FileStorage;

// Separates name, value and confirmed flag in a saved line. It is a string of its own because a
// hex escape takes in the hex digits after it: written as one literal, the F and a of "False"
// would become part of the escape.
const std::string US = "\x1f";

// The game's provider over the stand-in service with its answers held, on real files in a temporary root.
class AchievementsTest : public ServicesTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // The root must point at the temporary folder before a store is started or a file is
        // written, or the test would touch the real save location.
        Engine::Storage::SetPersistentRoot(dir.path());
        Keltra::Settings::SettingsManager::InitWith({"settings/AchievementsAndLeaderboardsSystemSettings",
                                                     "settings/GpgSettings",
                                                     "settings/GpgAchievementsAndLeaderboardsSettings"});
        Keltra::MainThreads::MainThreadQueue::Init();
        // With answers held, a report stays in flight until Answer is called, which is what lets
        // the tests look at the queue.
        GameServiceClient::SetHoldCallbacks(true);
    }
    void TearDown() override {
        // Both stores finish their work while the services and the temporary root still exist.
        // Reset first, and a late save could land outside the test's folder.
        Achievements::store().WaitIdle();
        Leaderboards::store().WaitIdle();
        Fixture::TearDown();
        Engine::Storage::ResetRoots();
    }
    // Start-up as the hooks run it, signed in, both files loaded.
    void Start(bool signIn = true) {
        GameServices::InitializeAndRegisterProvider();
        AchievementsAndLeaderboardsSystem::Init();
        if (signIn) Answer();
        Achievements::store().WaitIdle();
        Leaderboards::store().WaitIdle();
    }
    // Delivers the held answers one by one, each handled on the main thread.
    void Answer(int count = -1) {
        for (int i = 0; count < 0 || i < count; ++i) {
            if (GameServiceClient::Deliver(1) == 0) break;
            Frames(2);
        }
    }
    // Lists reports as service id and value in the order sent, such as "ach_killpolice 100" for
    // KillPolice. A report still waiting in the queue is not in it.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const auto& r : GameServiceClient::Reports()) sent.push_back(r.id + " " + r.value);
        return sent;
    }
    static std::string File(const char* name) {
        std::string text;
        FileStorage::ReadString(name, text);
        return text;
    }
    void Restart() {
        Achievements::store().WaitIdle();
        Leaderboards::store().WaitIdle();
        Achievements::ResetForTesting();
        Leaderboards::ResetForTesting();
        GameServices::ResetForTesting();
        AchievementsAndLeaderboardsSystem::ResetForTesting();
        GameServiceClient::ResetForTesting();
        GameServiceClient::SetHoldCallbacks(true);
    }

    TestSupport::TempDir dir;
};

// Seven calls lead to five reports. The second Unlock and the second leaderboard 10 repeat a
// confirmed value and are not sent, while 40 after a confirmed 60 is sent and replaces it.
TEST_F(AchievementsTest, StoreRulesForRepeatsLowerProgressAndLeaderboardBests) {
    Start();
    Achievements::Unlock("KillPolice");
    Answer();
    Achievements::Unlock("KillPolice");
    Achievements::UpdateProgress("KillEnemies", 60);
    Answer();
    // A lower value from the game counts as a real change here. That differs from a lower value
    // arriving in a confirmation, which the next test shows being ignored.
    Achievements::UpdateProgress("KillEnemies", 40);
    Answer();
    Leaderboards::Update("MostKills", 10);
    Answer();
    Leaderboards::Update("MostKills", 10);
    Leaderboards::Update("MostKills", 11);
    Answer();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"ach_killpolice 100", "ach_killenemies 60",
                                                "ach_killenemies 40", "lb_mostkills 10", "lb_mostkills 11"}));
    EXPECT_TRUE(Achievements::GetConfirmationState("KillPolice"));
    EXPECT_DOUBLE_EQ(Achievements::GetProgress("KillEnemies"), 40);
    EXPECT_DOUBLE_EQ(Leaderboards::GetProgress("MostKills"), 11);
    EXPECT_TRUE(Leaderboards::GetConfirmationState("MostKills"));
}

// A confirmation of 90 arriving after the unlock was queued must not overwrite 100, and the failed unlock
// stays unconfirmed for the next start.
TEST_F(AchievementsTest, ALateLowerConfirmationNeverLowersTheStoredValue) {
    Start();
    Achievements::UpdateProgress("KillPolice", 90);
    // A report takes the mode in force when it goes out. The 90 is already in flight and succeeds;
    // the unlock leaves the queue only after that answer, so it meets the failure.
    GameServiceClient::SetReportMode({GameServiceClient::Mode::Kind::Fail, 50});
    Achievements::Unlock("KillPolice");
    EXPECT_EQ(GameServices::queued(), 1);
    // Delivers both answers: first the success for 90, which finds 100 stored and leaves it alone,
    // then the failure for 100, which leaves the flag false.
    Answer();
    EXPECT_DOUBLE_EQ(Achievements::GetProgress("KillPolice"), 100);
    EXPECT_FALSE(Achievements::GetConfirmationState("KillPolice"));
    // Forces the pending save to disk, so the file read on the next line holds the final state.
    Achievements::store().Flush();
    EXPECT_EQ(File(Achievements::kFile), "KillPolice" + US + "100" + US + "False\n");
}

TEST_F(AchievementsTest, ScoresAreWholeAndTheWholeScoreConfirmsAFraction) {
    struct Case {
        double value;
        // The fraction is cut towards zero, so -3.7 gives -3 where rounding down would give -4.
        // NaN becomes 0 and values beyond the range stop at its ends, because converting such
        // doubles directly to an integer is undefined in C++.
        int64_t score;
    } cases[] = {{12.9, 12}, {-3.7, -3}, {std::nan(""), 0}, {1e30, INT64_MAX}, {-1e30, INT64_MIN}};
    for (const Case& c : cases) EXPECT_EQ(GameServices::ToScore(c.value), c.score) << c.value;
    Start();
    Leaderboards::Update("MostKills", 12.9);
    Answer();
    // The service was told 12 for 12.9, so 12 counts as confirmed already: this call sends
    // nothing, and the stored value ends as 12.
    Leaderboards::Update("MostKills", 12);
    EXPECT_EQ(Sent(), std::vector<std::string>{"lb_mostkills 12"});
    EXPECT_DOUBLE_EQ(Leaderboards::GetProgress("MostKills"), 12);
    EXPECT_TRUE(Leaderboards::GetConfirmationState("MostKills"));
}

TEST_F(AchievementsTest, UnconfirmedValuesAreSentAgainTenSecondsAfterARestart) {
    // The folder is made by hand because the file has to exist before Start loads it.
    FileStorage::CreateDirectory(Achievements::kFolder);
    FileStorage::SaveString(Achievements::kFile, "KillPolice" + US + "100" + US + "False\nEarnMoney" + US +
                                                     "10" + US + "False\nHoldMoney" + US + "20" + US +
                                                     "True\n");
    Start();
    // The two runs bracket the ten-second delay: nothing at about 9.5 s, the resend by about 10.1
    // s.
    RunSeconds(9.5);
    EXPECT_TRUE(Sent().empty());
    RunSeconds(0.6);
    // The second unconfirmed value goes out only once the first is answered, so both appear in
    // Sent only after this drain. HoldMoney was saved as True and is not sent.
    Answer();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"ach_killpolice 100", "ach_earnmoney 10"}));
    EXPECT_TRUE(Achievements::GetConfirmationState("KillPolice"));
    EXPECT_TRUE(Achievements::GetConfirmationState("EarnMoney"));
}

// Damaged lines are skipped and logged, the file is kept beside itself before a save replaces it; a
// leaderboard flag that is no word of ours reads as unconfirmed.
TEST_F(AchievementsTest, DamagedLinesAreSkippedAndTheFileIsKept) {
    FileStorage::CreateDirectory(Achievements::kFolder);
    // One good line, then three kinds of damage: a missing third field, a value that is no number,
    // and a flag that is neither True nor False. Only KillPolice survives in the list.
    const std::string damaged = "KillPolice" + US + "50" + US + "True\nShort" + US + "3\nBad" + US + "x" +
                                US + "True\nOdd" + US + "5" + US + "maybe\n";
    FileStorage::SaveString(Achievements::kFile, damaged);
    FileStorage::SaveString(Leaderboards::kFile, "MostKills" + US + "7" + US + "maybe\n");
    Start();
    EXPECT_EQ(Achievements::GetUpdatedList(), std::vector<std::string>{"KillPolice"});
    EXPECT_EQ(File("AchievementsAndLeaderboards/AchievementsData.txt.damaged-1"), damaged);
    EXPECT_DOUBLE_EQ(Leaderboards::GetProgress("MostKills"), 7);
    EXPECT_FALSE(Leaderboards::GetConfirmationState("MostKills"));
    // The leaderboard line with the same odd flag is accepted as unconfirmed, so that file does
    // not count as damaged and gets no copy.
    EXPECT_FALSE(FileStorage::FileExists("AchievementsAndLeaderboards/LeaderboarsData.txt.damaged-1"));
}

// Values stored while the file still loads on its worker merge with it: the higher wins, nothing is saved
// before the load finished, and an unconfirmed confirmation never loses the file's value.
TEST_F(AchievementsTest, UpdatesDuringASlowLoadMergeWithTheFile) {
    FileStorage::CreateDirectory(Achievements::kFolder);
    FileStorage::SaveString(Achievements::kFile, "KillPolice" + US + "60" + US + "True\nEarnMoney" + US +
                                                     "30" + US + "True\nHoldMoney" + US + "20" + US +
                                                     "False\n");
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> reached;
    // Stops the loading worker just before the merge and tells the test it got there. A promise
    // can be set once only, so the hook fits a single load, and the wait for the store below ends
    // before these captured locals go away.
    Achievements::store().beforeMergeHook = [&] {
        reached.set_value();
        released.wait();
    };
    // Without a provider nothing can be confirmed, so a True flag at the end can only come from
    // the file.
    Achievements::Init(nullptr);
    // Makes the three updates fall in the window before the merge; without this wait their timing
    // against the worker would be left to chance.
    reached.get_future().wait();
    Achievements::UpdateProgress("KillPolice", 40);
    Achievements::UpdateProgress("EarnMoney", 80);
    Achievements::UpdateProgress("PlayDays", 10);
    EXPECT_FALSE(FileStorage::FileExists("AchievementsAndLeaderboards/AchievementsData.txt.damaged-1"));
    // Read while the worker is still blocked. That it differs from the final text shows the save
    // came after the merge.
    const std::string before = File(Achievements::kFile);
    release.set_value();
    Achievements::store().WaitIdle();
    // The file's 60 beats the 40 set in memory and keeps its True flag. For EarnMoney the new 80
    // beats 30 and takes the unconfirmed flag with it.
    EXPECT_DOUBLE_EQ(Achievements::GetProgress("KillPolice"), 60);
    EXPECT_TRUE(Achievements::GetConfirmationState("KillPolice"));
    EXPECT_DOUBLE_EQ(Achievements::GetProgress("EarnMoney"), 80);
    EXPECT_FALSE(Achievements::GetConfirmationState("EarnMoney"));
    // Names from the file keep their order and PlayDays, known only in memory, is added last.
    EXPECT_EQ(File(Achievements::kFile), "KillPolice" + US + "60" + US + "True\nEarnMoney" + US + "80" + US +
                                             "False\nHoldMoney" + US + "20" + US + "False\nPlayDays" + US +
                                             "10" + US + "False\n");
    EXPECT_NE(before, File(Achievements::kFile));
}

TEST_F(AchievementsTest, WithoutAProviderChangesAreLoadedKeptAndSaved) {
    FileStorage::CreateDirectory(Achievements::kFolder);
    FileStorage::SaveString(Achievements::kFile, "KillPolice" + US + "100" + US + "True\n");
    // No provider is registered first, so the change is stored as unconfirmed and only the file
    // shows it.
    AchievementsAndLeaderboardsSystem::Init();
    Achievements::UpdateProgress("EarnMoney", 5);
    Achievements::store().WaitIdle();
    EXPECT_EQ(File(Achievements::kFile),
              "KillPolice" + US + "100" + US + "True\nEarnMoney" + US + "5" + US + "False\n");
}

TEST_F(AchievementsTest, ReportsGoOneAtATimeAndAStalledOneTimesOut) {
    Start();
    // Past the start's resend, which would send EarnMoney again behind the stalled report.
    RunSeconds(10.5);
    // The first report goes out at once and the other two wait, each distinct value keeping its
    // own place rather than being folded into the latest.
    Achievements::UpdateProgress("KillPolice", 10);
    Achievements::UpdateProgress("KillPolice", 20);
    Achievements::UpdateProgress("KillPolice", 30);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(GameServices::queued(), 2);
    // Handling one answer frees the slot, and the report for 20 goes out with its own answer still
    // held.
    Answer(1);
    EXPECT_EQ(Sent().size(), 2u);
    Answer();
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"ach_killpolice 10", "ach_killpolice 20", "ach_killpolice 30"}));

    GameServiceClient::SetReportMode({GameServiceClient::Mode::Kind::Never, 0});
    Achievements::UpdateProgress("EarnMoney", 10);
    // EarnMoney has gone out as never answering, so switching the mode back affects only
    // HoldMoney, which waits behind it.
    GameServiceClient::SetReportMode({GameServiceClient::Mode::Kind::Ok, 50});
    Achievements::UpdateProgress("HoldMoney", 20);
    EXPECT_EQ(GameServices::inFlight(), "EarnMoney");
    // The stalled report still holds the slot after 29.5 s and has lost it after 30.1 s, which
    // brackets a time-out of thirty seconds.
    RunSeconds(29.5);
    EXPECT_EQ(GameServices::inFlight(), "EarnMoney");
    RunSeconds(0.6);
    EXPECT_EQ(GameServices::inFlight(), "HoldMoney");
    Answer();
    // A timed-out report leaves its value unconfirmed, while the one behind it proceeds as usual.
    EXPECT_FALSE(Achievements::GetConfirmationState("EarnMoney"));
    EXPECT_TRUE(Achievements::GetConfirmationState("HoldMoney"));
}

// Signed out, a deferred report is dropped; the ones behind it are not left stalled.
TEST_F(AchievementsTest, ADroppedReportDoesNotStallTheQueue) {
    Start();
    Achievements::UpdateProgress("KillPolice", 10);
    Achievements::UpdateProgress("EarnMoney", 10);
    Achievements::UpdateProgress("HoldMoney", 10);
    // One report is in flight and two are queued at this point. Handling the first answer while
    // signed out empties the queue instead of leaving it blocked.
    GameServiceClient::SignOut();
    Answer();
    EXPECT_EQ(GameServices::queued(), 0);
    EXPECT_EQ(GameServices::inFlight(), "");
    Achievements::UpdateProgress("PlayDays", 10);
    // The one report is KillPolice, sent before the sign-out. PlayDays, updated while signed out,
    // is not sent either.
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(AchievementsTest, LoginAndIdListsAndScreens) {
    // Done before Start so that the provider builds its id list from this record. A name listed
    // twice keeps its first id.
    Keltra::Settings::SettingsManager::UpdateSettingsInstance(
        "GpgAchievementsAndLeaderboardsSettings",
        R"({"achievements": [{"name": "A", "googleId": "first"}, {"name": "A", "googleId": "second"}]})");
    Start(false);
    // The achievements start even though the sign-in has not been answered yet.
    ASSERT_TRUE(Achievements::started());
    EXPECT_EQ(GameServices::instance()->achievementIds().at("A"), "first");
    EXPECT_TRUE(GameServices::instance()->Login());
    Answer();
    EXPECT_TRUE(GameServices::instance()->IsAuthenticated());
    // Login returns false once signed in and starts no new request, which is why nothing is held
    // afterwards.
    EXPECT_FALSE(GameServices::instance()->Login());
    EXPECT_EQ(GameServiceClient::heldCount(), 0);
    // A name without an id in the settings produces no report.
    GameServices::instance()->UnlockAchievement("Unknown");
    EXPECT_TRUE(Sent().empty());
    Achievements::Open();
    EXPECT_EQ(GameServiceClient::Screens(), std::vector<std::string>{"achievements"});
}

}  // namespace
