#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Keltra::Commands {

// The developer console: named commands typed as "name arg arg...", with hints while typing.
//
//     CommandConsole::RegisterCommand("money.add", [](const std::vector<std::string>& args) { ... },
//                                     "money.add AMOUNT");
//     CommandConsole::RegisterValue("money", [] { return std::to_string(CurrencyManager::GetAmount("Money"));
//     });
//
// Registered values are printed by the scripting command "value NAME". The registry exists from the first
// frame (headless scripts use it before start-up runs); Init, the start-up hook, keeps whatever is registered
// by then. Commands and values print their results as log lines. Release builds compile every call here to
// nothing.
class CommandConsole {
public:
    using Command = std::function<void(const std::vector<std::string>& args)>;
    using ValueReader = std::function<std::string()>;

    // Start-up hook (order -3): prepares the registry and opens the console on "TildePressed".
    static void Init();

    // False when the name is taken; a hint given for a taken name replaces the old hint all the same.
    static bool RegisterCommand(const std::string& name, Command action, const std::string& hint = "");
    static void UnRegisterCommand(const std::string& name);
    static bool HasCommand(const std::string& name);
    // Splits the line at spaces and calls the command named by the first word with the other words. An empty
    // line is ignored; an unknown command or one that throws writes a log line.
    static void ProcessCommand(const std::string& line);

    // Hint lines for a partly typed line: every command whose name contains the line's first word, with its
    // hint.
    static std::vector<std::string> UpdateHints(const std::string& typed);
    static const std::vector<std::string>& foundHints();

    // A named value for "value NAME"; a later registration under the same name replaces the reader.
    static void RegisterValue(const std::string& name, ValueReader read);
    static void UnRegisterValue(const std::string& name);
    // False when no value has that name.
    static bool ReadValue(const std::string& name, std::string& text);

    // While shown the console holds the keyboard; the renderer's debug layer draws its overlay.
    static void Show();
    static void Close();
    static bool IsShown();
};

}  // namespace Keltra::Commands
