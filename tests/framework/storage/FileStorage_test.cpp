/*
 * Checks saving, reading and managing files against real folders on disk. The fixture points the
 * engine's persistent and temporary roots into its own temporary directory and then calls Init,
 * which creates a KeltraFiles folder under both; relative names in the tests resolve below those.
 * Where a test must not rely on the storage class itself, Bytes reads what a save left on disk and
 * WriteRaw plants the content that a read has to face. The JsonHelper test at the end works on
 * strings alone and needs no fixture.
 */
#include "framework/storage/FileStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "framework/storage/JsonHelper.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;
using Keltra::Storage::Files::FileStorage;
using Keltra::Storage::Files::StorageType;

namespace {

// Opened in binary mode so that no platform translates line ends and the exact bytes can be
// compared. A path that cannot be opened gives an empty vector, so a missing file looks the same
// as an empty one.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // istreambuf_iterator hands over each character as it is; a formatted read would skip
    // whitespace bytes.
    std::string s((std::istreambuf_iterator<char>(in)), {});
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The parent folder must exist already, since an ofstream creates none. The stream closes on
// return, so the bytes are in place for the read that follows.
void WriteRaw(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both roots are set before Init, which creates its folders below the roots in force at
        // that moment.
        Engine::Storage::SetPersistentRoot(dir.path() / "data");
        Engine::Storage::SetTemporaryRoot(dir.path() / "cache");
        FileStorage::Init();
    }
    // The roots are shared by the whole process and would otherwise still name this test's
    // directory afterwards.
    void TearDown() override { Engine::Storage::ResetRoots(); }
    // Spells the expected layout out by hand instead of asking GetTargetPath, so that a wrong
    // answer from it shows.
    fs::path Persistent(const std::string& name) const { return dir.path() / "data" / "KeltraFiles" / name; }

    TestSupport::TempDir dir;
};

}  // namespace

TEST_F(FileStorageTest, InitCreatesBothRoots) {
    EXPECT_TRUE(fs::is_directory(dir.path() / "data" / "KeltraFiles"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "cache" / "KeltraFiles"));
    EXPECT_EQ(FileStorage::GetTargetPath("a/b.txt"), Persistent("a/b.txt"));
    // Without a storage type, as in the check above, the persistent root is meant; the temporary
    // one has to be named.
    EXPECT_EQ(FileStorage::GetTargetPath("x", StorageType::Temporary),
              dir.path() / "cache" / "KeltraFiles" / "x");
    // An absolute path comes back unchanged, with no root put in front.
    EXPECT_EQ(FileStorage::GetTargetPath("/abs/file"), fs::path("/abs/file"));
}

