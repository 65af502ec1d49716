// One frame of a scene with 10,000 updating components, beside a plain loop of virtual calls over the same
// objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace {

class Spinner : public Engine::Behaviour {
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

constexpr int kCount = 10000;

void BM_FrameWith10kUpdates(benchmark::State& state) {
    Engine::Runtime runtime;
    for (int i = 0; i < kCount; ++i) Engine::GameObject::Create("s")->AddComponent<Spinner>();
    // This tick runs before the timed loop, so one-time work on the newly created components stays
    // out of the measured frames.
    runtime.Tick();
    for (auto _ : state) runtime.Tick();
    // Items are component updates, not frames: 10 iterations report 100,000 items.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameWith10kUpdates)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop10k(benchmark::State& state) {
    Engine::Runtime runtime;
    std::vector<Engine::Component*> objects;
    for (int i = 0; i < kCount; ++i)
        objects.push_back(Engine::GameObject::Create("s")->AddComponent<Spinner>());
    // This runtime is never ticked. Calls go through the base pointer, so the loop pays for
    // virtual dispatch without the frame's other work.
    for (auto _ : state) {
        for (Engine::Component* c : objects) c->Update();
        // Makes the writes to angle count as observed, so the compiler can't drop or merge passes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVirtualLoop10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
