/*
 * Runs textual input commands against the fixture's input manager and checks both outcomes.
 * Accepted commands queue presses, values and touches that show up in actions and fingers once a
 * frame has run. Refused commands return a result with ok set to false and a message giving the
 * reason.
 */
#include <gmock/gmock.h>

#include "engine/input/InputCommands.h"
#include "tests/engine/input/InputTestSupport.h"

using namespace Engine;
using P = InputActionPhase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class CommandsTest : public InputTest::Fixture {
protected:
    InputCommands::Result Run(const std::string& command, std::vector<std::string> args) {
        return InputCommands::Run(*input, command, args);
    }
};

TEST_F(CommandsTest, CommandsDriveActionsAndTouches) {
    InputTest::Recorder jump(input->FindAction("jump"));
    InputTest::Recorder move(input->FindAction("move"));
    EXPECT_TRUE(Run("input.press", {"jump"}).ok);
    EXPECT_TRUE(Run("input.value", {"move", "0.5", "-1"}).ok);
    EXPECT_TRUE(Run("input.touch", {"4", "down", "12.5", "30"}).ok);
    Frames(1);
    // A button press passes through Started and Performed in the same frame. The release further
    // down adds Canceled to the same recording.
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Performed));
    EXPECT_EQ(input->FindAction("move")->ReadValue<Vector2>(), Vector2(0.5f, -1));
    EXPECT_EQ(input->GetFinger(4).screenPosition, Vector2(12.5f, 30));

    EXPECT_TRUE(Run("input.release", {"jump"}).ok);
    // There is no separate release for a value action: setting it back to zero is what cancels it.
    EXPECT_TRUE(Run("input.value", {"move", "0", "0"}).ok);
    EXPECT_TRUE(Run("input.touch", {"4", "move", "20", "30"}).ok);
    Frames(1);
    EXPECT_THAT(jump.Phases(), ElementsAre(P::Started, P::Performed, P::Canceled));
    EXPECT_EQ(move.Phases().back(), P::Canceled);
    // The finger went down at x = 12.5 and moved to 20, so this frame's delta is 7.5.
    EXPECT_EQ(input->GetFinger(4).delta, Vector2(7.5f, 0));
    EXPECT_TRUE(Run("input.touch", {"4", "up", "20", "30"}).ok);
    Frames(1);
    EXPECT_FALSE(input->GetFinger(4).isActive);
}

TEST_F(CommandsTest, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::string command;
        std::vector<std::string> args;
        std::string reason;
    };
    // The rows cover wrong argument counts, unknown actions, text that is not a number and an
    // unknown touch phase. "nan" is refused even though number parsers commonly accept it, and
    // slot 10 lies just past the last valid slot, 9.
    const std::vector<Case> table = {
        {"input.press", {}, "usage"},
        {"input.press", {"fly"}, "no action \"fly\""},
        {"input.release", {"a", "b"}, "usage"},
        {"input.value", {"move", "x", "0"}, "usage"},
        {"input.value", {"move", "1"}, "usage"},
        {"input.value", {"move", "nan", "0"}, "usage"},
        {"input.value", {"nothing", "1", "0"}, "no action"},
        {"input.touch", {"0", "tap", "1", "1"}, "usage"},
        {"input.touch", {"one", "down", "1", "1"}, "usage"},
        {"input.touch", {"10", "down", "1", "1"}, "0..9"},
        {"input.jump", {}, "not an input command"},
    };
    for (const Case& c : table) {
        const auto r = Run(c.command, c.args);
        EXPECT_FALSE(r.ok) << c.command;
        EXPECT_THAT(r.message, HasSubstr(c.reason)) << c.command;
    }
    // A frame has to run before the check, because a touch that was wrongly queued would not
    // become an active finger until then.
    Frames(1);
    EXPECT_TRUE(input->ActiveFingers().empty());
}

}  // namespace
