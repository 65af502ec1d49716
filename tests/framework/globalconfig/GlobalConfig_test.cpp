/*
 * Drives the configuration store through its whole life: typed shared entries in memory, marking
 * names as saved, the delayed write to disk, loading after a restart, and the console commands.
 * Tests set values, mark names, request a save, then either wait for it or let engine time run,
 * and compare the exact bytes of the file. The fixture points storage at a temporary directory and
 * starts file storage, but leaves GlobalConfig::Init to each test, because some need a file or an
 * entry in place before loading. Entries and saved marks are static state, so a restart has to
 * clear them explicitly.
 */
#include "framework/globalconfig/GlobalConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Storage.h"
#include "framework/logs/CommandConsole.h"
#include "framework/storage/FileStorage.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using Keltra::GlobalConfigs::ConfigType;
using Keltra::GlobalConfigs::GlobalConfig;
using Keltra::Storage::Files::FileStorage;

// Release builds write no class log lines.
#ifdef TOLVARAN_RELEASE
constexpr bool kClassLogs = false;
#else
constexpr bool kClassLogs = true;
#endif

namespace {

// Field and record separators of the saved file. They are control characters, so ordinary names
// and values can hold spaces, dots or commas without any escaping.
const std::string kUnit = "\x1f";
const std::string kRecord = "\x1e";

// Builds the expected bytes of one record. Record("V", "System.Single", "3") gives V, 0x1F,
// System.Single, 0x1F, 3, 0x1E, so the last field is closed by the record separator and not by a
// unit separator.
std::string Record(const std::string& name, const std::string& type, const std::string& value) {
    return name + kUnit + type + kUnit + value + kRecord;
}

class GlobalConfigTest : public TestSupport::RuntimeTest {
protected:
    // The root must be redirected before FileStorage::Init and before any test loads or saves, so
    // that the files land in the temporary directory.
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        FileStorage::Init();
    }
    // The base teardown goes first, so anything it still writes goes to the temporary directory.
    // Resetting the roots earlier would send such a write elsewhere.
    void TearDown() override {
        RuntimeTest::TearDown();
        Engine::Storage::ResetRoots();
    }
    fs::path File() const { return dir.path() / "KeltraFiles" / "GlobalConfig" / "savedGlobalConfigs.txt"; }
    // A file that does not exist reads as an empty string, just like an empty one. Tests that care
    // about the difference ask fs::exists instead. Binary mode keeps the bytes as they are on
    // platforms that translate line ends.
    std::string FileText() const {
        std::ifstream in(File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An output stream does not create directories, hence the first step. The temporary stream is
    // closed at the end of the statement, so the text is on disk before a following Init reads it.
    void WriteFile(const std::string& text) {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << text;
    }
    // A new process: the store forgets everything, a new runtime starts and the hook runs again.
    void Restart() {
        // The old runtime has to end before the store is cleared, because ending it writes pending
        // saves. Assigning the new runtime directly would also construct it while the old one was
        // still alive.
        runtime.reset();
        GlobalConfig::ResetForTesting();
        runtime = std::make_unique<Engine::Runtime>(Options());
        FileStorage::Init();
        GlobalConfig::Init();
    }

    // Lives as long as the fixture object, so it outlasts TearDown and the files stay readable
    // after a test has destroyed the runtime.
    TestSupport::TempDir dir;
};

}  // namespace

// The first Get creates the entry with its default, and later callers receive the same object, so
// the default 5 is ignored and the value stays 2. A request with another type gets a private entry
// holding its own default and cannot disturb the shared one.
TEST_F(GlobalConfigTest, EntriesAreSharedAndTypedAndDetachedOnAMismatch) {
    GlobalConfig::Init();
    auto a = GlobalConfig::Get<float>("A", 2.0f);
    EXPECT_EQ(a->value, 2.0f);
    auto again = GlobalConfig::Get<float>("A", 5.0f);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->value, 2.0f);

    Engine::ScopedLogCapture log;
    auto wrong = GlobalConfig::Get<int32_t>("A", 7);
    if (kClassLogs) {
        EXPECT_TRUE(log.Contains(std::string("[GlobalConfig] ") + GlobalConfig::kCastError));
    }
    // A type mismatch still yields a usable entry, so callers can dereference the result without a
    // null check.
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(wrong->value, 7);
    wrong->value = 9;
    // The detached entry is the caller's alone: the store still holds the float.
    EXPECT_EQ(GlobalConfig::Get<float>("A")->value, 2.0f);
    // Detached entries are not cached: a second mismatched request makes a new object, and the 9
    // written to the first one is not seen again.
    EXPECT_NE(GlobalConfig::Get<int32_t>("A", 7), wrong);

