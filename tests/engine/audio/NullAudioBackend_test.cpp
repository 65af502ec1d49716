#include "engine/audio/NullAudioBackend.h"

#include <gtest/gtest.h>

namespace {

// Long headless runs move the listener every frame: the record stays bounded while the counts stay exact.
TEST(NullAudioBackend, KeepsARecentWindowAndExactCounts) {
    Engine::NullAudioBackend backend;
    const int moves = static_cast<int>(Engine::NullAudioBackend::kRecentCalls) * 3 + 7;
    for (int i = 0; i < moves; ++i) backend.SetListener({}, {0, 0, -1}, {0, 1, 0}, 1.0f);
    Engine::VoiceId voice = backend.CreateVoice();
    backend.Play(voice, 0.25f);
    EXPECT_EQ(backend.calls().size(), Engine::NullAudioBackend::kRecentCalls);
    EXPECT_EQ(backend.calls().back().op, "Play");
    EXPECT_FLOAT_EQ(backend.calls().back().value, 0.25f);
    EXPECT_EQ(backend.Count("SetListener"), moves);
    EXPECT_EQ(backend.Count("Play", voice), 1);
    backend.ClearCalls();
    EXPECT_EQ(backend.Count("SetListener"), 0);
    EXPECT_TRUE(backend.calls().empty());
}

TEST(NullAudioBackend, ForgetsTheCountsOfLongDestroyedVoices) {
    Engine::NullAudioBackend backend;
    Engine::VoiceId first = backend.CreateVoice();
    backend.Play(first, 0);
    backend.DestroyVoice(first);
    EXPECT_EQ(backend.Count("Play", first), 1);  // still there for a test that looks right after
    for (size_t i = 0; i < Engine::NullAudioBackend::kKeptDestroyedVoices; ++i)
        backend.DestroyVoice(backend.CreateVoice());
    EXPECT_EQ(backend.Count("Play", first), 0);
    EXPECT_EQ(backend.Count("Play"), 1);
}

}  // namespace
