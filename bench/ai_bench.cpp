// One headless frame with ten gunmen from the real template chasing a quarry that runs in a circle (steering
// sweeps, line-of-sight rays, shots at 30 a minute), beside the same frame with ten walkers wandering near
// the camera and with neither, in the same run. The gunmen's cost over the walkers' is the figure; the whole
// city's frame has 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "combat/enemies/Enemy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "framework/contracts/Player.h"
#include "framework/helpers/GameLayers.h"

namespace {

constexpr int kCharacters = 10;

enum class Crowd { None, Walkers, Gunmen };

struct Scene {
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::Transform* quarry = nullptr;
    int frame = 0;

    explicit Scene(Crowd crowd) {
        Engine::RuntimeOptions options;
        options.frameDelta = 1.0 / 60.0;
        runtime = std::make_unique<Engine::Runtime>(options);
        Engine::Random::InitState(7);
        Keltra::Helpers::GameLayers::Init();
        Engine::GameObject* ground = Engine::GameObject::Create("Ground");
        ground->layer = Keltra::Helpers::GameLayers::Ground;
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<Engine::BoxCollider>()->SetSize({2000, 1, 2000});
        Engine::GameObject* camera = Engine::GameObject::Create("Camera");
        camera->transform()->SetPosition({0, 2, 0});
        Player::currentCamera = camera->AddComponent<Engine::Camera>();
        quarry = Engine::GameObject::Create("Quarry")->transform();
        for (int i = 0; i < kCharacters && crowd != Crowd::None; ++i) {
            const Engine::Vector3 at{-18.0f + 4.0f * i, 0.05f, 25.0f + 2.0f * (i % 3)};
            const std::string key =
                crowd == Crowd::Gunmen ? "Gunman" : "Pedestrian" + std::to_string(1 + i % 3);
            Engine::GameObject* go =
                Engine::Instantiate(*Engine::Templates::Get(key), at, Engine::Quaternion::identity());
            if (auto* enemy = go->GetComponent<Keltra::Enemies::Enemy>())
                enemy->controller.Get()->SetCurrentTarget(quarry);
        }
        runtime->RunFrames(120);
    }

    void Frame() {
        const float t = static_cast<float>(++frame) / 60.0f;
        quarry->SetPosition({15.0f * std::cos(t * 0.2f), 0, 15.0f * std::sin(t * 0.2f)});
        runtime->RunFrames(1);
    }
};

void BM_Frame_TenGunmenChasing(benchmark::State& state) {
    Scene scene(Crowd::Gunmen);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_Frame_TenGunmenChasing)->Unit(benchmark::kMicrosecond);

void BM_Frame_TenWalkers(benchmark::State& state) {
    Scene scene(Crowd::Walkers);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_Frame_TenWalkers)->Unit(benchmark::kMicrosecond);

void BM_Frame_NoCharacters(benchmark::State& state) {
    Scene scene(Crowd::None);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_Frame_NoCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
