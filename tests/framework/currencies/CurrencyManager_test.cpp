/*
 * The tests drive CurrencyManager through its static calls and check amounts in memory, events
 * raised and exact bytes on disk. The fixture points storage at a temporary folder and leaves
 * CurrencyManager::Init to each test, so files can be planted before loading. A change is held in
 * memory until the saver's next pass, about a second later, and RunSeconds moves time to either
 * side of that pass. Pause, quit and WaitForSave write at once. On disk, each currency is a
 * four-byte little-endian file, and savedCurrencies.txt lists the names one per line.
 */
#include "framework/currencies/CurrencyManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Storage.h"
#include "engine/tasks/Tasks.h"
#include "framework/currencies/OnCurrencyRegisteredEventArgs.h"
#include "framework/currencies/OnCurrencyUpdatedEventArgs.h"
#include "framework/events/EventSystem.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/storage/FileStorage.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using Keltra::Currencies::CurrencyManager;
using Keltra::Currencies::OnCurrencyRegisteredEventArgs;
using Keltra::Currencies::OnCurrencyUpdatedEventArgs;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::Storage::Files::FileStorage;

// Release builds write no class log lines.
#ifdef TOLVARAN_RELEASE
constexpr bool kClassLogs = false;
#else
constexpr bool kClassLogs = true;
#endif

namespace {

// Sits at file scope because the two listeners below are plain functions and have no object to
// store into. SetUp empties it, and tests empty it again to ignore earlier events.
struct Seen {
    std::vector<std::string> registered;
    // Holds copies of the records, so they can be checked after the raise has ended.
    std::vector<OnCurrencyUpdatedEventArgs> updated;
};
Seen seen;

// ArgsAs gives null for a record of another type, which is then ignored. A match is flattened to
// text such as "Money:3000".
void OnRegistered(const EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<OnCurrencyRegisteredEventArgs>(args))
        seen.registered.push_back(a->currencyName + ":" + std::to_string(a->startAmount));
}
void OnUpdated(const EventArgs<>* args) {
    if (auto* a = Keltra::Events::ArgsAs<OnCurrencyUpdatedEventArgs>(args)) seen.updated.push_back(*a);
}

class CurrencyTest : public TestSupport::RuntimeTest {
protected:
    // The root is switched before FileStorage::Init, so storage starts on the temporary folder and
    // not on the real one.
    void SetUp() override {
        RuntimeTest::SetUp();
        seen = {};
        Engine::Storage::SetPersistentRoot(dir.path());
        FileStorage::Init();
        EventSystem::RegisterEventListener(OtherGameEvents::CurrencyRegistered, Listener::Of(&OnRegistered));
        EventSystem::RegisterEventListener(OtherGameEvents::CurrencyUpdated, Listener::Of(&OnUpdated));
    }
    // The base teardown goes first and the roots are reset last, so a write made while the base
    // shuts down still lands in the temporary folder. The listeners must be taken off because the
    // bus outlives the fixture.
    void TearDown() override {
        RuntimeTest::TearDown();
        EventSystem::UnRegisterEventListener(OtherGameEvents::CurrencyRegistered,
                                             Listener::Of(&OnRegistered));
        EventSystem::UnRegisterEventListener(OtherGameEvents::CurrencyUpdated, Listener::Of(&OnUpdated));
        Engine::Storage::ResetRoots();
    }
    // An empty name gives the currency folder itself.
    fs::path Path(const std::string& name) const { return dir.path() / "KeltraFiles" / "Currencies" / name; }
    // A missing file reads as an empty string, so a match with non-empty bytes also proves that
    // the file exists.
    std::string Raw(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Creates the folder itself, because tests plant files before CurrencyManager::Init has run.
    // The temporary stream closes at the end of the statement, so the bytes are on disk on return.
    void WriteRaw(const std::string& name, const std::string& bytes) {
        fs::create_directories(Path(name).parent_path());
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // Ignores the result of the lookup. An unknown name therefore gives -1, which the failed call
    // writes, and not the initial 0.
    int32_t Amount(const std::string& name) {
        int32_t amount = 0;
        CurrencyManager::GetCurrencyAmount(name, amount);
        return amount;
    }
    // Plays a process restart. The old runtime ends first, which writes pending changes, and only
    // then are the amounts in memory dropped; the other way round would put the unsaved change at
    // risk.
    void Restart() {
        runtime.reset();
        CurrencyManager::ResetForTesting();
        runtime = std::make_unique<Engine::Runtime>(Options());
        FileStorage::Init();
        CurrencyManager::Init();
    }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(CurrencyTest, RegistrationOnAFreshInstallIsSavedAndHoldsAtTheNextStart) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 3000);
    EXPECT_EQ(Amount("Money"), 3000);
    EXPECT_EQ(seen.registered, std::vector<std::string>{"Money:3000"});
    // At 0.9 s the saver has not made its pass; 0.2 s more brings the total to 1.1 s and past it.
    RunSeconds(0.9);
    EXPECT_FALSE(fs::exists(Path("Money")));
    RunSeconds(0.2);
    // 3000 is 11 * 256 + 184, so the low byte b8 comes first and 0b second. The length 4 is needed
    // because the literal contains zero bytes, which would otherwise end the string.
    EXPECT_EQ(Raw("Money"), std::string("\xb8\x0b\x00\x00", 4));
    EXPECT_EQ(Raw("savedCurrencies.txt"), "Money\n");

    // No time runs after this change, so it survives only if ending the runtime writes it.
    CurrencyManager::AddCurrency("Money", 500);
    Restart();
    seen = {};
    // The saved 3000 + 500 wins over the starting amount, and a currency already loaded is not
    // announced as new.
    CurrencyManager::RegisterCurrency("Money", 3000);
    EXPECT_TRUE(seen.registered.empty());
    EXPECT_EQ(Amount("Money"), 3500);
}

TEST_F(CurrencyTest, AddAndRemoveFollowTheirClampsAndAnnounceOnlyChanges) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Gems", 100);
    // The check includes the exact amount: 100 covers 100 but not 101.
    EXPECT_FALSE(CurrencyManager::HasEnoughCurrency("Gems", 101));
    EXPECT_TRUE(CurrencyManager::HasEnoughCurrency("Gems", 100));

