/*
 * Exercises the developer console, from registering and running single commands up to scripts
 * timed by frame or event, and then a detector for a pattern of screen taps. Text goes in through
 * ProcessCommand, which looks up the first word and hands the remaining words to the handler;
 * results are read back from captured log lines, event payloads or static counters. The command
 * table is shared by the whole process, so the plain console tests remove the names they add.
 * ScriptingTest also needs a running runtime, because scene loads and script lines take effect as
 * frames pass.
 */
#include "framework/logs/CommandConsole.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/AccessPattern.h"
#include "framework/logs/CommandScriptRunner.h"
#include "framework/logs/ScriptingCommands.h"
#include "tests/support/TestRuntime.h"

#ifndef TOLVARAN_RELEASE

using Keltra::Commands::AccessPattern;
using Keltra::Commands::CommandConsole;
using Keltra::Commands::CommandScriptRunner;
using Keltra::Commands::ScriptingCommands;
using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

using Args = std::vector<std::string>;

TEST(CommandConsole, RegistersOnceReplacesHintsAndUnregisters) {
    std::vector<Args> calls;
    EXPECT_TRUE(CommandConsole::RegisterCommand(
        "test.first", [&](const Args& a) { calls.push_back(a); }, "test.first A B"));
    // Registering a known name again returns false and changes only its hint. The first handler
    // stays, as the calls below show.
    EXPECT_FALSE(CommandConsole::RegisterCommand(
        "test.first", [&](const Args&) { calls.push_back({"replaced"}); }, "test.first NEW"));
    CommandConsole::Init();  // the start-up hook keeps what was registered before it
    // The double space yields no empty argument: the handler gets exactly "one" and "two". The
    // empty line after it runs nothing.
    CommandConsole::ProcessCommand("test.first  one two");
    CommandConsole::ProcessCommand("");
    EXPECT_EQ(calls, (std::vector<Args>{{"one", "two"}}));
    // A hint line is the name, two spaces and the hint text. This hint text begins with the name
    // itself, hence the repetition.
    EXPECT_EQ(CommandConsole::UpdateHints("first"), (std::vector<std::string>{"test.first  test.first NEW"}));

    // The handler holds a reference to the local calls list, so it must not stay registered after
    // this test ends.
    CommandConsole::UnRegisterCommand("test.first");
    Engine::ScopedLogCapture capture;
    CommandConsole::ProcessCommand("test.first again");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(capture.sink().Count("unknown command 'test.first'"), 1);
}

TEST(CommandConsole, HintsListEveryCommandContainingTheFirstWord) {
    for (const char* name : {"hint.money.add", "hint.money.remove", "hint.config.get"})
        CommandConsole::RegisterCommand(name, [](const Args&) {});
    // Only the first word is searched for, so "100" plays no part. "hint.money" is contained in
    // two of the three names, and without hint text each line is just the name.
    CommandConsole::UpdateHints("hint.money 100");
    EXPECT_EQ(CommandConsole::foundHints(),
              (std::vector<std::string>{"hint.money.add", "hint.money.remove"}));
    // Blank input gives no hints rather than the whole command list.
    EXPECT_TRUE(CommandConsole::UpdateHints("   ").empty());
    for (const char* name : {"hint.money.add", "hint.money.remove", "hint.config.get"})
        CommandConsole::UnRegisterCommand(name);
}

TEST(CommandConsole, AThrowingCommandIsCaughtAndLogged) {
    CommandConsole::RegisterCommand("test.throws", [](const Args&) { throw std::runtime_error("broken"); });
    Engine::ScopedLogCapture capture;
    // The exception must not reach the caller; its text ends up in the log together with the
    // command's name.
    EXPECT_NO_THROW(CommandConsole::ProcessCommand("test.throws"));
    EXPECT_TRUE(capture.Contains("command 'test.throws' failed: broken"));
    CommandConsole::UnRegisterCommand("test.throws");
}

TEST(CommandConsole, TildeShowsTheConsoleWhichTakesTheKeyboard) {
    Engine::Runtime runtime;
    CommandConsole::Init();
    // Starts from closed, so that the console being shown afterwards can only come from the event.
    CommandConsole::Close();
    EventSystem::CallEvent("TildePressed");
    EXPECT_TRUE(CommandConsole::IsShown());
    EXPECT_TRUE(Engine::InputManager::Current().keyboardCaptured());
    CommandConsole::Close();
    EXPECT_FALSE(Engine::InputManager::Current().keyboardCaptured());
}

class ScriptingTest : public TestSupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        ScriptingCommands::Register();
    }

