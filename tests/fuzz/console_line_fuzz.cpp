// The console command line: any typed line runs a command, reports an error or does nothing; never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/logs/CommandConsole.h"
#include "framework/logs/ScriptingCommands.h"
#include "tests/fuzz/FuzzSupport.h"

using Keltra::Commands::CommandConsole;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        Fuzz::Get();
        CommandConsole::Init();
        Keltra::Commands::ScriptingCommands::Register();
        return true;
    }();
    (void)registered;
    const std::string line(reinterpret_cast<const char*>(data), size);
    CommandConsole::UpdateHints(line);
    CommandConsole::ProcessCommand(line);
    return 0;
}
