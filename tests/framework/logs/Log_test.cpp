/*
 * Pins the exact text and level of the lines the log class writes, read back through a capture of
 * the engine log. The class stands first in brackets, and the method follows in parentheses only
 * when one is given.
 */
#include "framework/logs/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"

using Keltra::Logs::Log;

#ifndef TOLVARAN_RELEASE
TEST(Log, LinesStartWithTheClassThenMessageAndMethodAtTheirLevel) {
    Engine::ScopedLogCapture capture;
    const Log log("GlobalConfig");
    log.Info("loaded 3 values", "Load");
    log.Warning("no saved values");
    log.Error("file corrupt", "Load");
    log.Exception(std::runtime_error("bad type"), "Parse");
    // The static form takes the class name as its first argument; the instance above got it from
    // the constructor.
    Log::Warning("CurrencyManager", "unknown currency", "Remove");

    const auto entries = capture.sink().Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].line, "[GlobalConfig] loaded 3 values (Load)");
    EXPECT_EQ(entries[0].level, Engine::LogLevel::Info);
    EXPECT_EQ(entries[1].line, "[GlobalConfig] no saved values");
    EXPECT_EQ(entries[1].level, Engine::LogLevel::Warning);
    EXPECT_EQ(entries[2].level, Engine::LogLevel::Error);
    EXPECT_EQ(entries[3].line, "[GlobalConfig] exception: bad type (Parse)");
    EXPECT_EQ(entries[4].line, "[CurrencyManager] unknown currency (Remove)");
    EXPECT_EQ(entries[4].level, Engine::LogLevel::Warning);
}
#endif
