#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/ScriptingCommands.h"
#include "tests/gameflow/player/CharacterFixture.h"

using Keltra::Commands::CommandConsole;
using PlayerTest::CharacterTest;

// The scripted check of a play-through, through the same console commands a headless script runs: push the
// stick forward for two seconds, let go, jump, and read the position back.
TEST_F(CharacterTest, AScriptWalksThePlayerForwardAndJumps) {
    Keltra::Commands::ScriptingCommands::Register();
    PlayerCharacter* character = Spawn();
    Frames(10);
    const Engine::Vector3 start = character->transform()->position();

    CommandConsole::ProcessCommand("input.value move 0 1");
    RunSeconds(2);
    CommandConsole::ProcessCommand("input.value move 0 0");
    Frames(10);
    const Engine::Vector3 walked = character->transform()->position();
    EXPECT_GE(walked.z - start.z, 3);
    EXPECT_NEAR(walked.x, start.x, 0.01f);

    CommandConsole::ProcessCommand("input.press jump");
    float highest = walked.y;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        highest = std::max(highest, character->transform()->position().y);
    }
    CommandConsole::ProcessCommand("input.release jump");
    EXPECT_GT(highest, walked.y + 0.5f);

    Engine::ScopedLogCapture log;
    CommandConsole::ProcessCommand("value player.position");
    EXPECT_TRUE(log.Contains("player.position = "));
}