    EXPECT_TRUE(CurrencyManager::RemoveCurrency("Gems", 30, "Shop"));
    EXPECT_EQ(Amount("Gems"), 70);
    ASSERT_EQ(seen.updated.size(), 1u);
    EXPECT_EQ(seen.updated[0].currencyName, "Gems");
    EXPECT_EQ(seen.updated[0].currentAmount, 70);
    EXPECT_EQ(seen.updated[0].oldAmount, 100);
    EXPECT_EQ(seen.updated[0].source, "Shop");

    // Taking 500 from 70 stops at 0 and still succeeds. The amount changed, so this is the second
    // event.
    EXPECT_TRUE(CurrencyManager::RemoveCurrency("Gems", 500));
    EXPECT_EQ(Amount("Gems"), 0);
    EXPECT_EQ(seen.updated.size(), 2u);
    // Zero and negative amounts succeed but do nothing: removing -5 does not add 5, and the event
    // count stays at 2.
    EXPECT_TRUE(CurrencyManager::RemoveCurrency("Gems", -5));
    EXPECT_TRUE(CurrencyManager::AddCurrency("Gems", 0));
    EXPECT_TRUE(CurrencyManager::AddCurrency("Gems", -5));
    EXPECT_EQ(Amount("Gems"), 0);
    EXPECT_EQ(seen.updated.size(), 2u);

    // The first call goes from 0 to the int32 maximum and is announced. One more would overflow,
    // so the amount stays put and no fourth event follows.
    EXPECT_TRUE(CurrencyManager::AddCurrency("Gems", INT32_MAX));
    EXPECT_TRUE(CurrencyManager::AddCurrency("Gems", 1));
    EXPECT_EQ(Amount("Gems"), INT32_MAX);
    EXPECT_EQ(seen.updated.size(), 3u);

    seen = {};
    // Starts at 5 so that the -1 below shows the failed lookup overwrote it. An unknown currency
    // is not even enough for 0.
    int32_t out = 5;
    EXPECT_FALSE(CurrencyManager::AddCurrency("Nope", 1));
    EXPECT_FALSE(CurrencyManager::RemoveCurrency("Nope", 1));
    EXPECT_FALSE(CurrencyManager::HasEnoughCurrency("Nope", 0));
    EXPECT_FALSE(CurrencyManager::HasCurrency("Nope"));
    EXPECT_FALSE(CurrencyManager::GetCurrencyAmount("Nope", out));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(seen.updated.empty());
}

TEST_F(CurrencyTest, TenChangesWithinOneSecondMakeOneWrite) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 0);
    // Registration and nine additions make the ten changes, spread over 0.9 s. The single write
    // then holds 9 * 10 = 90, which is 5a.
    for (int i = 0; i < 9; ++i) {
        CurrencyManager::AddCurrency("Money", 10);
        RunSeconds(0.1);
    }
    EXPECT_FALSE(fs::exists(Path("Money")));
    RunSeconds(0.15);
    EXPECT_EQ(Raw("Money"), std::string("\x5a\x00\x00\x00", 4));
    // With the file gone, another write would bring it back. Three quiet seconds show that the
    // saver writes nothing when nothing changed.
    fs::remove(Path("Money"));
    RunSeconds(3);
    EXPECT_FALSE(fs::exists(Path("Money")));
}

