// The whole headless frame of the menu, the test yard and the yard with 100 more characters: main-thread
// time per frame (median, mean, p99) and heap allocations per steady frame, counted by the global allocator
// of AllocationCounter.h, against the 16.7 ms frame budget, all in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/FrameScenes.h"

namespace {

constexpr int kFrames = 600;
constexpr double kBudgetUs = 16700.0;

void BM_Frame(benchmark::State& state) {
    const auto scene = static_cast<FrameScenes::Scene>(state.range(0));
    state.SetLabel(FrameScenes::Name(scene));
    for (auto _ : state) {
        FrameScenes::Game game(scene);
        if (!game.ready()) {
            state.SkipWithError("the scene did not come up");
            return;
        }
        std::vector<double> us;
        us.reserve(kFrames);
        std::uint64_t allocations = 0, worst = 0;
        for (int i = 0; i < kFrames; ++i) {
            const AllocationCounter::Scope count;
            const auto t0 = std::chrono::steady_clock::now();
            game.runtime().Tick();
            const auto t1 = std::chrono::steady_clock::now();
            const std::uint64_t n = count.Count();
            allocations += n;
            worst = std::max(worst, n);
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / us.size();
        state.counters["p99_us"] = us[static_cast<size_t>(0.99 * (us.size() - 1))];
        state.counters["budget_us"] = kBudgetUs;
        state.counters["median_vs_budget"] = us[us.size() / 2] / kBudgetUs;
        state.counters["allocs_per_frame"] = static_cast<double>(allocations) / kFrames;
        state.counters["allocs_worst_frame"] = static_cast<double>(worst);
    }
}
BENCHMARK(BM_Frame)
    ->Arg(static_cast<int>(FrameScenes::Scene::Menu))
    ->Arg(static_cast<int>(FrameScenes::Scene::Yard))
    ->Arg(static_cast<int>(FrameScenes::Scene::YardCrowd))
    ->Arg(static_cast<int>(FrameScenes::Scene::Enemies))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
