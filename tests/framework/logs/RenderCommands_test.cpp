/*
 * Checks which paths the screenshot command accepts and how both render commands answer when they
 * cannot do their work. The path rules are tested by calling the checking function directly, the
 * rest by typing commands and reading the log. Files are made in a temporary directory, so that
 * the only paths into the content are ones that must be refused.
 */
#include "framework/logs/RenderCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/ScriptingCommands.h"
#include "tests/support/TestRuntime.h"

#ifndef TOLVARAN_RELEASE

using Keltra::Commands::CommandConsole;
using Keltra::Commands::RenderCommands;
namespace fs = std::filesystem;

namespace {

class RenderCommandsTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Keltra::Commands::ScriptingCommands::Register();
        RenderCommands::Register();
    }
    TestSupport::TempDir dir;
};

TEST_F(RenderCommandsTest, ScreenshotsGoOnlyToPlainPngFilesOutsideTheContent) {
    // The directory and the links below all have names ending in .png or lead into the content, so
    // the name alone cannot decide.
    fs::create_directories(dir.path() / "folder.png");
    std::ofstream(dir.path() / "old.png") << "x";
    fs::create_symlink(dir.path() / "old.png", dir.path() / "link.png");
    fs::create_directory_symlink(fs::path(TOLVARAN_CONTENT_DIR), dir.path() / "content-link");
    struct Case {
        std::string path;
        bool allowed;
    };
    const std::string d = dir.str();
    // The extension may be in either case, but ".png" by itself is a file name without an
    // extension. A link is refused even when it points to a plain file, a missing folder is not
    // accepted, and the last path looks harmless until its directory link is followed into the
    // content.
    for (const Case& c : {
             Case{d + "/shot.png", true},
             Case{d + "/SHOT.PNG", true},
             Case{d + "/old.png", true},  // a plain file is replaced
             Case{"", false},
             Case{d + "/shot.txt", false},
             Case{d + "/.png", false},
             Case{d + "/folder.png", false},
             Case{d + "/link.png", false},
             Case{d + "/missing/shot.png", false},
             Case{std::string(TOLVARAN_CONTENT_DIR) + "/shot.png", false},
             Case{std::string(TOLVARAN_CONTENT_DIR) + "/scenes/shot.png", false},
             Case{std::string(TOLVARAN_BUILD_DIR) + "/content/shot.png", false},
             Case{d + "/content-link/shot.png", false},
         }) {
        // An empty answer means the path is accepted; otherwise it is the reason for refusing.
        const std::string problem = RenderCommands::ScreenshotPathProblem(c.path);
        EXPECT_EQ(problem.empty(), c.allowed) << c.path << ": " << problem;
    }
}

TEST_F(RenderCommandsTest, WithoutAContextBothCommandsSaySoInOneLineAndDoNothing) {
    Engine::GameObject::Create("Crate");
    Frames(1);
    Engine::ScopedLogCapture log;
    const fs::path shot = dir.path() / "shot.png";
    CommandConsole::ProcessCommand("render.screenshot " + shot.string());
    CommandConsole::ProcessCommand("render.probe Crate");
    // Gives a screenshot that had been queued by mistake time to be written before the file is
    // looked for.
    Frames(3);
    EXPECT_FALSE(fs::exists(shot));
    // One line for each of the two commands, not one per frame.
    EXPECT_EQ(log.sink().Count("no GL context"), 2);
    EXPECT_FALSE(log.Contains("renderers="));
    Engine::RenderSystem* rs = Engine::RenderSystem::Find();
    // A render system need not exist here; if there is one, it must not have taken a screenshot
    // request.
    EXPECT_TRUE(!rs || rs->screenshotStatus() == Engine::RenderSystem::ScreenshotStatus::None);
}

TEST_F(RenderCommandsTest, RefusedPathsAndUnknownObjectsAreReported) {
    Engine::ScopedLogCapture log;
    CommandConsole::ProcessCommand("render.screenshot " + std::string(TOLVARAN_CONTENT_DIR) + "/x.png");
    // Without an argument each command answers with its usage line.
    CommandConsole::ProcessCommand("render.screenshot");
    CommandConsole::ProcessCommand("render.probe");
    EXPECT_TRUE(log.Contains("inside the game's content"));
    EXPECT_TRUE(log.Contains("usage: render.screenshot FILE"));
    EXPECT_TRUE(log.Contains("usage: render.probe NAME"));
    // The refusal has to come before anything is written.
    EXPECT_FALSE(fs::exists(fs::path(TOLVARAN_CONTENT_DIR) / "x.png"));
}

}  // namespace

#endif
