// The whole headless frame of the menu, the test yard and the yard with 100 more characters: main-thread
// time per frame (median, mean, p99) and heap allocations per steady frame, counted by the global allocator
// of AllocationCounter.h, against the 16.7 ms frame budget, all in one run. BM_UIPass times the UI's own
// walk over the same booted scenes: a whole layout of every canvas (as on a frame where something changed)
// and the draw-order walk a drawn frame makes, with the number of UI nodes they visit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/FrameScenes.h"
#include "engine/canvas/Canvas.h"
#include "engine/canvas/CanvasSystem.h"
#include "engine/canvas/RectTransform.h"
#include "engine/core/GameObject.h"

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

int CountNodes(Engine::GameObject* go) {
    int n = 1;
    for (Engine::Transform* child : go->transform()->children())
        if (child->gameObject()->activeSelf()) n += CountNodes(child->gameObject());
    return n;
}

// Rounds of whole layouts and of draw-order walks, alternating, over the scene's live canvases.
void BM_UIPass(benchmark::State& state) {
    const auto scene = static_cast<FrameScenes::Scene>(state.range(0));
    state.SetLabel(FrameScenes::Name(scene));
    FrameScenes::Game game(scene);
    if (!game.ready()) {
        state.SkipWithError("the scene did not come up");
        return;
    }
    Engine::CanvasSystem& ui = Engine::CanvasSystem::Get();
    int nodes = 0, graphics = 0;
    for (Engine::Canvas* root : ui.RootCanvases()) nodes += CountNodes(root->gameObject());
    constexpr int kRounds = 200;
    std::vector<double> layout, walk;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            Engine::RectTransform::BumpLayoutVersion();
            ui.UpdateLayoutIfDirty();
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) graphics = static_cast<int>(ui.CollectGraphics().size());
        const auto t2 = std::chrono::steady_clock::now();
        layout.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kRounds);
        walk.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kRounds);
    }
    std::sort(layout.begin(), layout.end());
    std::sort(walk.begin(), walk.end());
    state.counters["nodes"] = nodes;
    state.counters["graphics"] = graphics;
    state.counters["layout_us"] = layout[layout.size() / 2];
    state.counters["walk_us"] = walk[walk.size() / 2];
    state.counters["layout_ns_per_node"] = 1000.0 * layout[layout.size() / 2] / std::max(nodes, 1);
    state.counters["walk_ns_per_node"] = 1000.0 * walk[walk.size() / 2] / std::max(nodes, 1);
}
BENCHMARK(BM_UIPass)
    ->Arg(static_cast<int>(FrameScenes::Scene::Menu))
    ->Arg(static_cast<int>(FrameScenes::Scene::Yard))
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
