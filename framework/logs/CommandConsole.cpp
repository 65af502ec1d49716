/*
 * Keeps a registry of named commands, hints and value readers in one function-local state.
 * ProcessCommand splits a line and runs the matching command, UpdateHints searches the names while
 * a line is typed, and ReadValue calls a reader on request. Show and Close switch the shown flag
 * together with the keyboard capture. In release builds the registering, running and showing calls
 * have empty bodies, so the state stays empty and hidden.
 */
#include "framework/logs/CommandConsole.h"

#include <algorithm>
#include <exception>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/core/Runtime.h"
#include "engine/input/InputManager.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/Log.h"

namespace Keltra::Commands {

namespace {

struct ConsoleState {
    std::unordered_map<std::string, CommandConsole::Command> registeredCommands;
    // Holds only commands registered with a non-empty hint; UpdateHints falls back to the bare
    // name for the rest.
    std::unordered_map<std::string, std::string> registeredCommandHints;
    std::vector<std::string> foundHints;
    std::vector<std::string> hintTexts;
    std::map<std::string, CommandConsole::ValueReader> values;
    bool shown = false;
};

// Built on first use, so a registration may come before Init or from another file's static
// initialisation.
ConsoleState& State() {
    static ConsoleState state;
    return state;
}

#ifndef TOLVARAN_RELEASE
const Logs::Log& ConsoleLog() {
    static const Logs::Log log("CommandConsole");
    return log;
}

// Stream extraction skips runs of whitespace, so "money.add   500" gives two words and a blank
// line gives none; there is no quoting, so an argument cannot contain a space.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}
#endif

}  // namespace

void CommandConsole::Init() {
    ConsoleState& s = State();
    s.registeredCommands.reserve(10);
    s.registeredCommandHints.reserve(10);
    s.foundHints.reserve(10);
#ifndef TOLVARAN_RELEASE
    Events::EventSystem::RegisterEventListener("TildePressed", Events::Listener::Of(&CommandConsole::Show));
#endif
}

#ifndef TOLVARAN_RELEASE

bool CommandConsole::RegisterCommand(const std::string& name, Command action, const std::string& hint) {
    ConsoleState& s = State();
    // The first action stays in place for a taken name; to replace it, call UnRegisterCommand
    // first, which drops the hint as well.
    if (s.registeredCommands.contains(name)) {
        if (!hint.empty()) s.registeredCommandHints[name] = hint;
        return false;
    }
    s.registeredCommands.emplace(name, std::move(action));
    if (!hint.empty()) s.registeredCommandHints[name] = hint;
    return true;
}

void CommandConsole::UnRegisterCommand(const std::string& name) {
    State().registeredCommands.erase(name);
    State().registeredCommandHints.erase(name);
}

bool CommandConsole::HasCommand(const std::string& name) {
    return State().registeredCommands.contains(name);
}

void CommandConsole::ProcessCommand(const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return;
    const std::string name = words.front();
    words.erase(words.begin());
    auto it = State().registeredCommands.find(name);
    if (it == State().registeredCommands.end()) {
        ConsoleLog().Warning("unknown command '" + name + "'", "ProcessCommand");
        return;
    }
    // A copy: the command may unregister itself.
    Command command = it->second;
    // A throwing command ends in a log line here, so it cannot break the caller, such as a running
    // script.
    try {
        command(words);
    } catch (const std::exception& e) {
        ConsoleLog().Error("command '" + name + "' failed: " + e.what(), "ProcessCommand");
    } catch (...) {
        ConsoleLog().Error("command '" + name + "' failed", "ProcessCommand");
    }
}

std::vector<std::string> CommandConsole::UpdateHints(const std::string& typed) {
    ConsoleState& s = State();
    s.foundHints.clear();
    s.hintTexts.clear();
    const std::vector<std::string> words = SplitWords(typed);
    if (words.empty()) return s.hintTexts;
    // Matches anywhere in the name and minds the case: typing "add" finds "money.add", "Add" does
    // not.
    for (const auto& [name, command] : s.registeredCommands)
        if (name.find(words.front()) != std::string::npos) s.foundHints.push_back(name);
    // The unordered map has no fixed order; sorting keeps the list steady, and hintTexts follows
    // it entry by entry.
    std::sort(s.foundHints.begin(), s.foundHints.end());
    for (const std::string& name : s.foundHints) {
        auto hint = s.registeredCommandHints.find(name);
        s.hintTexts.push_back(hint == s.registeredCommandHints.end() ? name : name + "  " + hint->second);
    }
    return s.hintTexts;
}

void CommandConsole::RegisterValue(const std::string& name, ValueReader read) {
    State().values[name] = std::move(read);
}

void CommandConsole::UnRegisterValue(const std::string& name) {
    State().values.erase(name);
}

// Leaves text untouched when the name is unknown; an exception from the reader goes on to the
// caller.
bool CommandConsole::ReadValue(const std::string& name, std::string& text) {
    auto it = State().values.find(name);
    if (it == State().values.end()) return false;
    text = it->second();
    return true;
}

// While shown the console has the keyboard, so typing reaches no game action.
void CommandConsole::Show() {
    if (State().shown) return;
    State().shown = true;
    // Without a current runtime only the flag changes.
    if (Engine::Runtime::Current()) Engine::InputManager::Current().SetKeyboardCaptured(true);
}

void CommandConsole::Close() {
    if (!State().shown) return;
    State().shown = false;
    if (Engine::Runtime::Current()) Engine::InputManager::Current().SetKeyboardCaptured(false);
}

#else

// Returns false as for a taken name, so callers must not read false as proof that the command
// exists.
bool CommandConsole::RegisterCommand(const std::string&, Command, const std::string&) {
    return false;
}
void CommandConsole::UnRegisterCommand(const std::string&) {}
bool CommandConsole::HasCommand(const std::string&) {
    return false;
}
void CommandConsole::ProcessCommand(const std::string&) {}
std::vector<std::string> CommandConsole::UpdateHints(const std::string&) {
    return {};
}
void CommandConsole::RegisterValue(const std::string&, ValueReader) {}
void CommandConsole::UnRegisterValue(const std::string&) {}
bool CommandConsole::ReadValue(const std::string&, std::string&) {
    return false;
}
void CommandConsole::Show() {}
void CommandConsole::Close() {}

#endif

const std::vector<std::string>& CommandConsole::foundHints() {
    return State().foundHints;
}
bool CommandConsole::IsShown() {
    return State().shown;
}

}  // namespace Keltra::Commands
