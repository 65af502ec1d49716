// A steady frame allocates nothing: 600 frames of the menu, the test yard, the yard with 100 more
// characters and the enemy yard's gunfight, counted by the benchmarks' global allocator on the thread that
// runs the frames.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "bench/FrameScenes.h"

namespace {

// The parameter picks the scene, so each scene boots its own game and reports on its own.
class SteadyFrameAllocations : public ::testing::TestWithParam<FrameScenes::Scene> {};

TEST_P(SteadyFrameAllocations, SixHundredFramesAllocateNothing) {
    // Counts from here until the game is ready, only to prove that counting works.
    const AllocationCounter::Scope boot;
    FrameScenes::Game game(GetParam());
    ASSERT_TRUE(game.ready());
    // Booting must allocate. A count of zero would mean that the counter isn't linked in, and the
    // real check below would then pass without measuring anything.
    ASSERT_GT(boot.Count(), 0u) << "the counting allocator is not in this program";
    int worstFrame = -1;
    std::uint64_t total = 0, worst = 0;
    for (int i = 0; i < 600; ++i) {
        // A new scope per frame gives the count of that frame alone, which is what lets the
        // message name the worst one.
        const AllocationCounter::Scope count;
        game.runtime().Tick();
        const std::uint64_t n = count.Count();
        total += n;
        // Strictly greater, so the first of several equally bad frames is kept. With no
        // allocations worstFrame stays at -1.
        if (n > worst) {
            worst = n;
            worstFrame = i;
        }
    }
    // Checked after the loop, so that building the message can't add to a frame's count.
    EXPECT_EQ(total, 0u) << "worst frame " << worstFrame << " allocated " << worst;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SteadyFrameAllocations,
                         ::testing::Values(FrameScenes::Scene::Menu, FrameScenes::Scene::Yard,
                                           FrameScenes::Scene::YardCrowd, FrameScenes::Scene::Enemies),
                         [](const auto& info) { return std::string(FrameScenes::Name(info.param)); });

}  // namespace

// ---- Routine waits and signals in steady state ----

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "tests/support/TestRuntime.h"

namespace {

// Holds one endless routine per kind of wait. Each counts a step and then waits, so steps tells
// how often the wait has resumed.
class WaitingHost : public Engine::Behaviour {
public:
    int steps = 0;
    // State of the WaitUntil predicate, kept in the host so that it lasts from one check to the
    // next.
    bool flip = false;
    Engine::Signal<int> ping;
    int pinged = 0;

    void OnPing(int n) { pinged += n; }

    Engine::Routine NextFrames() {
        for (;;) {
            ++steps;
            co_await Engine::NextFrame();
        }
    }
    Engine::Routine GameSeconds() {
        for (;;) {
            ++steps;
            co_await Engine::WaitForSeconds(0.05);
        }
    }
    Engine::Routine RealSeconds() {
        for (;;) {
            ++steps;
            co_await Engine::WaitForSecondsRealtime(0.05);
        }
    }
    Engine::Routine FixedSteps() {
        for (;;) {
            ++steps;
            co_await Engine::WaitForFixedUpdate();
        }
    }
    Engine::Routine FrameEnds() {
        for (;;) {
            ++steps;
            co_await Engine::WaitForEndOfFrame();
        }
    }
    // Waits on a condition that comes true every other frame, so the predicate pass both keeps and resumes.
    Engine::Routine Conditions() {
        for (;;) {
            ++steps;
            // The assignment is intended: each check flips the value and returns the new one, so
            // false and true alternate.
            co_await Engine::WaitUntil([this] { return flip = !flip; });
        }
    }
    Engine::Routine Signals() {
        // Both kinds of listener, a member function and a lambda, are connected once before the
        // loop. Their allocations fall in the warm-up and not in the counted frames.
        ping.Connect(this, &WaitingHost::OnPing);
        ping.Connect([this](int n) { pinged += n; });
        for (;;) {
            ++steps;
            // Two listeners add 1 each, so pinged grows by 2 per step.
            ping.Invoke(1);
            co_await Engine::NextFrame();
        }
    }
};

struct WaitCase {
    const char* name;
    // A member pointer lets one test body start whichever routine the case names.
    Engine::Routine (WaitingHost::*routine)();
};

const WaitCase kWaitCases[] = {
    {"NextFrame", &WaitingHost::NextFrames},
    {"WaitForSeconds", &WaitingHost::GameSeconds},
    {"WaitForSecondsRealtime", &WaitingHost::RealSeconds},
    {"WaitForFixedUpdate", &WaitingHost::FixedSteps},
    {"WaitForEndOfFrame", &WaitingHost::FrameEnds},
    {"WaitUntil", &WaitingHost::Conditions},
    {"SignalInvoke", &WaitingHost::Signals},
};

class SteadyRoutineAllocations : public TestSupport::RuntimeTest,
                                 public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SteadyRoutineAllocations, SixHundredFramesAllocateNothing) {
    // Several hosts, so every pass has more than one entry to carry over.
    std::vector<WaitingHost*> hosts;
    for (int i = 0; i < 4; ++i) {
        auto* host = Engine::GameObject::Create("Host")->AddComponent<WaitingHost>();
        // Calling the member pointer creates the routine on this host, and StartRoutine hands it
        // to the host to run.
        host->StartRoutine((host->*GetParam().routine)());
        hosts.push_back(host);
    }
    // Past every buffer's first growth.
    Frames(120);
    // Read after the warm-up, so only steps from the counted frames are compared.
    const int stepsBefore = hosts.front()->steps;
    const AllocationCounter::Scope count;
    Frames(600);
    EXPECT_EQ(count.Count(), 0u);
    // Guards against a routine that stopped and so allocated nothing. At 60 frames per second 600
    // frames are 10 s, room for at most 200 waits of 0.05 s, so 50 is a loose lower limit.
    EXPECT_GT(hosts.front()->steps, stepsBefore + 50) << "the routine did not keep running";
    // After 100 steps pinged must be 200. A lost or doubled call breaks the equality.
    if (GetParam().routine == &WaitingHost::Signals) {
        EXPECT_EQ(hosts.front()->pinged, 2 * hosts.front()->steps);
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, SteadyRoutineAllocations, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