    // A live entry sees every later change.
    GlobalConfig::Set<float>("A", 4.0f);
    // Set writes into the existing entry instead of replacing it, which is why code may keep the
    // pointer from Get and read it later.
    EXPECT_EQ(a->value, 4.0f);
    GlobalConfig::Set<std::string>("S", "text");
    EXPECT_EQ(GlobalConfig::Get<std::string>("S")->value.Get(), "text");
    EXPECT_TRUE(GlobalConfig::ContainsConfig("S"));
    EXPECT_FALSE(GlobalConfig::ContainsConfig("s"));
}

// The third argument asks for the name to be saved, the fourth allows a new entry to be created.
// The save mark is applied only when the entry was there before the call, so creating B with both
// flags leaves it out of the file, and the second Set of B is what puts it in.
TEST_F(GlobalConfigTest, SetCreatesUnsavedEntriesAndMarksOnlyExistingOnes) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("B", 1.0f, true, true);
    EXPECT_EQ(GlobalConfig::Get<float>("B")->value, 1.0f);
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), "");

    GlobalConfig::Set<float>("B", 3.0f, true, false);
    EXPECT_EQ(GlobalConfig::Get<float>("B")->value, 3.0f);
    GlobalConfig::Set<float>("Missing", 3.0f, true, false);
    EXPECT_FALSE(GlobalConfig::ContainsConfig("Missing"));

    Engine::ScopedLogCapture log;
    // A Set of the wrong type is refused as a whole: it logs the cast error and leaves the float 3
    // in place for the save below.
    GlobalConfig::Set<int32_t>("B", 8, true);
    if (kClassLogs) {
        EXPECT_TRUE(log.Contains(GlobalConfig::kCastError));
    }
    EXPECT_EQ(GlobalConfig::Get<float>("B")->value, 3.0f);

    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), Record("B", "System.Single", "3"));
}

// The values are set in the order volume, layout index, layout name, but marked in the order name,
// volume, index, and the file follows the marks. Unmarked entries and a marked name without an
// entry produce no record.
TEST_F(GlobalConfigTest, SavedFileHoldsOneRecordPerSavedNameInMarkingOrder) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 0.5f);
    GlobalConfig::Set<int32_t>("UI.SteeringTypeChooser.LayoutIndex", -3);
    GlobalConfig::Set<std::string>("Vehicles.UI.LayoutName", "Vehicle_Arrows");
    GlobalConfig::Set<std::string>("Unsaved", "x");
    GlobalConfig::SetConfigSaved("Vehicles.UI.LayoutName", true);
    GlobalConfig::SetConfigSaved("SoundManager.MasterVolume", true);
    GlobalConfig::SetConfigSaved("UI.SteeringTypeChooser.LayoutIndex", true);
    GlobalConfig::SetConfigSaved("NoEntry", true);
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), Record("Vehicles.UI.LayoutName", "System.String", "Vehicle_Arrows") +
                              Record("SoundManager.MasterVolume", "System.Single", "0.5") +
                              Record("UI.SteeringTypeChooser.LayoutIndex", "System.Int32", "-3"));

    // Removing a mark drops that record from the next file and keeps the order of the rest, since
    // each save rewrites the whole file.
    GlobalConfig::SetConfigSaved("Vehicles.UI.LayoutName", false);
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), Record("SoundManager.MasterVolume", "System.Single", "0.5") +
                              Record("UI.SteeringTypeChooser.LayoutIndex", "System.Int32", "-3"));
}

