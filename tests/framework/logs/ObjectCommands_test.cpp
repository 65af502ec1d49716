/*
 * Checks the console commands that look up a scene object by name, one to report on it and one to
 * destroy it. Commands go in as text and the answers are read from the captured log. Lookup covers
 * inactive objects but passes over those already marked for destruction.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/ScriptingCommands.h"
#include "tests/support/TestRuntime.h"

#ifndef TOLVARAN_RELEASE

using Keltra::Commands::CommandConsole;
using Keltra::Commands::ScriptingCommands;

namespace {

class ObjectCommandsTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScriptingCommands::Register();
    }
};

TEST_F(ObjectCommandsTest, InfoFindsActiveAndInactiveObjectsAndReportsNone) {
    auto* parent = Engine::GameObject::Create("Crate");
    parent->transform()->SetPosition({1, 2, 3});
    parent->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
    auto* hidden = Engine::GameObject::Create("Hidden");
    hidden->transform()->SetPosition({-4, 0.5f, 8});
    hidden->SetActive(false);
    Frames(1);

    Engine::ScopedLogCapture log;
    CommandConsole::ProcessCommand("object.info Crate");
    CommandConsole::ProcessCommand("object.info Hidden");
    CommandConsole::ProcessCommand("object.info Nobody");
    // The report gives the state, the position and the rotation as Euler angles in degrees, with
    // two decimals each.
    EXPECT_TRUE(log.Contains("Crate = active 1.00,2.00,3.00 0.00,90.00,0.00"));
    EXPECT_TRUE(log.Contains("Hidden = inactive -4.00,0.50,8.00 0.00,0.00,0.00"));
    EXPECT_TRUE(log.Contains("Nobody = none"));
}

TEST_F(ObjectCommandsTest, DestroyRemovesTheFirstSoNamedAtTheEndOfTheFrame) {
    Engine::GameObject::Create("Twin");
    // The second twin is inactive, so the reported state tells which of the two was found.
    Engine::GameObject::Create("Twin")->SetActive(false);
    Frames(1);

    CommandConsole::ProcessCommand("object.destroy Twin");
    // Pending destruction hides the first at once, so a second destroy takes the other one.
    Engine::ScopedLogCapture log;
    // No frame has run since the destroy command, so the first twin is not yet gone, only skipped.
    CommandConsole::ProcessCommand("object.info Twin");
    EXPECT_TRUE(log.Contains("Twin = inactive"));
    CommandConsole::ProcessCommand("object.destroy Twin");
    Frames(1);
    CommandConsole::ProcessCommand("object.info Twin");
    EXPECT_TRUE(log.Contains("Twin = none"));
    // Info answers "none" for a missing name, while destroy reports it as a problem.
    CommandConsole::ProcessCommand("object.destroy Twin");
    EXPECT_TRUE(log.Contains("no object 'Twin'"));
}

}  // namespace

#endif