public:
    std::vector<std::string> received;
    // Turns a payload into text that names its type. ArgsAs gives null when the type does not
    // match, so the casts are tried in turn, and a null argument means the event was raised
    // without a payload. A type not listed here records nothing.
    void OnArgs(const EventArgs<>* args) {
        if (!args)
            received.push_back("none");
        else if (auto* s = Keltra::Events::ArgsAs<EventArgs<std::string>>(args))
            received.push_back("s " + s->value);
        else if (auto* i = Keltra::Events::ArgsAs<EventArgs<int>>(args))
            received.push_back("i " + std::to_string(i->value));
        else if (auto* f = Keltra::Events::ArgsAs<EventArgs<float>>(args))
            received.push_back("f " + std::to_string(f->value));
        else if (auto* b = Keltra::Events::ArgsAs<EventArgs<bool>>(args))
            received.push_back(b->value ? "b true" : "b false");
    }
};

TEST_F(ScriptingTest, EventRaiseBuildsThePayloadFromItsPrefix) {
    const std::string ev = "ScriptingTest.Raise";
    EventSystem::RegisterEventListener(ev, Listener::Of(this, &ScriptingTest::OnArgs));
    Engine::ScopedLogCapture capture;
    // Eight lines but six events. No text means no payload, i:, f: and b: choose the type, and
    // text without a prefix is a string that keeps its spaces. The last two cannot be converted,
    // so they log a message and raise nothing.
    for (const char* line : {"", " NewCity", " i:3", " f:0.5", " b:true", " two words", " i:x", " b:yes"})
        CommandConsole::ProcessCommand("event.raise " + ev + line);
    EXPECT_EQ(received,
              (std::vector<std::string>{"none", "s NewCity", "i 3", "f 0.500000", "b true", "s two words"}));
    EXPECT_TRUE(capture.Contains("not an integer: 'x'"));
    EXPECT_TRUE(capture.Contains("not true or false: 'yes'"));
    // The listener points at this fixture object, so it has to go before the object does.
    EventSystem::UnRegisterEventListener(ev, Listener::Of(this, &ScriptingTest::OnArgs));
}

TEST_F(ScriptingTest, ValuesSceneLoadAndQuit) {
    Engine::SceneManager::SetBuildList(
        {{"Alpha", "", [](Engine::Scene&) {}}, {"Beta", "", [](Engine::Scene&) {}}});
    Engine::ScopedLogCapture capture;
    // A scene can be given by name, as here, or by build index, as with 0 further down, which is
    // Alpha.
    CommandConsole::ProcessCommand("scene.load Beta");
    // The load is only requested by the command; the frames let it finish before the value is
    // asked for.
    Frames(2);
    CommandConsole::ProcessCommand("value scene");
    CommandConsole::ProcessCommand("scene.load 0");
    // An unknown name is logged and leaves the request for scene 0 in place, so Alpha is still the
    // next active scene.
    CommandConsole::ProcessCommand("scene.load Gamma");
    Frames(2);
    CommandConsole::ProcessCommand("value scene");
    CommandConsole::ProcessCommand("value frame");
    CommandConsole::ProcessCommand("value no.such.value");
    EXPECT_TRUE(capture.Contains("scene = Beta"));
    EXPECT_TRUE(capture.Contains("no scene 'Gamma' in the build list"));
    EXPECT_TRUE(capture.Contains("scene = Alpha"));
    // Two runs of two frames each have passed by then.
    EXPECT_TRUE(capture.Contains("frame = 4"));
    EXPECT_TRUE(capture.Contains("unknown value 'no.such.value'"));
    // The function is called when the value is asked for, so the console reports its result at
    // that moment.
    CommandConsole::RegisterValue("test.money", [] { return std::string("3000"); });
    CommandConsole::ProcessCommand("value test.money");
    EXPECT_TRUE(capture.Contains("test.money = 3000"));
    CommandConsole::UnRegisterValue("test.money");

    CommandConsole::ProcessCommand("input.press no.such.action");  // the input layer's commands are wired in
    EXPECT_TRUE(capture.Contains("input.press: no action"));

    CommandConsole::ProcessCommand("quit");
    // The command only leaves a request on the runtime, which the test can read afterwards.
    EXPECT_TRUE(runtime->quitRequested());
}

