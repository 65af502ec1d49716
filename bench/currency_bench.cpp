// The cost of a currency change in the booted game, headless: each frame adds 1 "Money", which the
// statistics pass on to an achievement and a leaderboard, so the currency, statistics, achievement and
// leaderboard files are saved every few frames. Each case runs 1200 such frames and 1200 frames without a
// change on a fresh data folder and reports the difference per change, once with files flushed to the device
// before their rename (the frame then waits out the device's latency whenever a save comes due) and once the
// way the stepped clock writes (renamed at once, flushed by a background thread), each with the write on the
// saving worker, which the frame waits for, and handed to the write-behind thread, which it does not. The
// same cases run for the currency manager alone on a bare runtime, which is the change itself and its own
// one-second saves.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/Runtime.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Storage.h"
#include "engine/storage/WriteBehind.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/storage/FileStorage.h"

namespace {

constexpr int kFrames = 1200;

double SecondsFor(Engine::Runtime& runtime, bool change) {
    using Keltra::Currencies::CurrencyManager;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        if (change) CurrencyManager::AddCurrency("Money", 1, "bench");
        runtime.Tick();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CurrencyChangePerFrame(benchmark::State& state) {
    Engine::AtomicFile::SetFlushBeforeRenameWhenStepped(state.range(0) != 0);
    Engine::WriteBehind::SetEnabled(state.range(1) != 0);
    for (auto _ : state) {
        const auto data =
            std::filesystem::temp_directory_path() / ("tolvaran_currency_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        Engine::Runtime runtime(ro);
        Tolvaran::GameSetup({true, data.string(), false}).Boot();
        for (int i = 0; i < 3000 && !Keltra::Currencies::CurrencyManager::HasCurrency("Money"); ++i)
            runtime.Tick();
        if (!Keltra::Currencies::CurrencyManager::HasCurrency("Money")) {
            state.SkipWithError("no Money after start-up");
            return;
        }
        for (int i = 0; i < 300; ++i) runtime.Tick();
        const double quiet = SecondsFor(runtime, false);
        const double changing = SecondsFor(runtime, true);
        state.counters["frame_us"] = quiet / kFrames * 1e6;
        state.counters["frame_with_change_us"] = changing / kFrames * 1e6;
        state.counters["cost_per_change_us"] = (changing - quiet) / kFrames * 1e6;
        Engine::WriteBehind::Drain();
        std::filesystem::remove_all(data);
    }
    Engine::AtomicFile::SetFlushBeforeRenameWhenStepped(false);
    Engine::WriteBehind::SetEnabled(true);
}
void BM_CurrencyManagerAlonePerFrame(benchmark::State& state) {
    using Keltra::Currencies::CurrencyManager;
    Engine::AtomicFile::SetFlushBeforeRenameWhenStepped(state.range(0) != 0);
    Engine::WriteBehind::SetEnabled(state.range(1) != 0);
    for (auto _ : state) {
        const auto data = std::filesystem::temp_directory_path() /
                          ("tolvaran_currency_alone_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        {
            Engine::RuntimeOptions ro;
            ro.headless = true;
            ro.steppedClock = true;
            Engine::Runtime runtime(ro);
            Engine::Storage::SetPersistentRoot(data);
            Keltra::Storage::Files::FileStorage::Init();
            CurrencyManager::Init();
            CurrencyManager::RegisterCurrency("Money", 3000);
            for (int i = 0; i < 120; ++i) runtime.Tick();
            const double quiet = SecondsFor(runtime, false);
            const double changing = SecondsFor(runtime, true);
            state.counters["frame_us"] = quiet / kFrames * 1e6;
            state.counters["frame_with_change_us"] = changing / kFrames * 1e6;
            state.counters["cost_per_change_us"] = (changing - quiet) / kFrames * 1e6;
            CurrencyManager::FlushPendingSave();
        }
        Engine::Storage::ResetRoots();
        Engine::WriteBehind::Drain();
        std::filesystem::remove_all(data);
    }
    Engine::AtomicFile::SetFlushBeforeRenameWhenStepped(false);
    Engine::WriteBehind::SetEnabled(true);
}
BENCHMARK(BM_CurrencyManagerAlonePerFrame)
    ->ArgNames({"flushBeforeRename", "writeBehind"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CurrencyChangePerFrame)
    ->ArgNames({"flushBeforeRename", "writeBehind"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
