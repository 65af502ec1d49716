#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/AtomicFile.h"
#include "tests/support/TestRuntime.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended, so no writer of that id is running.
pid_t EndedProcess() {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A kill during a save leaves ".NAME.tmp-PID-N"; the next start removes those whose writer has gone.
TEST(AtomicFileLeftovers, OnlyOursWhoseWriterHasEndedAreRemoved) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.path() / "KeltraFiles" / "Currencies");
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getppid());
    const fs::path stale1 = dir.path() / "KeltraFiles" / "Currencies" / (".Money.tmp-" + dead + "-0");
    const fs::path stale2 = dir.path() / (".preferences.json.tmp-" + dead + "-12");
    const fs::path running = dir.path() / (".preferences.json.tmp-" + alive + "-1");
    const fs::path notOurs = dir.path() / "KeltraFiles" / "Money.tmp-1-1";
    const fs::path almost = dir.path() / (".x.tmp-" + dead + "-");
    for (const fs::path& p : {stale1, stale2, running, notOurs, almost}) std::ofstream(p) << "x";
    EXPECT_EQ(Engine::AtomicFile::RemoveLeftovers(dir.path()), 2);
    EXPECT_FALSE(fs::exists(stale1));
    EXPECT_FALSE(fs::exists(stale2));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(notOurs));
    EXPECT_TRUE(fs::exists(almost));
}

}  // namespace