// Text switches to an exponent once the value needs more than seven integer digits or is as small
// as 1e-5. The last digits can be lost: 123456789.0f is stored as 123456792, printed as
// 1.234568E+08 and read back as 123456800, the neighbouring float.
TEST(ConfigTypes, FloatsUseTheGeneralFormatWithSevenDigits) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : {Case{1.0f, "1"}, Case{0.5f, "0.5"}, Case{2.5f, "2.5"}, Case{0.1f, "0.1"},
                          Case{150.0f, "150"}, Case{1e10f, "1E+10"}, Case{1e-5f, "1E-05"},
                          Case{123456789.0f, "1.234568E+08"}, Case{-0.25f, "-0.25"}}) {
        EXPECT_EQ(ConfigType<float>::ToText(c.value), c.text);
        float back = 0;
        EXPECT_TRUE(ConfigType<float>::FromText(c.text, back)) << c.text;
        // EXPECT_FLOAT_EQ allows a few units in the last place. Plain equality would fail for the
        // nine-digit case, which comes back one unit off.
        EXPECT_FLOAT_EQ(back, c.value) << c.text;
    }
    float f = 0;
    int32_t i = 0;
    // The whole text has to be a finite number: trailing letters, a leading space, infinity and a
    // decimal comma are all refused. Parsing must not depend on the locale, or a saved file could
    // not be moved between systems.
    for (const char* bad : {"", "abc", "1.5x", "inf", " 1", "1,5"})
        EXPECT_FALSE(ConfigType<float>::FromText(bad, f)) << bad;
    // 99999999999 is made of digits but exceeds the int32 maximum of 2147483647, so it must be
    // reported as a failure and not wrap around or clamp.
    for (const char* bad : {"", "1.5", "99999999999", "x"})
        EXPECT_FALSE(ConfigType<int32_t>::FromText(bad, i)) << bad;
}

// Requests come at 0, 0.25 and 0.5 seconds. At 0.95 there is no file and at 1.05 there is one, so
// later requests do not push the deadline back. The file holds 3 because values are collected when
// the write happens, not when it was requested.
TEST_F(GlobalConfigTest, ABurstOfSaveRequestsMakesOneWriteOneSecondAfterTheFirst) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("V", 1.0f);
    GlobalConfig::SetConfigSaved("V", true);
    GlobalConfig::SaveConfigs();
    RunSeconds(0.25);
    GlobalConfig::Set<float>("V", 2.0f);
    GlobalConfig::SaveConfigs();
    RunSeconds(0.25);
    GlobalConfig::Set<float>("V", 3.0f);
    GlobalConfig::SaveConfigs();
    RunSeconds(0.45);
    EXPECT_FALSE(fs::exists(File()));
    RunSeconds(0.1);
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(FileText(), Record("V", "System.Single", "3"));
    // No second write follows.
    fs::remove(File());
    // Three seconds would be enough for the second and third requests to cause writes of their
    // own, had they not been merged into the first.
    RunSeconds(3);
    EXPECT_FALSE(fs::exists(File()));
}

TEST_F(GlobalConfigTest, AChangeAfterTheWriterCollectedIsSavedByAnotherPass) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("V", 1.0f);
    GlobalConfig::SetConfigSaved("V", true);
    int passes = 0;
    // The hook runs after the writer has taken its copy of the values, which makes a race
    // repeatable: the first pass writes 1 although V is already 2. The request made inside the
    // hook must start a new delay instead of being absorbed by the running pass, so the 2 appears
    // about a second later.
    GlobalConfig::SetAfterCollectHookForTesting([&] {
        // Limited to the first pass, since a request from each pass would keep scheduling another.
        if (++passes == 1) {
            GlobalConfig::Set<float>("V", 2.0f);
            GlobalConfig::SaveConfigs();
        }
    });
    GlobalConfig::SaveConfigs();
    RunSeconds(1.1);
    EXPECT_EQ(FileText(), Record("V", "System.Single", "1"));
    RunSeconds(1.0);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(FileText(), Record("V", "System.Single", "2"));
}

TEST_F(GlobalConfigTest, PendingSavesAreWrittenAtPauseAndAtQuit) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("V", 1.0f);
    GlobalConfig::SetConfigSaved("V", true);
    GlobalConfig::SaveConfigs();
    Frames(1);
    double before = Engine::Time::realtimeSinceStartupAsDouble();
    // Pausing writes before it returns, so no frame is run in between. The time limit shows that
    // it cuts the one-second delay short instead of sitting it out.
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(FileText(), Record("V", "System.Single", "1"));
    EXPECT_LT(Engine::Time::realtimeSinceStartupAsDouble() - before, 0.5);

    GlobalConfig::Set<float>("V", 0.5f);
    GlobalConfig::SaveConfigs();
    // Destroying the runtime stands for quitting, and the pending value must be on disk once that
    // returns.
    runtime.reset();
    EXPECT_EQ(FileText(), Record("V", "System.Single", "0.5"));
}

