// 2,000 boxes spread over a field, drawn by one camera that sees a slice of them on Mesa's software
// rasteriser: the frame with view-volume culling beside the same frame with culling off (the difference is
// the culling gain), against the 16.7 ms frame budget. Also the CPU cost of culling alone, and the spatial
// index beside the plain scan at 20,000 renderers.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"

namespace {

using namespace Engine;

constexpr int kBoxes = 2000;
constexpr double kBudgetMs = 1000.0 / 60.0;

// 50 x 40 boxes, 6 m apart, around a camera at the field's middle looking along +Z.
Camera* BuildField() {
    GameObject* eye = GameObject::Create("Camera");
    eye->transform()->SetPosition({0, 3, 0});
    eye->transform()->SetEulerAngles({10, 0, 0});
    Camera* cam = eye->AddComponent<Camera>();
    cam->farClipPlane = 400;
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, 30, 0});
    for (int i = 0; i < kBoxes; ++i) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({(i % 50 - 25) * 6.0f, 0.5f, (i / 50 - 20) * 6.0f});
        box->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
        box->AddComponent<MeshRenderer>()->material.color = {0.2f + (i % 7) * 0.1f, 0.5f, 0.8f, 1};
    }
    return cam;
}

void BM_Render2000Boxes(benchmark::State& state) {
    const bool culling = state.range(0) != 0;
    Runtime runtime;
    Screen::SetResolution(640, 360);
    std::unique_ptr<Window> window = Window::CreateOffscreen(640, 360);
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    RenderSystem& rs = runtime.GetOrAddSystem<RenderSystem>();
    rs.AttachWindow(*window);
    rs.frustumCulling = culling;
    BuildField();
    runtime.Tick();
    glFinish();
    for (auto _ : state) {
        runtime.Tick();
        glFinish();  // count the rasteriser's work, not just queuing it
    }
    state.counters["drawn"] = rs.stats().renderersDrawn;
    state.counters["budget_ms"] = kBudgetMs;
    state.SetItemsProcessed(state.iterations() * kBoxes);
    rs.DetachWindow();
}
BENCHMARK(BM_Render2000Boxes)
    ->ArgName("culling")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What deciding visibility costs on the CPU, with no GL context at all.
void BM_Cull2000Boxes(benchmark::State& state) {
    Runtime runtime;
    Camera* cam = BuildField();
    RenderSystem& rs = runtime.GetOrAddSystem<RenderSystem>();
    std::vector<MeshRenderer*> visible;
    for (auto _ : state) {
        rs.CollectVisible(*cam, visible);
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_Cull2000Boxes)->Unit(benchmark::kMicrosecond);

// A city's worth of renderers: 20,000 boxes 4 m apart over 800 x 400 m, a street-level camera that sees about
// 400, and 100 of them moving every frame (the traffic). The spatial index beside the plain scan of every
// renderer, alternating in rounds in one run; the ratio is printed.
void BM_Cull20000Renderers(benchmark::State& state) {
    Runtime runtime;
    GameObject* eye = GameObject::Create("Camera");
    eye->transform()->SetPosition({-380, 2, -180});
    eye->transform()->SetEulerAngles({5, 45, 0});
    Camera* cam = eye->AddComponent<Camera>();
    cam->farClipPlane = 76;
    std::vector<Transform*> movers;
    for (int i = 0; i < 20000; ++i) {
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({(i % 200) * 4.0f - 400, 0.5f, (i / 200) * 4.0f - 200});
        box->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(PrimitiveType::Box);
        box->AddComponent<MeshRenderer>();
        if (i % 200 == 0) movers.push_back(box->transform());
    }
    RenderSystem& rs = runtime.GetOrAddSystem<RenderSystem>();
    std::vector<MeshRenderer*> indexed, scanned;
    std::vector<double> indexUs, scanUs;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (Transform* t : movers) t->Translate({0, 0, (frame % 2 ? 1.0f : -1.0f) * 0.5f}, Space::World);
        const auto t0 = std::chrono::steady_clock::now();
        rs.CollectVisible(*cam, indexed);
        const auto t1 = std::chrono::steady_clock::now();
        rs.CollectVisibleByScan(*cam, scanned);
        const auto t2 = std::chrono::steady_clock::now();
        indexUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        scanUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        if (indexed != scanned) {
            state.SkipWithError("the index and the scan disagree");
            return;
        }
    }
    std::sort(indexUs.begin(), indexUs.end());
    std::sort(scanUs.begin(), scanUs.end());
    const double i = indexUs[indexUs.size() / 2], s = scanUs[scanUs.size() / 2];
    state.counters["visible"] = static_cast<double>(indexed.size());
    state.counters["index_us"] = i;
    state.counters["scan_us"] = s;
    state.counters["index_vs_scan"] = i / s;
    state.counters["goal_ratio"] = 0.1;
}
BENCHMARK(BM_Cull20000Renderers)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
