/*
 * Queues console commands and runs them at the end of the frame in which they fall due. AddExec
 * and AddScript fill pending_, either with a frame number or with an event to wait for; the raise
 * observer notes the frame of the first raise in firstRaised_, and OnFrameEnd hands each due line
 * to CommandConsole::ProcessCommand and removes it. Only events named by a script are recorded, so
 * the script must be added before the raise it waits for.
 */
#include "framework/logs/CommandScriptRunner.h"

#include <fstream>
#include <sstream>

#include "engine/core/Time.h"
#include "framework/events/EventSystem.h"
#include "framework/logs/CommandConsole.h"

namespace Keltra::Commands {

namespace {

std::string Trim(const std::string& s) {
    // The carriage return is included so that scripts with Windows line ends parse the same.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool ParseCount(const std::string& text, int& out) {
    // Nine digits at most keep the number within a 32-bit int, so std::stoi cannot overflow; signs
    // are refused by the digit check.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::stoi(text);
    return true;
}

// The rest of `line` after the first `words` words.
std::string RestAfter(const std::string& line, int words) {
    std::istringstream in(line);
    std::string w;
    for (int i = 0; i < words; ++i) in >> w;
    std::string rest;
    std::getline(in, rest);
    return Trim(rest);
}

}  // namespace

CommandScriptRunner::CommandScriptRunner() {
    raiseObserver_ = Events::EventSystem::AddRaiseObserver([this](std::string_view name) {
        auto it = firstRaised_.find(name);
        // Below zero means not raised yet; later raises leave the first frame in place.
        if (it != firstRaised_.end() && it->second < 0) it->second = Engine::Time::frameCount();
    });
}

CommandScriptRunner::~CommandScriptRunner() {
    // The observer captures this, so it must be gone before the object is.
    Events::EventSystem::RemoveRaiseObserver(raiseObserver_);
}

void CommandScriptRunner::AddExec(const std::string& commands) {
    std::istringstream in(commands);
    for (std::string part; std::getline(in, part, ';');) {
        part = Trim(part);
        if (!part.empty()) pending_.push_back({1, "", 0, part});
    }
}

// All or nothing for the commands: lines are collected apart and reach pending_ only when the
// whole text has parsed.
bool CommandScriptRunner::AddScript(const std::string& text, std::string& error) {
    std::vector<Line> lines;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": '" + line + "'";
            return false;
        };
        std::istringstream words(line);
        std::string first;
        words >> first;
        Line l;
        if (first == "after") {
            std::string second;
            if (!(words >> l.event)) return fail("'after' needs an event name");
            int used = 2;
            // In "after GameSceneLoaded +5 money.add 10" the offset is 5 and the command starts at
            // the fourth word; without an offset it starts at the third.
            if (words >> second && second.size() > 1 && second[0] == '+') {
                if (!ParseCount(second.substr(1), l.offset)) return fail("bad frame offset");
                used = 3;
            }
            l.command = RestAfter(line, used);
            firstRaised_.try_emplace(l.event, -1);
        } else {
            if (!ParseCount(first, l.frame)) return fail("expected a frame number or 'after'");
            l.command = RestAfter(line, 1);
        }
        if (l.command.empty()) return fail("no command");
        lines.push_back(std::move(l));
    }
    pending_.insert(pending_.end(), lines.begin(), lines.end());
    return true;
}

bool CommandScriptRunner::AddScriptFile(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return AddScript(text.str(), error);
}

bool CommandScriptRunner::HasPending() const {
    return !pending_.empty();
}

bool CommandScriptRunner::Due(const Line& line, int frame) const {
    if (line.event.empty()) return line.frame <= frame;
    auto it = firstRaised_.find(line.event);
    // Raised in frame 100 with offset 5, the line is due from frame 105 on.
    return it != firstRaised_.end() && it->second >= 0 && it->second + line.offset <= frame;
}

void CommandScriptRunner::OnFrameEnd() {
    const int frame = Engine::Time::frameCount();
    // A command may raise the event another line waits for: look again until nothing more is due.
    for (bool ran = true; ran;) {
        ran = false;
        for (size_t i = 0; i < pending_.size(); ++i) {
            if (!Due(pending_[i], frame)) continue;
            // Copied out and removed before it runs, since a command that added lines could move
            // the vector's storage.
            const std::string command = pending_[i].command;
            pending_.erase(pending_.begin() + static_cast<long>(i));
            CommandConsole::ProcessCommand(command);
            ran = true;
            break;
        }
    }
}

}  // namespace Keltra::Commands
