// The cost of police on foot: "NewCity" headless with 10 officers from the real template chasing the player
// character, beside the same city with 10 more walkers from the real templates walking near the player, in
// one run. Reports the median main-thread frame of each and their ratio (officers / walkers), and the same
// for what each ten add over the city alone, whose own population runs in every phase.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CityBoot.h"
#include "combat/police/PoliceEvents.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/data/Template.h"
#include "engine/storage/WriteBehind.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "gameflow/player/PlayerCharacter.h"

namespace {

constexpr int kUnits = 10;
constexpr int kSettleFrames = 120;
constexpr int kTimedFrames = 600;

double Median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

std::vector<double> TimeFrames(Engine::Runtime& runtime) {
    std::vector<double> ms;
    ms.reserve(kTimedFrames);
    for (int i = 0; i < kTimedFrames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        runtime.Tick();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
}

// Ten objects from `templates` (taken in turn) on a ring 25 to 34 units round the character.
std::vector<Engine::GameObject*> SpawnRing(const std::vector<std::string>& templates) {
    std::vector<Engine::GameObject*> made;
    const Engine::Vector3 centre = Player::currentCharacter.Get()->transform()->position();
    for (int i = 0; i < kUnits; ++i) {
        auto prefab = Engine::Templates::Get(templates[i % templates.size()]);
        if (!prefab) return {};
        const float angle = 6.2831853f * static_cast<float>(i) / kUnits;
        const float radius = 25.0f + static_cast<float>(i);
        const Engine::Vector3 at = centre + Engine::Vector3(std::cos(angle), 0.0f, std::sin(angle)) * radius;
        made.push_back(
            Engine::Instantiate(*prefab, at + Engine::Vector3(0, 0.1f, 0), Engine::Quaternion::identity()));
    }
    return made;
}

void RemoveAll(Engine::Runtime& runtime, std::vector<Engine::GameObject*>& objects) {
    for (Engine::GameObject* go : objects) Engine::Object::Destroy(go);
    objects.clear();
    runtime.RunFrames(kSettleFrames);
}

void BM_PoliceChaseBesideWalkers(benchmark::State& state) {
    for (auto _ : state) {
        const auto data = std::filesystem::temp_directory_path() / "tolvaran_police_bench";
        std::filesystem::remove_all(data);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        ro.seed = 5;
        Engine::Runtime runtime(ro);
        if (!CityBoot::IntoCity(runtime, data)) {
            state.SkipWithError("the city did not load");
            return;
        }
        // The wanted level stays at zero: only the officers placed here run.
        Keltra::Events::EventSystem::CallEvent(Keltra::Police::PoliceEvent::StopCountingStars);
        runtime.RunFrames(kSettleFrames);

        const double base = Median(TimeFrames(runtime));

        std::vector<Engine::GameObject*> walkers = SpawnRing({"Pedestrian1", "Pedestrian2", "Pedestrian3"});
        if (walkers.size() != kUnits) {
            state.SkipWithError("the walker templates did not load");
            return;
        }
        runtime.RunFrames(kSettleFrames);
        const double walking = Median(TimeFrames(runtime));
        RemoveAll(runtime, walkers);

        std::vector<Engine::GameObject*> officers = SpawnRing({"PoliceOfficer"});
        if (officers.size() != kUnits) {
            state.SkipWithError("the officer template did not load");
            return;
        }
        Engine::Transform* target = Player::currentCharacter.Get()->transform();
        for (Engine::GameObject* officer : officers)
            if (auto* ai = officer->GetComponent<Engine::AiCharacterController>())
                ai->SetCurrentTarget(target);
        runtime.RunFrames(kSettleFrames);
        const double chasing = Median(TimeFrames(runtime));
        RemoveAll(runtime, officers);

        state.counters["walkers_median_ms"] = walking;
        state.counters["officers_median_ms"] = chasing;
        state.counters["officers_over_walkers"] = chasing / walking;
        // What the ten add over the city alone, and the ratio of those.
        state.counters["city_median_ms"] = base;
        state.counters["officers_added_ms"] = chasing - base;
        state.counters["walkers_added_ms"] = walking - base;
        if (walking > base)
            state.counters["added_officers_over_walkers"] = (chasing - base) / (walking - base);
        Engine::WriteBehind::Drain();
        std::filesystem::remove_all(data);
    }
}
BENCHMARK(BM_PoliceChaseBesideWalkers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
