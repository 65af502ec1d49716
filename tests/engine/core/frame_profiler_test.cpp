/*
 * Checks the per-frame call counts, counters and times that the profiling macros record. Small
 * functions open nested scopes, and the tests then look the scopes up by name and read their
 * totals, which belong to the calling thread and start again with each new frame. In release
 * builds the macros record nothing, so a single test that expects no names replaces the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "tests/support/TestRuntime.h"

using Engine::FrameProfiler;

namespace {

void Inner() {
    TOLVARAN_PROFILE_SCOPE("test.inner");
    TOLVARAN_PROFILE_COUNT("test.items", 3);
}

void Outer(int inner) {
    TOLVARAN_PROFILE_SCOPE("test.outer");
    for (int i = 0; i < inner; ++i) Inner();
}

#ifndef TOLVARAN_RELEASE
// Searches the registered names in order and returns -1 for an unknown one. The tests call it
// after the scope has run.
int IdOf(const char* name) {
    for (int i = 0; i < FrameProfiler::ScopeNameCount(); ++i)
        if (std::string(FrameProfiler::ScopeName(i)) == name) return i;
    return -1;
}

TEST(FrameProfiler, CountsCallsAndCountersPerFrame) {
    FrameProfiler::BeginFrame();
    Outer(4);
    Outer(1);
    const int outer = IdOf("test.outer");
    const int inner = IdOf("test.inner");
    const int items = FrameProfiler::CounterId("test.items");
    ASSERT_GE(outer, 0);
    ASSERT_GE(inner, 0);
    // Four inner calls from the first run and one from the second make 5, and each adds 3 to the
    // counter, which gives 15.
    EXPECT_EQ(FrameProfiler::Calls(outer), 2u);
    EXPECT_EQ(FrameProfiler::Calls(inner), 5u);
    EXPECT_EQ(FrameProfiler::Count(items), 15u);
    EXPECT_EQ(FrameProfiler::ScopeId("test.outer"), outer) << "a name keeps its id";
    // A new frame starts from nothing.
    FrameProfiler::BeginFrame();
    EXPECT_EQ(FrameProfiler::Calls(outer), 0u);
    EXPECT_EQ(FrameProfiler::Count(items), 0u);
    EXPECT_EQ(FrameProfiler::Milliseconds(outer), 0.0);
}

TEST(FrameProfiler, GroupsAddUpTheirScopes) {
    FrameProfiler::BeginFrame();
    Outer(3);
    const double group = FrameProfiler::GroupMilliseconds("test.");
    // Other scopes with this prefix may be registered by other tests, but they have not run in
    // this frame and add zero.
    EXPECT_DOUBLE_EQ(group, FrameProfiler::Milliseconds(IdOf("test.outer")) +
                                FrameProfiler::Milliseconds(IdOf("test.inner")));
    EXPECT_EQ(FrameProfiler::GroupMilliseconds("nothing."), 0.0);
}

TEST(FrameProfiler, EachThreadKeepsItsOwnFrame) {
    FrameProfiler::BeginFrame();
    Outer(2);
    std::thread([] {
        FrameProfiler::BeginFrame();
        Outer(7);
        // The join keeps the thread's work before the last check, so the 2 read there shows that
        // neither the thread's new frame nor its 7 calls touched this thread's totals.
        EXPECT_EQ(FrameProfiler::Calls(IdOf("test.inner")), 7u);
    }).join();
    EXPECT_EQ(FrameProfiler::Calls(IdOf("test.inner")), 2u);
}

void Deep(int depth) {
    TOLVARAN_PROFILE_SCOPE("test.deep");
    if (depth > 0) Deep(depth - 1);
}

TEST(FrameProfiler, ScopesDeeperThanTheStackAreSkippedNotCorrupted) {
    FrameProfiler::BeginFrame();
    // Depth runs from 99 down to 0, which opens 100 nested scopes. Each must be either counted or
    // reported as skipped, wherever the limit lies.
    Deep(99);
    EXPECT_EQ(FrameProfiler::Calls(IdOf("test.deep")) + FrameProfiler::SkippedScopes(), 100u);
    // Back at the top, a new scope is timed again.
    Outer(1);
    EXPECT_EQ(FrameProfiler::Calls(IdOf("test.outer")), 1u);
}

class FrameProfilerRuntime : public TestSupport::RuntimeTest {};

class Stepper : public Engine::Behaviour {
public:
    void FixedUpdate() override { Inner(); }
};

TEST_F(FrameProfilerRuntime, EachTickHoldsThatFramesPhases) {
    Engine::GameObject::Create("Stepper")->AddComponent<Stepper>();
    // The test starts no profiler frame itself. Counts of one after three ticks show that each
    // tick begins a new one.
    Frames(3);
    // One fixed step of 1/50 s fits a 1/60 s frame at most once.
    const uint64_t inner = FrameProfiler::Calls(IdOf("test.inner"));
    EXPECT_LE(inner, 1u);
    for (const char* phase : {"frame.start", "frame.update", "frame.routines", "frame.render", "frame.end"}) {
        ASSERT_GE(IdOf(phase), 0) << phase;
        EXPECT_EQ(FrameProfiler::Calls(IdOf(phase)), 1u) << phase;
    }
    // The stepper calls Inner once per fixed step, so both counts must agree whether this tick had
    // a step or not.
    EXPECT_EQ(FrameProfiler::Calls(IdOf("physics.fixedUpdate")), inner);
}
#else
TEST(FrameProfiler, ReleaseBuildsCompileTheScopesOut) {
    FrameProfiler::BeginFrame();
    Outer(2);
    EXPECT_EQ(FrameProfiler::ScopeNameCount(), 0);
    EXPECT_EQ(FrameProfiler::CounterNameCount(), 0);
}
#endif

}  // namespace
