/*
 * Exercises storage from the bottom up: whole-file replacement through AtomicFile, typed values
 * kept by PreferenceStore, the choice of root folders, and saving when the runtime pauses or ends.
 * The file tests work in a temporary directory and inspect the disk with the raw helpers, so a
 * result does not rest on the code under test alone. The clock mode, the roots and the environment
 * variables are shared by the whole process, so tests that change them put them back at the end.
 */
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Preferences.h"
#include "engine/tasks/Clock.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::PreferenceStore;

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, so a
// comparison with expected contents fails without a separate check.
std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Counts dot files and folders too, since directory_iterator skips only "." and ".."; a leftover
// hidden temporary therefore raises the count.
int CountEntries(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

}  // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    TestSupport::TempDir dir;
    fs::path file = dir.path() / "data.bin";
    // The length is given because the first byte is zero, where a plain C string would end: 3
    // control bytes plus 16 characters make 19.
    std::string first("\x00\x01\x02long old content", 19);
    ASSERT_TRUE(AtomicFile::Write(file, first));
    // The second content is shorter, so a write that overwrote in place without truncating would
    // leave a tail of the old bytes.
    ASSERT_TRUE(AtomicFile::Write(file, "new"));
    EXPECT_EQ(ReadRaw(file), "new");
    EXPECT_EQ(CountEntries(dir.path()), 1);

    std::string back;
    ASSERT_TRUE(AtomicFile::Read(file, back));
    EXPECT_EQ(back, "new");
}

TEST(AtomicFile, EveryWayOfFlushingLeavesTheWholeNewFileInPlaceAtOnce) {
    struct Case {
        const char* what;
        bool stepped;
        bool flushBeforeRename;
    };
    const Case cases[] = {
        {"steady clock", false, false},
        {"stepped clock, flushed in the background", true, false},
        {"stepped clock, flushed before the rename", true, true},
    };
    // The clock is a single shared object, so its mode is remembered here and restored after the
    // loop.
    Engine::Clock& clock = Engine::Clock::Instance();
    const bool wasStepped = clock.IsStepped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.SetStepped(c.stepped);
        AtomicFile::SetFlushBeforeRenameWhenStepped(c.flushBeforeRename);
        TestSupport::TempDir dir;
        const fs::path file = dir.path() / "data.bin";
        for (int i = 0; i < 20; ++i) {
            // Length and letter both change with i, from 100 times 'a' to 119 times 't', so
            // contents left from the previous write can't pass for the new ones.
            const std::string bytes(static_cast<size_t>(100 + i), static_cast<char>('a' + i));
            ASSERT_TRUE(AtomicFile::Write(file, bytes));
            // Readable in full the moment Write returns, before any background flush.
            EXPECT_EQ(ReadRaw(file), bytes);
        }
        // Background flushes may still be pending here; they must end before the entries are
        // counted and before dir goes out of scope.
        AtomicFile::WaitForDeferredFlushes();
        EXPECT_EQ(CountEntries(dir.path()), 1);
    }
    AtomicFile::SetFlushBeforeRenameWhenStepped(false);
    clock.SetStepped(wasStepped);
}

