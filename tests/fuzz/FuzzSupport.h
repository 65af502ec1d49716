#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Storage.h"

namespace Fuzz {

// Log lines are the expected answer to bad input; printing millions of them would only slow the fuzzer.
class QuietSink : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, const std::string&) override {}
};

// One headless runtime and one private data folder for the whole fuzzing process.
struct Harness {
    Harness() {
        static QuietSink sink;
        Engine::EngineLog::SetSink(&sink);
        dataDir = std::filesystem::temp_directory_path() / ("tolvaran-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataDir);
        Engine::Storage::SetPersistentRoot(dataDir);
        Engine::Storage::SetTemporaryRoot(dataDir / "cache");
        runtime = std::make_unique<Engine::Runtime>(Engine::RuntimeOptions{});
    }
    std::filesystem::path dataDir;
    std::unique_ptr<Engine::Runtime> runtime;
};

inline Harness& Get() {
    static Harness harness;
    return harness;
}

}  // namespace Fuzz
