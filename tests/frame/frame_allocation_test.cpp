// A steady frame allocates nothing: 600 frames of the menu, the test yard and the yard with 100 more
// characters, counted by the benchmarks' global allocator on the thread that runs the frames.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "bench/FrameScenes.h"

namespace {

class SteadyFrameAllocations : public ::testing::TestWithParam<FrameScenes::Scene> {};

TEST_P(SteadyFrameAllocations, SixHundredFramesAllocateNothing) {
    FrameScenes::Game game(GetParam());
    ASSERT_TRUE(game.ready());
    int worstFrame = -1;
    std::uint64_t total = 0, worst = 0;
    for (int i = 0; i < 600; ++i) {
        const AllocationCounter::Scope count;
        game.runtime().Tick();
        const std::uint64_t n = count.Count();
        total += n;
        if (n > worst) {
            worst = n;
            worstFrame = i;
        }
    }
    EXPECT_EQ(total, 0u) << "worst frame " << worstFrame << " allocated " << worst;
}

INSTANTIATE_TEST_SUITE_P(Scenes, SteadyFrameAllocations,
                         ::testing::Values(FrameScenes::Scene::Menu, FrameScenes::Scene::Yard,
                                           FrameScenes::Scene::YardCrowd),
                         [](const auto& info) { return std::string(FrameScenes::Name(info.param)); });

}  // namespace