TEST(AtomicFile, FailuresReportAndKeepWhatWasThere) {
    TestSupport::TempDir dir;
    // The text starts as "stale" to show that a failed Read empties its output and does not leave
    // old data that a caller could take for the file's contents.
    std::string error, out = "stale";
    // Write does not create missing parent folders; it fails and names the path in the error.
    EXPECT_FALSE(AtomicFile::Write(dir.path() / "missing" / "f.txt", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);

    fs::create_directories(dir.path() / "folder");
    EXPECT_FALSE(AtomicFile::Write(dir.path() / "folder", "x", &error));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_FALSE(AtomicFile::Read(dir.path() / "folder", out, &error));
    EXPECT_FALSE(AtomicFile::Read(dir.path() / "nothing.txt", out, &error));
    EXPECT_TRUE(out.empty());
    // Only "folder" may remain, so the failed writes must not leave a temporary behind either.
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(PreferenceStore, TypedValuesWithDefaults) {
    PreferenceStore store;
    EXPECT_EQ(store.GetInt("n", 7), 7);
    EXPECT_EQ(store.GetString("s", "def"), "def");
    store.SetInt("n", 3);
    store.SetFloat("f", 0.25f);
    store.SetString("s", "text");
    EXPECT_EQ(store.GetInt("n"), 3);
    EXPECT_EQ(store.GetFloat("f"), 0.25f);
    EXPECT_EQ(store.GetString("s"), "text");
    // A key holds one type; reading it as another gives the default.
    EXPECT_EQ(store.GetFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(store.GetInt("s", -2), -2);
    // Setting a key with another type replaces the old value: the int 3 is gone, and GetInt falls
    // back to 9.
    store.SetFloat("n", 1.5f);
    EXPECT_EQ(store.GetInt("n", 9), 9);
    EXPECT_TRUE(store.HasKey("s"));
    store.DeleteKey("s");
    EXPECT_FALSE(store.HasKey("s"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("f"));
    // A store built without a path has no file to write, yet Save still reports success.
    EXPECT_TRUE(store.Save());
}

TEST(PreferenceStore, SavedValuesReadBackExactly) {
    TestSupport::TempDir dir;
    // The folder "sub" does not exist yet, so the store has to create it; AtomicFile::Write alone
    // would fail.
    fs::path file = dir.path() / "sub" / "prefs.json";
    {
        PreferenceStore store(file);
        store.SetInt("min", INT32_MIN);
        store.SetInt("max", INT32_MAX);
        // 0.1f has no exact binary form, so an equal value after reading shows that enough digits
        // were written to restore the same float.
        store.SetFloat("tenth", 0.1f);
        // Holds a two-byte UTF-8 character and the control character 0x1f, which JSON allows
        // inside a string only when escaped.
        store.SetString("word", "caf\xc3\xa9 \x1f sep");
        EXPECT_TRUE(store.HasUnsavedChanges());
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.GetInt("min"), INT32_MIN);
    EXPECT_EQ(again.GetInt("max"), INT32_MAX);
    EXPECT_EQ(again.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(again.GetString("word"), "caf\xc3\xa9 \x1f sep");
}

class CorruptPreferences : public ::testing::TestWithParam<std::string> {};

// Loading happens in the constructor, so the log capture must be created before the store. The bad
// file has to survive byte for byte under its numbered name, and the store must stay usable: it
// saves under the original name, and a fresh store reads the value back.
TEST_P(CorruptPreferences, AreSetAsideAndTheStoreStartsEmpty) {
    TestSupport::TempDir dir;
    fs::path file = dir.path() / "prefs.json";
    WriteRaw(file, GetParam());
    Engine::ScopedLogCapture log;
    PreferenceStore store(file);
    EXPECT_EQ(log.sink().Count("damaged file '" + file.string() + "'"), 1);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(ReadRaw(dir.path() / "prefs.json.damaged-1"), GetParam());
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PreferenceStore(file).GetInt("a"), 1);
}

// The explicit lengths keep zero bytes that a C string would drop: the last text is 17 characters
// of valid JSON plus one zero byte, 18 in all. Among the others, 1.5 is not a whole number and
// 99999999999 lies above the int32 maximum of 2147483647, so neither may be rounded or cut to fit.
INSTANTIATE_TEST_SUITE_P(Files, CorruptPreferences,
                         ::testing::Values(std::string("{\"a\": {\"int\": 1}"),  // truncated
                                           std::string("\x00\xff garbage", 10),  // not text
                                           std::string("[1, 2]"),                // not an object
                                           std::string("{\"a\": {\"int\": 1.5}}"),
                                           std::string("{\"a\": {\"int\": 99999999999}}"),
                                           std::string("{\"a\": {\"bool\": true}}"),
                                           std::string("{\"a\": 3}"),
                                           std::string("{\"b\": {\"int\": 1}}\0", 18)));  // one byte too many

TEST(StorageRoots, ComeFromTheEnvironmentUnlessSet) {
    Engine::Storage::ResetRoots();
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    // Copied at once, because later setenv and unsetenv calls may invalidate the pointers getenv
    // returned. The pointers themselves are afterwards only tested for null, to tell an unset
    // variable from an empty one.
    std::string savedData = oldData ? oldData : "", savedCache = oldCache ? oldCache : "";

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("XDG_CACHE_HOME", "/cache/home", 1);
    EXPECT_EQ(Engine::Storage::PersistentRoot(), fs::path("/data/home/tolvaran"));
    EXPECT_EQ(Engine::Storage::TemporaryRoot(), fs::path("/cache/home/tolvaran"));
    // Relative XDG values are not valid and are ignored.
    setenv("XDG_DATA_HOME", "relative", 1);
    unsetenv("XDG_CACHE_HOME");
    // The fallback for persistent data needs HOME, so this check is skipped where HOME is unset or
    // empty.
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(Engine::Storage::PersistentRoot(), fs::path(home) / ".local/share/tolvaran");
    }
    EXPECT_EQ(Engine::Storage::TemporaryRoot(), fs::temp_directory_path() / "tolvaran");

    // An explicit root is used as given, with no "tolvaran" folder added, and it wins over the
    // environment.
    Engine::Storage::SetPersistentRoot("/explicit/dir");
    EXPECT_EQ(Engine::Storage::PersistentRoot(), fs::path("/explicit/dir"));

    Engine::Storage::ResetRoots();
    if (oldData)
        setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // No else branch is needed: XDG_CACHE_HOME was already unset above, which is its original
    // state when oldCache is null.
    if (oldCache) setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
}

// Points the persistent root at a temporary directory and installs the flush host, so that
// preferences saved by the runtime land where the test can look.
class PreferencesOnQuitAndPause : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Engine::Storage::SetPersistentRoot(dir.path());
        Engine::Storage::InstallFlushHost();
    }
    void TearDown() override {
        // The base teardown runs first, while the root still points at dir; resetting the root
        // earlier could send a late save to the user's real data folder.
        RuntimeTest::TearDown();
        Engine::Storage::ResetRoots();
    }
    fs::path File() const { return dir.path() / Engine::Preferences::kFileName; }
    TestSupport::TempDir dir;
};

TEST_F(PreferencesOnQuitAndPause, UnsavedChangesAreWrittenWhenTheRuntimeEnds) {
    Engine::Preferences::SetString("k", "v");
    // Running frames must not save by itself; the file appears only when the runtime is destroyed
    // below.
    Frames(2);
    EXPECT_FALSE(fs::exists(File()));
    runtime.reset();
    // Without reopening, the value could still come from memory and would prove nothing about the
    // file.
    Engine::Preferences::Reopen();
    EXPECT_EQ(Engine::Preferences::GetString("k"), "v");
}

TEST_F(PreferencesOnQuitAndPause, PauseRunsTheFlushHandlersAndSaves) {
    int flushed = 0;
    int token = Engine::Storage::AddFlushHandler([&] { ++flushed; });
    Engine::Preferences::SetInt("k", 5);
    // False means resuming, which must not run the flush handlers.
    Engine::Application::NotifyPause(false);
    EXPECT_EQ(flushed, 0);
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(flushed, 1);
    EXPECT_TRUE(fs::exists(File()));
    // A separate store reads the file, so the 5 is known to have reached the disk.
    EXPECT_EQ(PreferenceStore(File()).GetInt("k"), 5);
    // The handler refers to the local variable flushed, so it must be removed before the test
    // returns; the next pause shows that it no longer runs.
    Engine::Storage::RemoveFlushHandler(token);
    Engine::Application::NotifyPause(true);
    EXPECT_EQ(flushed, 1);
}
