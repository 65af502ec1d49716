/*
 * Pins down how the null audio back end records calls: a window of bounded size holds the newest
 * ones in order, while separate counters stay exact for calls that have left it. Clearing resets
 * both. Per-voice counts outlive a destroyed voice for a limited number of later destructions, and
 * the total per operation is unaffected when they go.
 */
#include "engine/audio/NullAudioBackend.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Long headless runs move the listener every frame: the record stays bounded while the counts stay exact.
TEST(NullAudioBackend, KeepsARecentWindowAndExactCounts) {
    Engine::NullAudioBackend backend;
    // Fills the window more than three times over, so most of the moves have left it by the time
    // they are counted.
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

// The window is the newest calls in the order they came, before and after the oldest start being replaced
// and after a clear.
TEST(NullAudioBackend, KeepsTheRecentCallsInOrder) {
    const size_t n = Engine::NullAudioBackend::kRecentCalls;
    struct Case {
        const char* name;
        size_t before;  // calls before a clear (0: none)
        size_t calls;
    };
    const Case cases[] = {
        {"partly filled", 0, 10},
        {"exactly full", 0, n},
        {"wrapped", 0, n + 17},
        {"wrapped twice", 0, 2 * n + 5},
        {"refilled after a clear", n + 3, 7},
        {"wrapped after a clear", n + 3, n + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::NullAudioBackend backend;
        Engine::VoiceId voice = backend.CreateVoice();
        // Calls from before the clear carry -1, a value the loop below does not expect, so a
        // leftover would show up.
        for (size_t i = 0; i < c.before; ++i) backend.SetGain(voice, -1.0f);
        backend.ClearCalls();
        for (size_t i = 0; i < c.calls; ++i) backend.SetGain(voice, static_cast<float>(i));
        const auto& calls = backend.calls();
        const size_t kept = std::min(c.calls, n);
        ASSERT_EQ(calls.size(), kept);
        // Index of the oldest call still kept: with n + 17 calls the first 17 are gone and the
        // window starts at value 17.
        size_t i = c.calls - kept;
        for (const auto& call : calls) {
            ASSERT_EQ(call.op, "SetGain");
            ASSERT_FLOAT_EQ(call.value, static_cast<float>(i++));
        }
        EXPECT_FLOAT_EQ(calls.back().value, static_cast<float>(c.calls - 1));
        EXPECT_FLOAT_EQ(calls.rbegin()->value, static_cast<float>(c.calls - 1));
        EXPECT_FLOAT_EQ(calls.front().value, static_cast<float>(c.calls - kept));
        EXPECT_EQ(backend.Count("SetGain", voice), static_cast<int>(c.calls));
    }
}

TEST(NullAudioBackend, ForgetsTheCountsOfLongDestroyedVoices) {
    Engine::NullAudioBackend backend;
    Engine::VoiceId first = backend.CreateVoice();
    backend.Play(first, 0);
    backend.DestroyVoice(first);
    EXPECT_EQ(backend.Count("Play", first), 1);  // still there for a test that looks right after
    // Destroys as many further voices as the back end remembers, which pushes `first` out.
    for (size_t i = 0; i < Engine::NullAudioBackend::kKeptDestroyedVoices; ++i)
        backend.DestroyVoice(backend.CreateVoice());
    EXPECT_EQ(backend.Count("Play", first), 0);
    // The total without a voice still includes the forgotten voice's Play.
    EXPECT_EQ(backend.Count("Play"), 1);
}

}  // namespace
