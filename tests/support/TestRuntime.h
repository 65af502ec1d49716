#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"

namespace TestSupport {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// A headless runtime with a stepped clock and its own world, made fresh for each test. Being the outermost
// runtime, it also starts every static manager clean (each registers its ResetForTesting with
// TOLVARAN_STATIC_RESET), so fixtures keep no reset lists.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override { runtime = std::make_unique<Engine::Runtime>(Options()); }
    void TearDown() override { runtime.reset(); }
    virtual Engine::RuntimeOptions Options() { return {}; }

    void Frames(int n) { runtime->RunFrames(n); }
    // Runs whole frames until `seconds` of real (stepped) time have passed.
    void RunSeconds(double seconds) {
        int n = static_cast<int>(seconds / runtime->options().frameDelta + 0.5);
        runtime->RunFrames(n);
    }

    std::unique_ptr<Engine::Runtime> runtime;
};

}  // namespace TestSupport
