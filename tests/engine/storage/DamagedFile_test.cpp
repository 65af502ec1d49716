/*
 * Checks how damaged files are kept: SetAside moves the path to a numbered sibling, while KeepCopy
 * leaves the original and writes a numbered duplicate. The fixture gives a test an empty
 * directory, and Write and Read handle raw bytes so contents compare exactly. The log capture has
 * to exist before the call, because the logged line is checked too.
 */
#include "engine/storage/DamagedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

class DamagedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's directory;
        // remove_all then clears what an earlier process with the same id left.
        dir_ = fs::temp_directory_path() / ("damaged-file-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

TEST_F(DamagedFileTest, NumbersEachCopySoNoneIsOverwrittenAndLogsOneLineEach) {
    Engine::ScopedLogCapture log;
    fs::path money = dir_ / "Money";
    Write(money, "abc");
    EXPECT_EQ(Engine::DamagedFile::SetAside(money, "3 bytes, expected 4"), dir_ / "Money.damaged-1");
    // The first move freed the name "Money" but took number 1, so this file must become number 2
    // while "abc" survives.
    Write(money, "second");
    EXPECT_EQ(Engine::DamagedFile::SetAside(money, "random"), dir_ / "Money.damaged-2");
    EXPECT_FALSE(fs::exists(money));
    EXPECT_EQ(Read(dir_ / "Money.damaged-1"), "abc");
    EXPECT_EQ(Read(dir_ / "Money.damaged-2"), "second");
    EXPECT_EQ(log.sink().Count("damaged file '" + money.string() + "'"), 2);
    EXPECT_TRUE(log.Contains("3 bytes, expected 4"));
}

TEST_F(DamagedFileTest, MovesAFolderStandingWhereAFileBelongs) {
    Engine::ScopedLogCapture log;
    fs::path flag = dir_ / "flag";
    fs::create_directories(flag / "inside");
    EXPECT_EQ(Engine::DamagedFile::SetAside(flag, "a folder"), dir_ / "flag.damaged-1");
    EXPECT_FALSE(fs::exists(flag));
    EXPECT_TRUE(fs::is_directory(dir_ / "flag.damaged-1" / "inside"));
}

TEST_F(DamagedFileTest, ACopyTakesTheNextNumberAndLeavesTheFile) {
    Engine::ScopedLogCapture log;
    fs::path stats = dir_ / "Stats.txt";
    // Number 1 is taken before the first call, so the next number has to come from what is on
    // disk.
    Write(dir_ / "Stats.txt.damaged-1", "older");
    Write(stats, "a=1\n\x01junk");
    EXPECT_EQ(Engine::DamagedFile::KeepCopy(stats, "damaged lines skipped"), dir_ / "Stats.txt.damaged-2");
    EXPECT_EQ(Read(stats), "a=1\n\x01junk");
    EXPECT_EQ(Read(dir_ / "Stats.txt.damaged-1"), "older");
    EXPECT_EQ(Read(dir_ / "Stats.txt.damaged-2"), "a=1\n\x01junk");
    EXPECT_FALSE(fs::exists(dir_ / "Stats.txt.damaged-part"));
    EXPECT_EQ(log.sink().Count("damaged file '" + stats.string() + "'"), 1);
}

TEST_F(DamagedFileTest, AMissingFileIsReportedNotInvented) {
    Engine::ScopedLogCapture log;
    // An empty path is how SetAside reports that it moved nothing.
    EXPECT_TRUE(Engine::DamagedFile::SetAside(dir_ / "nothing", "x").empty());
    EXPECT_TRUE(log.Contains("nothing set aside"));
    EXPECT_FALSE(fs::exists(dir_ / "nothing.damaged-1"));
}

}  // namespace
