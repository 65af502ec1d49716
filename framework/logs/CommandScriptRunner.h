#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Runtime.h"

namespace Keltra::Commands {

// Feeds console commands to CommandConsole::ProcessCommand at chosen frames of a run (--exec, --script).
// Commands due in a frame run at its end, after everything else of that frame, in the order given.
//
// Script lines:
//   FRAME COMMAND ARGS...                  at the end of frame FRAME (the first frame is 1)
//   after EVENT [+N] COMMAND ARGS...       at the end of the frame N frames (default 0) after EVENT is first
//   raised # a comment, and blank lines
// So a script does not depend on how many frames loading takes:
//   after InitializationCompleted +2 value scene
//
//     auto& runner = Engine::Runtime::Current()->GetOrAddSystem<CommandScriptRunner>();
//     runner.AddExec("log.echo hello; value frame");
class CommandScriptRunner : public Engine::EngineSystem {
public:
    CommandScriptRunner();
    ~CommandScriptRunner() override;

    // "a; b": the commands run at the end of the first frame.
    void AddExec(const std::string& commands);
    // False, with the line number and reason in `error`, when a line is malformed; nothing is added then.
    bool AddScript(const std::string& text, std::string& error);
    bool AddScriptFile(const std::string& path, std::string& error);

    bool HasPending() const;

    void OnFrameEnd() override;
    int SystemOrder() const override { return 1000; }

private:
    struct Line {
        int frame = 0;      // for frame lines
        std::string event;  // for "after" lines
        int offset = 0;
        std::string command;
    };
    bool Due(const Line& line, int frame) const;

    std::vector<Line> pending_;
    // Looked up by the raised name's view, so a raise builds no string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> firstRaised_;
    int raiseObserver_ = 0;
};

}  // namespace Keltra::Commands
