// A steady frame allocates nothing: 600 frames of the menu, the test yard, the yard with 100 more
// characters and the enemy yard's gunfight, counted by the benchmarks' global allocator on the thread that
// runs the frames.
#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "bench/FrameScenes.h"

namespace {

class SteadyFrameAllocations : public ::testing::TestWithParam<FrameScenes::Scene> {};

TEST_P(SteadyFrameAllocations, SixHundredFramesAllocateNothing) {
    const AllocationCounter::Scope boot;
    FrameScenes::Game game(GetParam());
    ASSERT_TRUE(game.ready());
    ASSERT_GT(boot.Count(), 0u) << "the counting allocator is not in this program";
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
                                           FrameScenes::Scene::YardCrowd, FrameScenes::Scene::Enemies),
                         [](const auto& info) { return std::string(FrameScenes::Name(info.param)); });

}  // namespace
