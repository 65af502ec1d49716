// One headless frame with 60 walkers from the real template (30 on physics near the camera, 30 stepping
// kinematically far from it, every one wandering and checking its obstacle box), beside the same scene with
// no walkers in the same run. The difference is the walkers' cost; the target frame of the whole city is 2
// ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/helpers/GameLayers.h"
#include "vehicles/pedestrians/WeaponPositionLookup.h"

namespace {

constexpr int kWalkers = 60;

struct Scene {
    std::unique_ptr<Engine::Runtime> runtime;
    int frame = 0;

    explicit Scene(bool walkers) {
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
        // Shots are known by where they were fired.
        Keltra::Pedestrians::WeaponPositionLookup::Set(
            [](const Keltra::Events::EventArgs<>* args, Engine::Vector3& position) {
                const auto* shot = Keltra::Events::ArgsAs<Keltra::Events::EventArgs<Engine::Vector3>>(args);
                if (shot) position = shot->value;
                return shot != nullptr;
            });
        if (walkers)
            for (int i = 0; i < kWalkers; ++i) {
                // Half within the physics distance, half between 150 and 250 units away.
                const float ring = i % 2 ? 20.0f + i : 150.0f + 1.5f * i;
                const Engine::Vector3 at{ring * ((i % 4) < 2 ? 1.0f : -1.0f), 0.05f, 3.0f * (i % 7)};
                Engine::Instantiate(*Engine::Templates::Get("Pedestrian" + std::to_string(1 + i % 3)), at,
                                    Engine::Quaternion::identity());
            }
        runtime->RunFrames(120);
    }

    void Frame() {
        // A shot now and then sends the nearby walkers into hiding.
        if (++frame % 600 == 0)
            Keltra::Events::EventSystem::CallEvent(GameEvent::WeaponFired,
                                                   Keltra::Events::EventArgs<Engine::Vector3>({30, 0, 0}));
        runtime->RunFrames(1);
    }
};

void BM_Frame_SixtyWalkers(benchmark::State& state) {
    Scene scene(true);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_Frame_SixtyWalkers)->Unit(benchmark::kMicrosecond);

void BM_Frame_NoWalkers(benchmark::State& state) {
    Scene scene(false);
    for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_Frame_NoWalkers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
