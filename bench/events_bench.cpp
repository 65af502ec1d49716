// Dispatch cost of the event bus beside the plain alternative: a loop over std::function with the same calls;
// their ratio measured in one function, and the cost of registering and removing 100 and 1,000 listeners.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/events/EventSystem.h"

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;

namespace {

// Takes its samples by value, so sorting leaves the caller's vector in order. It needs at least
// one sample. With an even count it returns the upper of the two middle values: for 1, 2, 3, 4 it
// reads index 2, which is 3.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Counter {
    long long sum = 0;
    void OnValue(const EventArgs<>* args) {
        // The cast from the base argument type is part of the handler, so the bus and the plain
        // loops both pay for it. A null result leaves sum as it was.
        if (auto* a = Keltra::Events::ArgsAs<EventArgs<int>>(args)) sum += a->value;
    }
};

void BM_EventBusDispatch(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    // The listener count is part of the name, so the cases for 1, 8 and 64 listeners don't add to
    // one another's event.
    const std::string name = "Bench.Dispatch." + std::to_string(listeners);
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < listeners; ++i) {
        counters.push_back(std::make_unique<Counter>());
        // The bus is given the counter's address. Holding counters through unique_ptr keeps that
        // address fixed while the vector grows.
        EventSystem::RegisterEventListener(name, Listener::Of(counters.back().get(), &Counter::OnValue));
    }
    const EventArgs<int> args(1);
    for (auto _ : state) EventSystem::CallEvent(name, &args);
    for (auto& c : counters) {
        benchmark::DoNotOptimize(c->sum);
        // Removal names the same object and method as registration did. It has to come before the
        // counters are destroyed at the end of the function, or the bus would be left with
        // listeners on freed objects.
        EventSystem::UnRegisterEventListener(name, Listener::Of(c.get(), &Counter::OnValue));
    }
    // Items are handler calls: one event to 64 listeners counts as 64, which makes the cases
    // comparable per call.
    state.SetItemsProcessed(state.iterations() * listeners);
}

void BM_FunctionVectorLoop(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(const EventArgs<>*)>> calls;
    for (int i = 0; i < listeners; ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        // The lambda ends in the same OnValue as the bus listener, so the two benchmarks differ in
        // how the handler is reached and not in what it does.
        calls.emplace_back([c](const EventArgs<>* a) { c->OnValue(a); });
    }
    const EventArgs<int> args(1);
    for (auto _ : state)
        for (auto& call : calls) call(&args);
    for (auto& c : counters) benchmark::DoNotOptimize(c->sum);
    state.SetItemsProcessed(state.iterations() * listeners);
}

// Both in one function, alternating in rounds, so the ratio is measured under the same machine load.
void BM_BusVsRawLoop(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    const std::string name = "Bench.Ratio." + std::to_string(listeners);
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(const EventArgs<>*)>> calls;
    for (int i = 0; i < listeners; ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        EventSystem::RegisterEventListener(name, Listener::Of(c, &Counter::OnValue));
        calls.emplace_back([c](const EventArgs<>* a) { c->OnValue(a); });
    }
    const EventArgs<int> args(1);
    // One pair of clock readings covers 2000 raises, which spreads the cost of reading the clock.
    // With 64 listeners that is 128,000 handler calls per sample.
    constexpr int kRaises = 2000;
    std::vector<double> bus, raw;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRaises; ++i) EventSystem::CallEvent(name, &args);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kRaises; ++i)
            for (auto& call : calls) call(&args);
        auto t2 = std::chrono::steady_clock::now();
        bus.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kRaises);
        raw.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kRaises);
    }
    for (auto& c : counters) {
        benchmark::DoNotOptimize(c->sum);
        EventSystem::UnRegisterEventListener(name, Listener::Of(c.get(), &Counter::OnValue));
    }
    // Medians keep a few disturbed rounds from shifting the ratio. The values are nanoseconds per
    // raise, covering all its listeners, not per handler call.
    const double b = Median(bus), r = Median(raw);
    state.counters["bus_ns"] = b;
    state.counters["raw_ns"] = r;
    state.counters["bus_vs_raw"] = b / r;
}

// Registering N listeners on one name and removing them again, first to last, for 100 and 1,000 in one run.
double RegisterRemoveUs(int n, std::vector<std::unique_ptr<Counter>>& counters) {
    // The caller must supply at least n counters. Everything registered is removed before
    // returning, so the next call starts again without these listeners.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        EventSystem::RegisterEventListener("Bench.Churn", Listener::Of(counters[i].get(), &Counter::OnValue));
    for (int i = 0; i < n; ++i)
        EventSystem::UnRegisterEventListener("Bench.Churn",
                                             Listener::Of(counters[i].get(), &Counter::OnValue));
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RegisterRemove(benchmark::State& state) {
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < 1000; ++i) counters.push_back(std::make_unique<Counter>());
    std::vector<double> small, large;
    for (auto _ : state) {
        small.push_back(RegisterRemoveUs(100, counters));
        large.push_back(RegisterRemoveUs(1000, counters));
    }
    state.counters["n100_us"] = Median(small);
    state.counters["n1000_us"] = Median(large);
    // Ten times the listeners gives a ratio near 10 if the cost per listener is constant, and near
    // 100 if it grows with the number registered.
    state.counters["n1000_vs_n100"] = Median(large) / Median(small);
}

}  // namespace

BENCHMARK(BM_EventBusDispatch)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_FunctionVectorLoop)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_BusVsRawLoop)->Arg(1)->Arg(64)->Iterations(50);
BENCHMARK(BM_RegisterRemove)->Iterations(30);

BENCHMARK_MAIN();
