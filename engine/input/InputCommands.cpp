/*
 * Turns command words into calls on an InputManager and reports the outcome as a Result. Run picks
 * the branch by command name, checks the argument count, converts the numbers, then calls the
 * manager; a false return becomes a failure message. Wrong counts and bad numbers give the usage
 * line instead, before any input is changed.
 */
#include "engine/input/InputCommands.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/input/InputManager.h"

namespace Engine {

namespace {

std::optional<float> ParseFloat(const std::string& text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "1.5x" leaves ptr short of end and
    // is refused. It also accepts "inf" and "nan", which isfinite rejects.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be an integer: "3.5" stops at the dot, while empty text and values too
    // large for int set ec.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

InputCommands::Result Fail(const std::string& command, const std::string& why) {
    return {false, command + ": " + why};
}

InputCommands::Result UsageError(const std::string& command) {
    return Fail(command, std::string("usage: ") + InputCommands::Usage(command));
}

}  // namespace

const std::vector<std::string>& InputCommands::Names() {
    // Names, Usage and Run each spell the commands out, so a new command needs an entry in all
    // three.
    static const std::vector<std::string> names = {"input.press", "input.release", "input.value",
                                                   "input.touch"};
    return names;
}

const char* InputCommands::Usage(const std::string& command) {
    if (command == "input.press") return "input.press ACTION";
    if (command == "input.release") return "input.release ACTION";
    if (command == "input.value") return "input.value ACTION X Y";
    if (command == "input.touch") return "input.touch SLOT down|move|up X Y";
    // An unknown name gives an empty string rather than null, so UsageError can append the result
    // directly.
    return "";
}

InputCommands::Result InputCommands::Run(InputManager& input, const std::string& command,
                                         const std::vector<std::string>& args) {
    if (command == "input.press" || command == "input.release") {
        // The count is checked before args is indexed, here and in the branches below.
        if (args.size() != 1) return UsageError(command);
        const bool press = command == "input.press";
        const bool found = press ? input.PressAction(args[0]) : input.ReleaseAction(args[0]);
        if (!found) return Fail(command, "no action \"" + args[0] + "\"");
        return {true, command + " " + args[0]};
    }
    if (command == "input.value") {
        if (args.size() != 3) return UsageError(command);
        const auto x = ParseFloat(args[1]);
        const auto y = ParseFloat(args[2]);
        if (!x || !y) return UsageError(command);
        if (!input.SetActionValue(args[0], {*x, *y})) return Fail(command, "no action \"" + args[0] + "\"");
        return {true, command + " " + args[0] + " " + args[1] + " " + args[2]};
    }
    if (command == "input.touch") {
        if (args.size() != 4) return UsageError(command);
        const auto slot = ParseInt(args[0]);
        const auto x = ParseFloat(args[2]);
        const auto y = ParseFloat(args[3]);
        if (!slot || !x || !y) return UsageError(command);
        const Vector2 position{*x, *y};
        bool inRange = false;
        // An unknown word ends in the usage error without touching a slot. "up" needs a position
        // as well.
        if (args[1] == "down")
            inRange = input.TouchDown(*slot, position);
        else if (args[1] == "move")
            inRange = input.TouchMove(*slot, position);
        else if (args[1] == "up")
            inRange = input.TouchUp(*slot, position);
        else
            return UsageError(command);
        if (!inRange)
            return Fail(command,
                        "the slot must be within 0.." + std::to_string(InputManager::kMaxFingers - 1));
        return {true, command + " " + args[0] + " " + args[1] + " " + args[2] + " " + args[3]};
    }
    return Fail(command, "not an input command");
}

}  // namespace Engine