TEST_F(FileStorageTest, TypedFilesHoldExactlyTheirEncodedBytes) {
    ASSERT_TRUE(FileStorage::SaveInt("i", 258));
    ASSERT_TRUE(FileStorage::SaveInt("neg", -2));
    ASSERT_TRUE(FileStorage::SaveFloat("f", 1.0f));
    ASSERT_TRUE(FileStorage::SaveBool("t", true));
    ASSERT_TRUE(FileStorage::SaveBool("n", false));
    ASSERT_TRUE(FileStorage::SaveString("s", "\xc3\xa9"));
    // Numbers are stored as four bytes, lowest first: 258 is 0x0102, so 02 01 00 00. -2 is
    // 0xFFFFFFFE and 1.0f has the bit pattern 0x3F800000, both turned round in the same way.
    EXPECT_EQ(Bytes(Persistent("i")), (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x00}));
    EXPECT_EQ(Bytes(Persistent("neg")), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(Persistent("f")), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Bytes(Persistent("t")), (std::vector<uint8_t>{0x01}));
    EXPECT_EQ(Bytes(Persistent("n")), (std::vector<uint8_t>{0x00}));
    // Only the two bytes of the text are stored, with no length in front and no terminator behind.
    EXPECT_EQ(Bytes(Persistent("s")), (std::vector<uint8_t>{0xC3, 0xA9}));

    int32_t i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    EXPECT_TRUE(FileStorage::ReadInt("i", i));
    EXPECT_EQ(i, 258);
    EXPECT_TRUE(FileStorage::ReadInt("neg", i));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(FileStorage::ReadFloat("f", f));
    EXPECT_EQ(f, 1.0f);
    EXPECT_TRUE(FileStorage::ReadBool("t", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(FileStorage::ReadString("s", s));
    EXPECT_EQ(s, "\xc3\xa9");
}

TEST_F(FileStorageTest, ReadsDecodeTheFirstBytesAndRefuseShortFiles) {
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after the 05.
    WriteRaw(Persistent("long"), std::string("\x05\x00\x00\x00\x09\x09", 6));
    WriteRaw(Persistent("short"), std::string("\x05\x00\x00", 3));
    WriteRaw(Persistent("empty"), "");
    WriteRaw(Persistent("bool7"), "\x07");
    // A byte-order mark is content like any other.
    WriteRaw(Persistent("bom"), "\xef\xbb\xbfhi");

    // The variables start with values no failed read may leave behind, so the checks below prove
    // that a failure resets the output to 0, false or empty.
    int32_t i = 99;
    float f = 99;
    bool b = true;
    std::string s = "stale";
    // A value file of the wrong size is damaged, not a number.
    EXPECT_FALSE(FileStorage::ReadInt("long", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(FileStorage::ReadInt("short", i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(FileStorage::ReadFloat("short", f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(FileStorage::ReadBool("empty", b));
    EXPECT_FALSE(b);
    // 7 is not a byte SaveBool writes, yet it reads as true; the one-byte size is what counts.
    EXPECT_TRUE(FileStorage::ReadBool("bool7", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(FileStorage::ReadString("bom", s));
    EXPECT_EQ(s, "\xef\xbb\xbfhi");

    s = "stale";
    i = 99;
    // A missing file behaves like a damaged one: the call returns false and the old value is
    // cleared.
    EXPECT_FALSE(FileStorage::ReadString("missing", s));
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(FileStorage::ReadInt("missing", i));
    EXPECT_EQ(i, 0);
}

TEST_F(FileStorageTest, SavingWithoutOverrideKeepsAnExistingFile) {
    ASSERT_TRUE(FileStorage::SaveString("keep", "old"));
    // The last argument forbids overwriting: the save reports false and the old content stays,
    // while the same call for the unused name "fresh" succeeds.
    EXPECT_FALSE(FileStorage::SaveBytes("keep", {'n', 'e', 'w'}, StorageType::Persistent, false));
    std::string s;
    FileStorage::ReadString("keep", s);
    EXPECT_EQ(s, "old");
    EXPECT_TRUE(FileStorage::SaveBytes("fresh", {'n'}, StorageType::Persistent, false));
    // Saves replace through a renamed sibling: nothing but the two files is left in the folder.
    int entries = 0;
    // The count covers "keep" and "fresh"; a temporary sibling left by a save, even by the refused
    // one, would raise it to 3.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path() / "data" / "KeltraFiles")) ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(FileStorageTest, FilesAndFoldersAreManagedPerRoot) {
    EXPECT_TRUE(FileStorage::CreateDirectory("GlobalConfig"));
    // Creating a folder that exists counts as failure, so false need not mean that the folder is
    // absent.
    EXPECT_FALSE(FileStorage::CreateDirectory("GlobalConfig"));
    EXPECT_TRUE(FileStorage::DirectoryExists("GlobalConfig"));
    EXPECT_FALSE(FileStorage::DirectoryExists("GlobalConfig", StorageType::Temporary));
    ASSERT_TRUE(FileStorage::SaveString("GlobalConfig/a.txt", "a"));
    ASSERT_TRUE(FileStorage::SaveString("GlobalConfig/b.txt", "b"));
    // The temporary root has no such folder: callers create sub-folders before writing into them.
    EXPECT_FALSE(FileStorage::SaveString("GlobalConfig/a.txt", "temp", StorageType::Temporary));

    // The target exists and overwriting is off, so nothing moves. The next rename, which may
    // overwrite by default, still finds a.txt and replaces the content "b" with "a".
    EXPECT_FALSE(
        FileStorage::RenameFile("GlobalConfig/a.txt", "GlobalConfig/b.txt", StorageType::Persistent, false));
    EXPECT_TRUE(FileStorage::RenameFile("GlobalConfig/a.txt", "GlobalConfig/b.txt"));
    std::string s;
    EXPECT_TRUE(FileStorage::ReadString("GlobalConfig/b.txt", s));
    EXPECT_EQ(s, "a");
    EXPECT_FALSE(FileStorage::FileExists("GlobalConfig/a.txt"));
    // The source went away with the rename above, so there is nothing left to move.
    EXPECT_FALSE(FileStorage::RenameFile("GlobalConfig/a.txt", "c.txt"));

    EXPECT_TRUE(FileStorage::DeleteFile("GlobalConfig/b.txt"));
    EXPECT_FALSE(FileStorage::DeleteFile("GlobalConfig/b.txt"));
    ASSERT_TRUE(FileStorage::SaveString("GlobalConfig/c.txt", "c"));
    // The folder still holds c.txt: deletion takes the contents along and does not require an
    // empty folder.
    EXPECT_TRUE(FileStorage::DeleteDirectory("GlobalConfig"));
    EXPECT_FALSE(FileStorage::DeleteDirectory("GlobalConfig"));
    EXPECT_FALSE(FileStorage::FileExists("GlobalConfig/c.txt"));
}

TEST_F(FileStorageTest, InputOutputErrorsAreLoggedNotThrown) {
    // The capture has to exist before the failing calls, or their log lines would be missed.
    Engine::ScopedLogCapture log;
    ASSERT_TRUE(FileStorage::CreateDirectory("folder"));
    std::string s = "stale";
    // A folder already has this name, so it can be neither written nor read as a file; the last
    // check shows that the failed save did not replace it.
    EXPECT_FALSE(FileStorage::SaveString("folder", "x"));
    EXPECT_FALSE(FileStorage::ReadString("folder", s));
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(FileStorage::SaveInt("no/such/folder/x", 1));
    EXPECT_TRUE(log.Contains("[FileStorage]"));
    EXPECT_TRUE(fs::is_directory(Persistent("folder")));
}

TEST(JsonHelper, WrapsListsInAnArrayRecord) {
    EXPECT_EQ(JsonHelper::ArrayToJson(std::vector<int>{1, 2}), "{\"array\":[1,2]}");
    std::vector<std::string> names;
    // The quote inside the second name must be escaped on the way out and restored on the way in.
    ASSERT_TRUE(JsonHelper::JsonToArray(JsonHelper::ArrayToJson(std::vector<std::string>{"Shop", "Gar\"age"}),
                                        names));
    EXPECT_EQ(names, (std::vector<std::string>{"Shop", "Gar\"age"}));

    // The list starts filled, so a failed parse has to empty it and not just return false. The
    // inputs are no text, a cut-off record, a bare list, a wrong key and a value that is no list.
    std::vector<int> ints{7};
    for (const char* bad : {"", "{\"array\":[1,", "[1,2]", "{\"other\":[1]}", "{\"array\":3}"}) {
        EXPECT_FALSE(JsonHelper::JsonToArray(bad, ints)) << bad;
        EXPECT_TRUE(ints.empty()) << bad;
    }
}
