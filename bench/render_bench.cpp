// 2,000 boxes spread over a field, drawn by one camera that sees a slice of them on Mesa's software
// rasteriser: the frame with view-volume culling beside the same frame with culling off (the difference is
// the culling gain), against the 16.7 ms frame budget. Also the CPU cost of culling alone.
//
// Then the city: "NewCity" booted around the player with 25 cars and 60 people, drawn at 640 x 360 with and
// without the sun's shadows and with and without instanced batches; each case's frame time against the
// budget, and the instanced cases against the one-by-one ones of the same run.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/GameSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/Window.h"
#include "framework/contracts/Player.h"
#include "framework/logs/CommandScriptRunner.h"
#include "gameflow/player/PlayerCharacter.h"
#include "vehicles/pedestrians/PedestrianManager.h"
#include "vehicles/traffic/CarManager.h"
#include "world/map/MapManager.h"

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

// The booted city, shared by the four cases (booting it costs far more than the frames measured).
class City {
public:
    static constexpr int kCars = 25;
    static constexpr int kPeople = 60;

    static City& Get() {
        static City city;
        return city;
    }
    bool ready() const { return ready_; }
    RenderSystem& renderer() { return *renderer_; }
    Runtime& runtime() { return *runtime_; }
    int cars() const { return Keltra::Vehicles::CarManager::Count(); }
    int people() const { return Keltra::Pedestrians::PedestrianManager::Count(); }

private:
    City() : data_(std::filesystem::temp_directory_path() / "tolvaran_render_city_bench") {
        std::filesystem::remove_all(data_);
        RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        runtime_ = std::make_unique<Runtime>(ro);
        auto& runner = runtime_->GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
        std::string error;
        runner.AddScript("after MenuSceneLoaded +30 event.raise LoadGameScene NewCity\n", error);
        Tolvaran::GameSetup({true, data_.string(), false}).Boot();
        Screen::SetResolution(640, 360);
        window_ = Window::CreateOffscreen(640, 360);
        if (!window_) return;
        renderer_ = &runtime_->GetOrAddSystem<RenderSystem>();
        renderer_->AttachWindow(*window_);
        for (int i = 0; i < 3000 && !(MapManager::IsLoaded() && Player::currentCharacter.Get()); ++i)
            runtime_->Tick();
        if (!Player::currentCharacter.Get()) return;
        Keltra::Vehicles::CarManager::UpdateMaxCars(kCars);
        Keltra::Pedestrians::PedestrianManager::UpdateMaxPedestrians(kPeople);
        for (int i = 0; i < 3000 && (cars() < kCars || people() < kPeople); ++i) runtime_->Tick();
        ready_ = true;
    }
    ~City() {
        if (renderer_) renderer_->DetachWindow();
        window_.reset();
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    std::filesystem::path data_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Window> window_;
    RenderSystem* renderer_ = nullptr;
    bool ready_ = false;
};

// Frame times of the cases run so far, by (shadows, instancing).
std::map<std::pair<bool, bool>, double>& CityTimes() {
    static std::map<std::pair<bool, bool>, double> times;
    return times;
}

void BM_RenderCity(benchmark::State& state) {
    const bool shadows = state.range(0) != 0;
    const bool instancing = state.range(1) != 0;
    City& city = City::Get();
    if (!city.ready()) {
        state.SkipWithError("the city did not load, or no GL context");
        return;
    }
    RenderSystem& rs = city.renderer();
    // "High": full-size drawing and a 1024-texel shadow map.
    QualitySettings::SetQualityLevel(2);
    rs.shadows = shadows;
    rs.instancing = instancing;
    for (int i = 0; i < 10; ++i) city.runtime().Tick();
    glFinish();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        city.runtime().Tick();
        glFinish();  // count the rasteriser's work, not just queuing it
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double frameMs = total / static_cast<double>(state.iterations());
    CityTimes()[{shadows, instancing}] = frameMs;
    state.counters["frame_ms"] = frameMs;
    state.counters["of_budget"] = frameMs / kBudgetMs;
    if (instancing && CityTimes().count({shadows, false}))
        state.counters["of_one_by_one"] = frameMs / CityTimes()[{shadows, false}];
    state.counters["cars"] = city.cars();
    state.counters["people"] = city.people();
    state.counters["draw_calls"] = rs.stats().drawCalls;
    state.counters["drawn"] = rs.stats().renderersDrawn;
    state.counters["shadow_calls"] = rs.stats().shadowDrawCalls;
    state.counters["shadow_casters"] = rs.stats().shadowCasters;
    state.counters["shadow_texels"] = shadows ? QualitySettings::shadowMapSize() : 0;
    rs.shadows = true;
    rs.instancing = true;
}
BENCHMARK(BM_RenderCity)
    ->ArgNames({"shadows", "instancing"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