// Only marked names reach the next process. Loading also restores the marks in file order, so a
// save straight after loading reproduces the same file.
TEST_F(GlobalConfigTest, SavedValuesSurviveARestart) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 0.5f);
    GlobalConfig::Set<std::string>("Vehicles.UI.LayoutName", "Vehicle_Wheel");
    GlobalConfig::Set<int32_t>("Unsaved", 4);
    GlobalConfig::SetConfigSaved("SoundManager.MasterVolume", true);
    GlobalConfig::SetConfigSaved("Vehicles.UI.LayoutName", true);
    GlobalConfig::SaveConfigs();
    RunSeconds(1.5);
    Restart();
    EXPECT_EQ(GlobalConfig::Get<float>("SoundManager.MasterVolume", 1.0f)->value, 0.5f);
    EXPECT_EQ(GlobalConfig::Get<std::string>("Vehicles.UI.LayoutName")->value.Get(), "Vehicle_Wheel");
    EXPECT_FALSE(GlobalConfig::ContainsConfig("Unsaved"));
    // Loaded names are saved again by the next save.
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), Record("SoundManager.MasterVolume", "System.Single", "0.5") +
                              Record("Vehicles.UI.LayoutName", "System.String", "Vehicle_Wheel"));
}

// One damaged input. firstApplied tells whether the file starts with a valid float record A = 1
// ahead of the fault; B is in no case expected to load.
struct DamagedFile {
    const char* label;
    std::string text;
    bool firstApplied;
};

class GlobalConfigDamagedFile : public GlobalConfigTest, public ::testing::WithParamInterface<DamagedFile> {};

// Loading keeps what it read before the fault, ignores the rest, and moves the file away so the
// next save cannot overwrite the unread records.
TEST_P(GlobalConfigDamagedFile, IsSetAsideAfterTheRecordsBeforeTheFault) {
    WriteFile(GetParam().text);
    Engine::ScopedLogCapture log;
    GlobalConfig::Init();
    EXPECT_FALSE(fs::exists(File()));
    // Kept whole beside itself for the records after the fault, and said so.
    fs::path aside = File();
    aside += ".damaged-1";
    ASSERT_TRUE(fs::is_regular_file(aside));
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), GetParam().text);
    // This check has no kClassLogs guard, so the message is expected in release builds too, and
    // exactly once per damaged file.
    EXPECT_EQ(log.sink().Count("damaged file '" + File().string() + "'"), 1);
    // The default 9 differs from the 1 and 2 in the files, so it shows that a record was not
    // applied. These Get calls create entries without marking them, which is why the final save
    // holds A only if it was loaded.
    EXPECT_EQ(GlobalConfig::Get<float>("A", 9.0f)->value, GetParam().firstApplied ? 1.0f : 9.0f);
    EXPECT_EQ(GlobalConfig::Get<float>("B", 9.0f)->value, 9.0f);
    // The next save writes a fresh file.
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(), GetParam().firstApplied ? Record("A", "System.Single", "1") : "");
}

// BadNumber puts the fault in the first record, so the valid B after it is dropped as well.
// Garbage passes its length of 10 explicitly because it begins with a zero byte, which would
// otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Files, GlobalConfigDamagedFile,
    ::testing::Values(
        DamagedFile{"TwoFields", Record("A", "System.Single", "1") + "B" + kUnit + "System.Single" + kRecord,
                    true},
        DamagedFile{"Truncated", Record("A", "System.Single", "1") + "B" + kUnit + "Sys", true},
        DamagedFile{"UnknownType", Record("A", "System.Single", "1") + Record("B", "System.Double", "2"),
                    true},
        DamagedFile{"BadNumber", Record("A", "System.Int32", "1.5") + Record("B", "System.Single", "2"),
                    false},
        DamagedFile{"Garbage", std::string("\x00\xff\x13garbage", 10), false}),
    [](const auto& info) { return std::string(info.param.label); });

// The entry is created before Init, as code that runs ahead of loading would do. The type in
// memory wins over the type in the file, yet the name stays marked and is written back as a
// string. The last record also shows that the final separator is optional when all three fields
// are there.
TEST_F(GlobalConfigTest, ALoadedRecordOfAnotherTypeLeavesTheEntryButMarksItSaved) {
    GlobalConfig::Set<std::string>("A", "keep");
    WriteFile(Record("A", "System.Single", "1") + "tail without separator" + kUnit + "System.Int32" + kUnit +
              "5");
    GlobalConfig::Init();
    EXPECT_EQ(GlobalConfig::Get<std::string>("A")->value.Get(), "keep");
    EXPECT_EQ(GlobalConfig::Get<int32_t>("tail without separator")->value, 5);
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    EXPECT_EQ(FileText(),
              Record("A", "System.String", "keep") + Record("tail without separator", "System.Int32", "5"));
}

