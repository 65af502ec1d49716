// --script files: any text is taken line by line or refused with the line and reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/logs/CommandScriptRunner.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Get();
    Keltra::Commands::CommandScriptRunner runner;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!runner.AddScript(text, error) && error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
}
