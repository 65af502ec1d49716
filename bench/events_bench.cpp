// Dispatch cost of the event bus beside the plain alternative: a loop over std::function with the same calls.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/events/EventSystem.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

struct Counter {
    long long sum = 0;
    void OnValue(const EventArgs<>* args) {
        if (auto* a = Keltra::Events::ArgsAs<EventArgs<int>>(args)) sum += a->value;
    }
};

void BM_EventBusDispatch(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    const std::string name = "Bench.Dispatch." + std::to_string(listeners);
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < listeners; ++i) {
        counters.push_back(std::make_unique<Counter>());
        EventSystem::RegisterEventListener(name, Listener::Of(counters.back().get(), &Counter::OnValue));
    }
    const EventArgs<int> args(1);
    for (auto _ : state) EventSystem::CallEvent(name, &args);
    for (auto& c : counters) {
        benchmark::DoNotOptimize(c->sum);
        EventSystem::UnRegisterEventListener(name, Listener::Of(c.get(), &Counter::OnValue));
    }
    state.SetItemsProcessed(state.iterations() * listeners);
}

void BM_FunctionVectorLoop(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(const EventArgs<>*)>> calls;
    for (int i = 0; i < listeners; ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        calls.emplace_back([c](const EventArgs<>* a) { c->OnValue(a); });
    }
    const EventArgs<int> args(1);
    for (auto _ : state)
        for (auto& call : calls) call(&args);
    for (auto& c : counters) benchmark::DoNotOptimize(c->sum);
    state.SetItemsProcessed(state.iterations() * listeners);
}

}  // namespace

BENCHMARK(BM_EventBusDispatch)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_FunctionVectorLoop)->Arg(1)->Arg(8)->Arg(64);

BENCHMARK_MAIN();
