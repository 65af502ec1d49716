#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/storage/WriteBehind.h"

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
//
// Saves a frame's workers hand to the write-behind thread are on disk once that frame has settled its
// workers, as the frame would have it if it waited for the device: tests read files by frame count.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime = std::make_unique<Engine::Runtime>(Options());
        runtime->frameStartHooks.push_back([] { Engine::WriteBehind::Drain(); });
    }
    void TearDown() override {
        runtime.reset();
        Engine::WriteBehind::Drain();
    }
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