// Written as is, the value would end its record early and make the rest of the file unreadable. It
// is skipped with a log line, and the other entries are still saved.
TEST_F(GlobalConfigTest, ValuesHoldingASeparatorAreNotSaved) {
    GlobalConfig::Init();
    GlobalConfig::Set<std::string>("Bad", "a" + kRecord + "b");
    GlobalConfig::Set<std::string>("Good", "fine");
    GlobalConfig::SetConfigSaved("Bad", true);
    GlobalConfig::SetConfigSaved("Good", true);
    Engine::ScopedLogCapture log;
    GlobalConfig::SaveConfigs();
    GlobalConfig::WaitForSave();
    if (kClassLogs) {
        EXPECT_TRUE(log.Contains("not saving 'Bad'"));
    }
    EXPECT_EQ(FileText(), Record("Good", "System.String", "fine"));
}

#ifndef TOLVARAN_RELEASE
// The handlers take the words after the command name. The text is converted to the type the entry
// already has, so a command can neither create an entry nor change its type.
TEST_F(GlobalConfigTest, ConsoleCommandsConvertIntoExistingEntriesAndPrintValues) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 1.0f);
    Engine::ScopedLogCapture log;
    GlobalConfig::OnGlobalConfigSet({"SoundManager.MasterVolume", "0.5"});
    EXPECT_EQ(GlobalConfig::Get<float>("SoundManager.MasterVolume")->value, 0.5f);
    GlobalConfig::OnGlobalConfigGet({"SoundManager.MasterVolume"});
    EXPECT_TRUE(log.Contains("SoundManager.MasterVolume = 0.5"));

    log.sink().Clear();
    GlobalConfig::OnGlobalConfigSet({"SoundManager.MasterVolume", "loud"});
    GlobalConfig::OnGlobalConfigSet({"Nothing", "1"});
    // One entry for the text that is no number and one for the unknown name. The log was cleared
    // first so that the output of the earlier get does not count.
    EXPECT_EQ(log.sink().Entries().size(), 2u);
    EXPECT_EQ(GlobalConfig::Get<float>("SoundManager.MasterVolume")->value, 0.5f);
    EXPECT_FALSE(GlobalConfig::ContainsConfig("Nothing"));

    log.sink().Clear();
    // With too few words both handlers return without logging anything.
    GlobalConfig::OnGlobalConfigSet({"SoundManager.MasterVolume"});
    GlobalConfig::OnGlobalConfigGet({});
    EXPECT_TRUE(log.sink().Entries().empty());

    GlobalConfig::SetReflected("SoundManager.MasterVolume", "0.75", false);
    EXPECT_EQ(GlobalConfig::Get<float>("SoundManager.MasterVolume")->value, 0.75f);
}
#endif

#ifndef TOLVARAN_RELEASE
TEST_F(GlobalConfigTest, TheConsoleSetsSavesAndReadsValues) {
    GlobalConfig::Init();
    GlobalConfig::Set<float>("SoundManager.MasterVolume", 1.0f, false, true);
    GlobalConfig::SetConfigSaved("SoundManager.MasterVolume", true);
    Engine::ScopedLogCapture log;
    Keltra::Commands::CommandConsole::ProcessCommand("config.set SoundManager.MasterVolume 0.5");
    Keltra::Commands::CommandConsole::ProcessCommand("config.save");
    // The save command only requests a write, so the runtime is ended to force it out instead of
    // running a second of frames.
    runtime.reset();
    EXPECT_EQ(FileText(), Record("SoundManager.MasterVolume", "System.Single", "0.5"));
    // The store is now empty, so the 0.5 printed below must have come from the file. The commands
    // also have to work again in the new runtime.
    Restart();
    Keltra::Commands::CommandConsole::ProcessCommand("config.get SoundManager.MasterVolume");
    EXPECT_TRUE(log.Contains("[GlobalConfig] SoundManager.MasterVolume = 0.5"));
}
#endif