TEST_F(ScriptingTest, ScriptLinesRunAtTheirFrameOrAfterTheirEvent) {
    // The runner is used as a system of the runtime, so that it advances with each frame the test
    // runs.
    auto& runner = runtime->GetOrAddSystem<CommandScriptRunner>();
    std::string error;
    // The order of the text is not the order of running. The event is raised at frame 3, so the
    // line without an offset runs in frame 3 and the one with +2 in frame 5, while the last line
    // runs first, at frame 2. The comment line and the blank line are skipped.
    ASSERT_TRUE(
        runner.AddScript("# waits for a late event\n"
                         "after ScriptingTest.Late +2 log.echo two after late\n"
                         "3 event.raise ScriptingTest.Late\n"
                         "\n"
                         "after ScriptingTest.Late log.echo right after late\n"
                         "2 log.echo at two\n",
                         error))
        << error;
    // A semicolon separates commands. They carry no frame number and run in the first frame, in
    // the order written.
    runner.AddExec("log.echo exec one ; log.echo exec two");
    Engine::ScopedLogCapture capture;
    std::vector<std::pair<int, std::string>> seen;
    for (int frame = 1; frame <= 6; ++frame) {
        // Remembering the log's length before the frame lets each new line be tagged with the
        // frame that wrote it.
        const auto before = capture.sink().Entries().size();
        Frames(1);
        const auto entries = capture.sink().Entries();
        for (auto i = before; i < entries.size(); ++i) seen.push_back({frame, entries[i].line});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{1, "[Console] exec one"},
                                                              {1, "[Console] exec two"},
                                                              {2, "[Console] at two"},
                                                              {3, "[Console] right after late"},
                                                              {5, "[Console] two after late"}}));
    // Nothing is left over, neither numbered lines nor those that waited for the event.
    EXPECT_FALSE(runner.HasPending());
}

TEST(CommandScriptRunner, RefusesMalformedLinesAndAddsNothing) {
    Engine::Runtime runtime;
    CommandScriptRunner runner;
    // The first case has a good line before the bad one. Such a script is refused as a whole,
    // which the HasPending check after the loop confirms: the good line was not kept either.
    struct Bad {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 log.echo fine\nsoon log.echo x\n", "line 2: expected a frame number or 'after'"},
        {"after\n", "line 1: 'after' needs an event name"},
        {"after Ping +x log.echo x\n", "line 1: bad frame offset"},
        {"after Ping +2\n", "line 1: no command"},
        {"-3 log.echo x\n", "line 1: expected a frame number"},
    };
    for (const Bad& c : cases) {
        std::string error;
        EXPECT_FALSE(runner.AddScript(c.text, error)) << c.text;
        // Looks for the expected text anywhere in the message, so the message may say more than
        // that.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_FALSE(runner.HasPending());
    std::string error;
    EXPECT_FALSE(runner.AddScriptFile("/nonexistent/script.txt", error));
}

TEST(AccessPattern, CompletesForwardThenBackwardAndResetsOnAWrongTap) {
    AccessPattern::Init();
    // The middle of this screen is at x = 500 and y = 250. The taps use 900 or 100 across and 400
    // or 100 up, well inside a quadrant, with the larger y at the top.
    AccessPattern::SetScreenSize({1000, 500});
    auto tap = [](AccessPattern::Quadrant q) {
        const float x =
            (q == AccessPattern::Quadrant::TopRight || q == AccessPattern::Quadrant::BottomRight) ? 900 : 100;
        const float y =
            (q == AccessPattern::Quadrant::TopLeft || q == AccessPattern::Quadrant::TopRight) ? 400 : 100;
        EventSystem::CallEvent("CommonInputPointerDown", EventArgs<Engine::Vector2>({x, y}));
    };
    const auto& seq = AccessPattern::Sequence();
    // The counter is static and may not start at zero, so the checks below look at how much it
    // grew.
    const int before = AccessPattern::completedCount;

    for (auto q : seq) tap(q);
    EXPECT_TRUE(AccessPattern::forwardPatternComplete);
    // The way back begins with the last quadrant again, so the end of the sequence is tapped twice
    // in a row.
    tap(seq.back());
    tap(seq.back() == AccessPattern::Quadrant::TopLeft ? AccessPattern::Quadrant::BottomRight
                                                       : AccessPattern::Quadrant::TopLeft);  // breaks it
    EXPECT_FALSE(AccessPattern::forwardPatternComplete);
    EXPECT_EQ(AccessPattern::topLeftCount + AccessPattern::topRightCount + AccessPattern::bottomLeftCount +
                  AccessPattern::bottomRightCount,
              0);
    EXPECT_EQ(AccessPattern::completedCount, before);

    // After the reset a complete run forward and back counts once, and the forward flag is
    // cleared, ready for another run.
    for (auto q : seq) tap(q);
    for (auto it = seq.rbegin(); it != seq.rend(); ++it) tap(*it);
    EXPECT_EQ(AccessPattern::completedCount, before + 1);
    EXPECT_FALSE(AccessPattern::forwardPatternComplete);
    EventSystem::CallEvent("CommonInputPointerDown", EventArgs<int>(1));  // another payload is ignored
    EXPECT_EQ(AccessPattern::topLeftCount, 0);
}

}  // namespace

#endif