TEST_F(CurrencyTest, AChangeWhileTheSaverWritesIsOnDiskAfterItsNextPass) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 100);
    // Holds the saver between taking the amounts and writing them, as a slow disk would.
    CurrencyManager::SetAfterCollectHookForTesting([] { Engine::Tasks::Delay(500); });
    // The pass starts at about 1.0 s, takes the amount 100 and is held for half a second, so at
    // 1.2 s there is no file yet.
    RunSeconds(1.2);
    EXPECT_FALSE(fs::exists(Path("Money")));
    // This change comes after the amount was taken. The first write still holds 100 (64), and the
    // change must stay pending for the next pass, which writes 150 (96).
    CurrencyManager::AddCurrency("Money", 50);
    RunSeconds(0.4);
    EXPECT_EQ(Raw("Money"), std::string("\x64\x00\x00\x00", 4));
    RunSeconds(1.5);
    EXPECT_EQ(Raw("Money"), std::string("\x96\x00\x00\x00", 4));
}

TEST_F(CurrencyTest, PendingChangesAreWrittenAtPauseAndQuit) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 3000);
    // No time has run since registration, so the pause itself must have written the file.
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(Raw("Money"), std::string("\xb8\x0b\x00\x00", 4));
    CurrencyManager::AddCurrency("Money", 500);
    // Ending the runtime stands for quitting. 3500 is 13 * 256 + 172, hence ac 0d.
    runtime.reset();
    EXPECT_EQ(Raw("Money"), std::string("\xac\x0d\x00\x00", 4));
}

TEST_F(CurrencyTest, SavedFilesAreReadBeforeAnyRegistration) {
    WriteRaw("savedCurrencies.txt", "Money\n");
    // 39 * 256 + 16 = 10000, far from the starting 3000, so the two cannot be confused.
    WriteRaw("Money", std::string("\x10\x27\x00\x00", 4));
    // Registering before the start-up hook still finds the saved amount.
    CurrencyManager::RegisterCurrency("Money", 3000);
    CurrencyManager::Init();
    EXPECT_EQ(Amount("Money"), 10000);
    EXPECT_TRUE(seen.registered.empty());
}

TEST_F(CurrencyTest, DamagedOrHostileFilesFallBackToStartingAmounts) {
    // The list mixes a name without a value file, a blank line, a duplicate, a path, a name whose
    // value file is too short, and a binary tail. The entry for Gems must still load.
    WriteRaw("savedCurrencies.txt",
             std::string("Money\n\nGems\nGems\n../../escape\nShort\n\xff\x00garbage", 43));
    WriteRaw("Gems", std::string("\x07\x00\x00\x00", 4));
    WriteRaw("Short", std::string("\x07\x00", 2));
    fs::create_directories(dir.path() / "KeltraFiles");
    std::ofstream(dir.path() / "KeltraFiles" / "escape", std::ios::binary)
        << std::string("\x09\x00\x00\x00", 4);
    CurrencyManager::Init();
    EXPECT_FALSE(CurrencyManager::HasCurrency("Money"));
    EXPECT_EQ(Amount("Gems"), 7);
    EXPECT_FALSE(CurrencyManager::HasCurrency("../../escape"));
    EXPECT_FALSE(CurrencyManager::HasCurrency("Short"));
    CurrencyManager::RegisterCurrency("Money", 3000);
    CurrencyManager::RegisterCurrency("Short", 5);
    EXPECT_EQ(Amount("Money"), 3000);
    EXPECT_EQ(Amount("Short"), 5);
    // The rewritten list holds each usable name once, without the blank line, the path or the
    // tail.
    CurrencyManager::WaitForSave();
    EXPECT_EQ(Raw("savedCurrencies.txt"), "Gems\nMoney\nShort\n");
    // Neither damaged file was silently replaced: both wait beside the new ones.
    EXPECT_EQ(Raw("Short.damaged-1"), std::string("\x07\x00", 2));
    EXPECT_EQ(Raw("savedCurrencies.txt.damaged-1").substr(0, 6), "Money\n");
}

// The label becomes the end of the test's name, so it must be unique and use only letters, digits
// or underscores. The bytes are a std::string so that they can hold zeros.
struct DamagedValue {
    const char* label;
    std::string bytes;
};

class CurrencyDamagedValue : public CurrencyTest, public ::testing::WithParamInterface<DamagedValue> {};

