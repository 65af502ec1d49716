// Memory over a long run: the whole game headless in "TestScene", the player walking in circles, jumping
// every second and spending and earning money, for a million frames (TOLVARAN_SOAK_FRAMES to change it).
// Reports resident memory at frame 10,000 and at the end; fails when the end is more than 10% above it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputManager.h"
#include "engine/storage/WriteBehind.h"
#include "framework/contracts/Player.h"
#include "framework/currencies/CurrencyManager.h"
#include "framework/logs/CommandScriptRunner.h"

namespace {

constexpr long kBaselineFrame = 10000;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long SoakFrames() {
    const char* text = std::getenv("TOLVARAN_SOAK_FRAMES");
    const long frames = text ? std::atol(text) : 1000000;
    return frames > kBaselineFrame ? frames : kBaselineFrame + 1;
}

void BM_Soak(benchmark::State& state) {
    for (auto _ : state) {
        const auto data =
            std::filesystem::temp_directory_path() / ("tolvaran_soak_" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        Engine::Runtime runtime(ro);
        auto& runner = runtime.GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
        std::string error;
        runner.AddScript("after MenuSceneLoaded +30 event.raise LoadGameScene TestScene\n", error);
        Tolvaran::GameSetup({true, data.string(), false}).Boot();
        for (int i = 0; i < 3000 && !Player::currentCharacter.Get(); ++i) runtime.Tick();
        if (!Player::currentCharacter.Get()) {
            state.SkipWithError("the player did not spawn");
            return;
        }
        auto& input = Engine::InputManager::Current();
        using Keltra::Currencies::CurrencyManager;
        const long frames = SoakFrames();
        double baseline = 0;
        for (long frame = 1; frame <= frames; ++frame) {
            // Walking round a circle, a jump each second, a purchase and a reward now and then.
            const float angle = static_cast<float>(frame % 3600) * 0.001745f;
            input.SetActionValue("move", {std::cos(angle), std::sin(angle)});
            if (frame % 60 == 0) input.PressAction("jump");
            if (frame % 60 == 5) input.ReleaseAction("jump");
            if (frame % 97 == 0) CurrencyManager::RemoveCurrency("Money", 3, "soak");
            if (frame % 101 == 0) CurrencyManager::AddCurrency("Money", 3, "soak");
            runtime.Tick();
            if (frame == kBaselineFrame) baseline = ResidentMb();
        }
        const double end = ResidentMb();
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["rss_frame_10000_mb"] = baseline;
        state.counters["rss_end_mb"] = end;
        state.counters["growth_percent"] = (end / baseline - 1.0) * 100.0;
        Engine::WriteBehind::Drain();
        std::filesystem::remove_all(data);
        if (end > baseline * 1.10) {
            state.SkipWithError("resident memory grew more than 10% after frame 10,000");
            return;
        }
    }
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
