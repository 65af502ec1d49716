/*
 * Runs the city generator as a separate process and judges it by its exit status and the files it
 * leaves. Files reads a folder into a map from relative path to content, so trees in different
 * places can be compared directly. Good input is checked for repeatable bytes, bad input for a
 * failure that writes no scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/data/Template.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

// Keys use forward slashes on any platform, and binary mode keeps the bytes unaltered.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        out[fs::relative(e.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

int Generate(const fs::path& out) {
    const std::string command = std::string(TOLVARAN_CITYGEN) + " " +
                                Engine::ContentPath("city/layout.json") + " " + out.string() +
                                " > /dev/null 2>&1";
    return std::system(command.c_str());
}

}  // namespace

// The city is rebuilt on every clean build: the same layout must give the same bytes, as the build's own
// copy.
TEST(CityGenerator, TwoRunsGiveIdenticalFiles) {
    TestSupport::TempDir a, b;
    ASSERT_EQ(Generate(a.path()), 0);
    ASSERT_EQ(Generate(b.path()), 0);
    const auto first = Files(a.path()), second = Files(b.path());
    // Two empty folders would compare as equal, so a minimum number of files is required first.
    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    // With equal sizes, finding each name of the first run in the second proves that the two sets
    // of names match.
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs between runs";
    }
    const auto built = Files(fs::path(Engine::GeneratedContentPath("")) / "templates" / "City");
    // These keys are relative to the City folder, so the lookup puts the prefix back. Only files
    // the build has are looked up.
    for (const auto& [name, bytes] : built) {
        auto it = first.find("templates/City/" + name);
        ASSERT_NE(it, first.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs from the build's city";
    }
}

TEST(CityGenerator, ABadLayoutFailsWithItsReason) {
    TestSupport::TempDir dir;
    const fs::path layout = dir.path() / "layout.json";
    // The temporary stream closes at the end of this statement, so the layout is on disk before
    // the generator starts.
    std::ofstream(layout) << R"({"seed": 1})";
    const std::string command = std::string(TOLVARAN_CITYGEN) + " " + layout.string() + " " +
                                (dir.path() / "out").string() + " 2> " + (dir.path() / "err.txt").string();
    EXPECT_NE(std::system(command.c_str()), 0);
    std::ifstream err(dir.path() / "err.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("citygen:"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / "scenes" / "NewCity.json"));
}