// A value file is exactly four bytes; any other size is damaged, never taken as some other number.
TEST_P(CurrencyDamagedValue, IsSetAsideLoggedAndTheStartingAmountUsed) {
    WriteRaw("savedCurrencies.txt", "Money\n");
    WriteRaw("Money", GetParam().bytes);
    // Capturing starts before Init, so the count of 1 covers both loading and registration: the
    // damage is reported once, not by each.
    Engine::ScopedLogCapture log;
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 3000);
    EXPECT_EQ(Amount("Money"), 3000);
    EXPECT_EQ(log.sink().Count("damaged file '" + Path("Money").string() + "'"), 1);
    EXPECT_EQ(Raw("Money.damaged-1"), GetParam().bytes);
    CurrencyManager::WaitForSave();
    EXPECT_EQ(Raw("Money"), std::string("\xb8\x0b\x00\x00", 4));
}

// The first four of the five bytes would read as 3006, so a reader that ignored the extra byte
// would be caught by the expected 3000.
INSTANTIATE_TEST_SUITE_P(Files, CurrencyDamagedValue,
                         ::testing::Values(DamagedValue{"Empty", ""},
                                           DamagedValue{"ThreeRandomBytes", "\x3f\xa1\x5e"},
                                           DamagedValue{"FiveBytes", std::string("\xbe\x0b\x00\x00\x00", 5)},
                                           DamagedValue{"RandomText", "Re: 1697051218 and more"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The unreadable list cannot tell Init about Money, so registration has to look for the value file
// itself. It finds 3006 and keeps it over the starting 3000.
TEST_F(CurrencyTest, RegistrationKeepsAnIntactAmountTheDamagedListLost) {
    WriteRaw("savedCurrencies.txt", "\x8d\xf1\x07");
    WriteRaw("Money", std::string("\xbe\x0b\x00\x00", 4));  // 3006
    Engine::ScopedLogCapture log;
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 3000);
    EXPECT_EQ(Amount("Money"), 3006);
    EXPECT_TRUE(log.Contains("damaged file '" + Path("savedCurrencies.txt").string() + "'"));
    CurrencyManager::WaitForSave();
    EXPECT_EQ(Raw("Money"), std::string("\xbe\x0b\x00\x00", 4));
    EXPECT_EQ(Raw("savedCurrencies.txt"), "Money\n");  // the list is whole again
}

TEST_F(CurrencyTest, NamesThatAreNotPlainFileNamesAreRefused) {
    CurrencyManager::Init();
    Engine::ScopedLogCapture log;
    // A newline would split one name into two list entries, and the list's own file name would let
    // a value overwrite the list.
    for (const char* bad : {"", "..", "a/b", "..\\x", "two\nlines", "savedCurrencies.txt"}) {
        CurrencyManager::RegisterCurrency(bad, 1);
        EXPECT_FALSE(CurrencyManager::HasCurrency(bad)) << bad;
    }
    // Six lines for six names also shows that the HasCurrency calls log no refusal.
    if (kClassLogs) {
        EXPECT_EQ(log.sink().Count("refused currency name"), 6);
    }
    EXPECT_TRUE(seen.registered.empty());
}

#ifndef TOLVARAN_RELEASE
TEST_F(CurrencyTest, ConsoleCommandsChangeAndPrintAmounts) {
    CurrencyManager::Init();
    CurrencyManager::RegisterCurrency("Money", 3000);
    Engine::ScopedLogCapture log;
    Keltra::Commands::CommandConsole::ProcessCommand("currency.add Money 500");
    EXPECT_EQ(Amount("Money"), 3500);
    EXPECT_TRUE(log.Contains("[CurrencyManager] Money = 3500"));
    // "lots" is not a number and must change nothing: 3500 - 200 gives the 3300 checked below.
    Keltra::Commands::CommandConsole::ProcessCommand("currency.remove Money lots");
    Keltra::Commands::CommandConsole::ProcessCommand("currency.remove Money 200");
    EXPECT_EQ(Amount("Money"), 3300);
    Keltra::Commands::CommandConsole::ProcessCommand("currency.get Nope");
    EXPECT_TRUE(log.Contains("no currency named 'Nope'"));
    std::string value;
    EXPECT_TRUE(Keltra::Commands::CommandConsole::ReadValue("money", value));
    EXPECT_EQ(value, "3300");
}
#endif

TEST_F(CurrencyTest, ASaveAfterTheFolderWasRemovedStillLands) {
    CurrencyManager::Init();
    // The folder goes after Init, so the save has to create it again and cannot rely on start-up
    // having done so.
    fs::remove_all(Path(""));
    CurrencyManager::RegisterCurrency("Money", 3000);
    CurrencyManager::WaitForSave();
    EXPECT_EQ(Raw("Money"), std::string("\xb8\x0b\x00\x00", 4));
    EXPECT_EQ(Raw("savedCurrencies.txt"), "Money\n");
}
