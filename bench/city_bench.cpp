// The city's streaming cost: "NewCity" headless, the player first standing at a safe spawn, then carried
// along the east-west road from cell (-3, 0) to (3, 0) at 30 units a second, as many frames each. Reports
// the main-thread time per frame (mean, 99th percentile, worst) and the objects added per frame, against the
// 16.7 ms frame budget, all in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "bench/CityBoot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/WriteBehind.h"
#include "framework/contracts/Player.h"
#include "gameflow/player/PlayerCharacter.h"

namespace {

constexpr double kBudgetMs = 16.7;
constexpr float kSpeed = 30.0f;

struct Phase {
    std::vector<double> ms;
    std::vector<double> added;
};

size_t ObjectCount() {
    size_t n = 0;
    Engine::World::Current().ForEachObject([&n](Engine::Object*) { ++n; });
    return n;
}

void Report(benchmark::State& state, const std::string& name, Phase& p) {
    std::vector<double> sorted = p.ms;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / sorted.size();
    state.counters[name + "_mean_ms"] = mean;
    state.counters[name + "_p99_ms"] = sorted[static_cast<size_t>(0.99 * (sorted.size() - 1))];
    state.counters[name + "_worst_ms"] = sorted.back();
    state.counters[name + "_added_mean"] =
        std::accumulate(p.added.begin(), p.added.end(), 0.0) / p.added.size();
    state.counters[name + "_added_max"] = *std::max_element(p.added.begin(), p.added.end());
}

// One frame, timed on the main thread, and what it added to the world.
void TimedFrame(Engine::Runtime& runtime, Phase& p) {
    const size_t before = ObjectCount();
    const auto t0 = std::chrono::steady_clock::now();
    runtime.Tick();
    const auto t1 = std::chrono::steady_clock::now();
    p.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    const size_t after = ObjectCount();
    p.added.push_back(after > before ? static_cast<double>(after - before) : 0.0);
}

void BM_CityStreaming(benchmark::State& state) {
    for (auto _ : state) {
        const auto data = std::filesystem::temp_directory_path() / "tolvaran_city_bench";
        std::filesystem::remove_all(data);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        Engine::Runtime runtime(ro);
        // Into the city and past its first full load.
        PlayerCharacter* character =
            CityBoot::IntoCity(runtime, data) ? Player::currentCharacter.Get() : nullptr;
        if (!character) {
            state.SkipWithError("the city did not load");
            return;
        }
        runtime.RunFrames(120);
        const float dt = static_cast<float>(ro.frameDelta);
        const int frames = static_cast<int>(600.0f / kSpeed / dt);
        Phase still, moving;
        for (int i = 0; i < frames; ++i) TimedFrame(runtime, still);
        // Carried: the character's body is put further along the road each frame.
        Engine::Rigidbody* body = character->GetComponent<Engine::Rigidbody>();
        for (int i = 0; i < frames; ++i) {
            const Engine::Vector3 at{-300.0f + kSpeed * dt * i, 0.6f, -3.0f};
            character->transform()->SetPosition(at);
            if (body) body->SetVelocity({kSpeed, 0, 0});
            TimedFrame(runtime, moving);
        }
        Report(state, "still", still);
        Report(state, "carried", moving);
        state.counters["budget_ms"] = kBudgetMs;
        state.counters["frames"] = frames;
        Engine::WriteBehind::Drain();
        std::filesystem::remove_all(data);
    }
}
BENCHMARK(BM_CityStreaming)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
