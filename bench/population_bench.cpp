// The populated city's frame: the real game booted headless into "NewCity", the player standing at its spawn
// point, the traffic and the walkers raised to each case's targets, then 3600 single frames timed on the
// main thread. Beside the whole frame it reports where the time went (the frame profiler's physics, AI and
// streaming scopes), the renderer's visibility pass that a headless frame leaves out, the heap allocations
// of frames with and without a spawn, the physics queries per second, the routines and the resident memory,
// all against the empty city of the same run and the 16.7 ms frame budget. Steady frames are those without a
// spawn, a removal or a body added or removed on a mode switch; the others are reported apart.
//
// The spikes report the worst frame of a burst: every car removed at once, the player carried far in one
// frame, shots beside a crowd, a chain of car explosions.
//
// `--short` runs only the empty city and the lightest crowd, with 300 timed frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "bench/AllocationCounter.h"
#include "engine/ai/AiCharacterController.h"
#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "framework/contracts/Player.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandScriptRunner.h"
#include "gameflow/player/PlayerCharacter.h"
#include "vehicles/pedestrians/PedestrianManager.h"
#include "vehicles/pedestrians/WeaponPositionLookup.h"
#include "vehicles/traffic/CarManager.h"
#include "vehicles/wheeled/WheeledVehicle.h"
#include "world/map/MapManager.h"

namespace {

constexpr double kBudgetMs = 16.7;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint64_t kSeed = 26;
constexpr int kTimedFrames = 3600;
constexpr int kShortTimedFrames = 300;
// At most 60 s of game time to reach the targets, then 5 s to settle.
constexpr int kTargetFrames = 3600;
constexpr int kSettleFrames = 300;

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Pedestrians::PedestrianManager;
using Keltra::Vehicles::CarManager;

// One case of the populated city. Police chasing the player join the table as a count of their own.
struct CityCase {
    int cars = 0;
    int pedestrians = 0;
    int chasingOfficers = 0;

    std::string Name() const {
        std::string name =
            "BM_CityFrame/cars:" + std::to_string(cars) + "/peds:" + std::to_string(pedestrians);
        if (chasingOfficers > 0) name += "/officers:" + std::to_string(chasingOfficers);
        return name;
    }
};

const CityCase kCases[] = {{0, 0}, {10, 30}, {25, 60}, {25, 60, 10}, {50, 120}, {100, 240}};
const CityCase kShortCases[] = {{0, 0}, {10, 30}};

// The empty city's median of this run, for every later case to compare with.
double emptyMedianMs = -1.0;

double ResidentMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::stod(line.substr(n + 1)) / 1024.0;
    return 0.0;
}

struct FrameSample {
    double ms = 0, physicsMs = 0, aiMs = 0, streamingMs = 0, submitMs = 0;
    uint64_t allocations = 0, rays = 0, boxOverlaps = 0, sphereOverlaps = 0, resumed = 0;
    bool spawnOrRemoval = false;
    // A car or walker gained or lost its physics body this frame.
    bool modeSwitch = false;
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

// The whole game booted headless into the city, in a fresh data folder.
class CityGame {
public:
    CityGame() : data_(std::filesystem::temp_directory_path() / ("tolvaran_population_" + Unique())) {
        std::filesystem::remove_all(data_);
        Engine::RuntimeOptions ro;
        ro.headless = true;
        ro.steppedClock = true;
        ro.frameDelta = kFrameSeconds;
        ro.seed = kSeed;
        runtime_ = std::make_unique<Engine::Runtime>(ro);
        renderer_ = &runtime_->GetOrAddSystem<Engine::RenderSystem>();
        auto& runner = runtime_->GetOrAddSystem<Keltra::Commands::CommandScriptRunner>();
        std::string error;
        runner.AddScript("after MenuSceneLoaded +30 event.raise LoadGameScene NewCity\n", error);
        Tolvaran::GameSetup({true, data_.string(), false}).Boot();
        ready_ = runtime_->RunUntil(
            [] {
                return MapManager::IsLoaded() && Player::currentCharacter.Get() &&
                       CarManager::IsInitialized() && PedestrianManager::IsInitialized();
            },
            3000);
        if (ready_) runtime_->RunFrames(120);
        visible_.reserve(4096);
        rays_ = Engine::FrameProfiler::CounterId("rays");
        boxes_ = Engine::FrameProfiler::CounterId("boxOverlaps");
        spheres_ = Engine::FrameProfiler::CounterId("sphereOverlaps");
        resumed_ = Engine::FrameProfiler::CounterId("routinesResumed");
        modeSwitches_ = Engine::FrameProfiler::CounterId("modeSwitches");
    }
    ~CityGame() {
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    bool ready() const { return ready_; }
    Engine::Runtime& runtime() { return *runtime_; }

    void SetTargets(int cars, int pedestrians) {
        EventSystem::CallEvent(OtherGameEvents::VehicleSetTargetCount, EventArgs<int>(cars));
        EventSystem::CallEvent(OtherGameEvents::PedestrianSetTargetCount, EventArgs<int>(pedestrians));
    }
    static bool AtTargets() {
        return CarManager::Count() == CarManager::EffectiveTarget() &&
               PedestrianManager::Count() == PedestrianManager::EffectiveTarget();
    }
    bool WaitForTargets() { return runtime_->RunUntil(AtTargets, kTargetFrames); }

    FrameSample Frame() {
        using Clock = std::chrono::steady_clock;
        FrameSample s;
        const int cars = CarManager::Count();
        const int walkers = PedestrianManager::Count();
        const AllocationCounter::Scope allocations;
        const auto t0 = Clock::now();
        runtime_->Tick();
        const auto t1 = Clock::now();
        s.allocations = allocations.Count();
        s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        s.physicsMs = Engine::FrameProfiler::GroupMilliseconds("physics.");
        s.aiMs = Engine::FrameProfiler::GroupMilliseconds("ai.");
        s.streamingMs = Engine::FrameProfiler::GroupMilliseconds("streaming.");
        s.rays = Engine::FrameProfiler::Count(rays_);
        s.boxOverlaps = Engine::FrameProfiler::Count(boxes_);
        s.sphereOverlaps = Engine::FrameProfiler::Count(spheres_);
        s.resumed = Engine::FrameProfiler::Count(resumed_);
        s.modeSwitch = Engine::FrameProfiler::Count(modeSwitches_) > 0;
        s.spawnOrRemoval = cars != CarManager::Count() || walkers != PedestrianManager::Count();
        if (const Engine::Camera* camera = Player::currentCamera.Get()) {
            visible_.clear();
            const auto t2 = Clock::now();
            renderer_->CollectVisible(*camera, visible_);
            s.submitMs = std::chrono::duration<double, std::milli>(Clock::now() - t2).count();
        }
        return s;
    }

private:
    static std::string Unique() {
        static int n = 0;
        return std::to_string(::getpid()) + "_" + std::to_string(n++);
    }

    std::filesystem::path data_;
    std::unique_ptr<Engine::Runtime> runtime_;
    Engine::RenderSystem* renderer_ = nullptr;
    std::vector<Engine::MeshRenderer*> visible_;
    int rays_ = 0, boxes_ = 0, spheres_ = 0, resumed_ = 0, modeSwitches_ = 0;
    bool ready_ = false;
};

// The counters of a run of timed frames.
void Report(benchmark::State& state, const std::vector<FrameSample>& frames) {
    std::vector<double> ms, physics, ai, streaming, rest, submit, resumed;
    double steadyAllocations = 0, steadyFrames = 0, spawnAllocations = 0, spawnFrames = 0, steadyMax = 0;
    double switchAllocations = 0, switchFrames = 0;
    double rays = 0, boxes = 0, spheres = 0, total = 0;
    for (const FrameSample& f : frames) {
        ms.push_back(f.ms);
        physics.push_back(f.physicsMs);
        ai.push_back(f.aiMs);
        streaming.push_back(f.streamingMs);
        rest.push_back(std::max(0.0, f.ms - f.physicsMs - f.aiMs - f.streamingMs));
        submit.push_back(f.submitMs);
        resumed.push_back(static_cast<double>(f.resumed));
        const auto a = static_cast<double>(f.allocations);
        if (f.spawnOrRemoval) {
            spawnAllocations += a;
            ++spawnFrames;
        } else if (f.modeSwitch) {
            switchAllocations += a;
            ++switchFrames;
        } else {
            steadyAllocations += a;
            steadyMax = std::max(steadyMax, a);
            ++steadyFrames;
        }
        rays += static_cast<double>(f.rays);
        boxes += static_cast<double>(f.boxOverlaps);
        spheres += static_cast<double>(f.sphereOverlaps);
        total += f.ms;
    }
    const double seconds = static_cast<double>(frames.size()) * kFrameSeconds;
    const double median = Median(ms);
    state.counters["mean_ms"] = total / static_cast<double>(frames.size());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["budget_ms"] = kBudgetMs;
    if (emptyMedianMs >= 0) state.counters["median_vs_empty"] = median - emptyMedianMs;
    state.counters["physics_ms"] = Median(physics);
    state.counters["ai_ms"] = Median(ai);
    state.counters["streaming_ms"] = Median(streaming);
    state.counters["rest_ms"] = Median(rest);
    state.counters["submit_ms"] = Median(submit);
    state.counters["allocs_per_frame"] = steadyFrames > 0 ? steadyAllocations / steadyFrames : 0.0;
    state.counters["allocs_steady_max"] = steadyMax;
    state.counters["allocs_spawn_frame"] = spawnFrames > 0 ? spawnAllocations / spawnFrames : 0.0;
    // Frames where a body came or went, apart from both: adding and removing bodies allocates.
    state.counters["allocs_mode_switch_frame"] = switchFrames > 0 ? switchAllocations / switchFrames : 0.0;
    state.counters["mode_switch_frames"] = switchFrames;
    state.counters["rays"] = rays / seconds;
    state.counters["box_overlaps"] = boxes / seconds;
    state.counters["sphere_overlaps"] = spheres / seconds;
    state.counters["routines_alive"] = static_cast<double>(Engine::World::Current().routines.Count());
    state.counters["routines_due"] = Median(resumed);
    state.counters["cars"] = CarManager::Count();
    state.counters["peds"] = PedestrianManager::Count();
    state.counters["rss_mb"] = ResidentMb("VmRSS:");
    state.counters["peak_rss_mb"] = ResidentMb("VmHWM:");
    state.SetIterationTime(total / 1000.0);
}

// Raises the booted city to the targets and lets it settle; false (the case skipped) when the city did not
// load. Whether the targets were reached in time is a counter of its own.
bool Populate(benchmark::State& state, CityGame& game, int cars, int pedestrians) {
    if (!game.ready()) {
        state.SkipWithError("the city did not load");
        return false;
    }
    game.SetTargets(cars, pedestrians);
    state.counters["targets_reached"] = game.WaitForTargets() ? 1 : 0;
    game.runtime().RunFrames(kSettleFrames);
    return true;
}

// Police officers placed on a ring 25 to 35 units round the player, each chasing the player's character;
// false when the template is missing.
bool StartChase(CityGame& game, int officers) {
    PlayerCharacter* character = Player::currentCharacter.Get();
    auto prefab = Engine::Templates::Get("PoliceOfficer");
    if (!character || !prefab) return false;
    const Engine::Vector3 centre = character->transform()->position();
    for (int i = 0; i < officers; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(officers);
        const Engine::Vector3 at = centre + Engine::Vector3(std::cos(angle), 0.0f, std::sin(angle)) *
                                                (25.0f + static_cast<float>(i));
        Engine::GameObject* officer =
            Engine::Instantiate(*prefab, at + Engine::Vector3(0, 0.1f, 0), Engine::Quaternion::identity());
        auto* ai = officer->GetComponent<Engine::AiCharacterController>();
        if (!ai) return false;
        ai->SetCurrentTarget(character->transform());
    }
    game.runtime().RunFrames(kSettleFrames);
    return true;
}

void CityFrame(benchmark::State& state, CityCase c, int timedFrames) {
    for (auto _ : state) {
        CityGame game;
        if (!Populate(state, game, c.cars, c.pedestrians)) return;
        if (c.chasingOfficers > 0 && !StartChase(game, c.chasingOfficers)) {
            state.SkipWithError("the police officer template did not load");
            return;
        }
        state.counters["officers"] = c.chasingOfficers;
        std::vector<FrameSample> frames;
        frames.reserve(static_cast<size_t>(timedFrames));
        for (int i = 0; i < timedFrames; ++i) frames.push_back(game.Frame());
        Report(state, frames);
        if (c.cars == 0 && c.pedestrians == 0) emptyMedianMs = state.counters["median_ms"];
    }
}

// ---- Spikes: the worst frame of a burst ----

struct Spike {
    const char* name;
    int cars;
    int pedestrians;
    int frames;
    // Starts the burst; `frame` counts the timed frames from 0. Returns false when it could not start.
    bool (*step)(CityGame& game, int frame);
};

bool RemoveAll(CityGame&, int frame) {
    if (frame == 0) EventSystem::CallEvent(OtherGameEvents::VehicleStopSpawningRemoveAll);
    return true;
}

bool CarryPlayer(CityGame&, int frame) {
    if (frame != 0) return true;
    PlayerCharacter* character = Player::currentCharacter.Get();
    if (!character) return false;
    // Along the east-west road, 300 units from where the player stands.
    const Engine::Vector3 from = character->transform()->position();
    character->transform()->SetPosition({from.x < 0 ? from.x + 300.0f : from.x - 300.0f, 0.6f, -3.0f});
    if (auto* body = character->GetComponent<Engine::Rigidbody>()) body->SetVelocity(Engine::Vector3::zero());
    return true;
}

bool ShootBesideCrowd(CityGame&, int frame) {
    PlayerCharacter* character = Player::currentCharacter.Get();
    if (!character) return false;
    if (frame == 0)
        // The shot is known by where it was fired, as the weapons report it.
        Keltra::Pedestrians::WeaponPositionLookup::Set(
            [](const Keltra::Events::EventArgs<>* args, Engine::Vector3& position) {
                const auto* shot = Keltra::Events::ArgsAs<EventArgs<Engine::Vector3>>(args);
                if (shot) position = shot->value;
                return shot != nullptr;
            });
    // Ten shots a second.
    if (frame % 6 == 0)
        EventSystem::CallEvent(GameEvent::WeaponFired,
                               EventArgs<Engine::Vector3>(character->transform()->position()));
    return true;
}

bool ExplodeParkedCars(CityGame&, int frame) {
    if (frame != 0) return true;
    PlayerCharacter* character = Player::currentCharacter.Get();
    auto sedan = Engine::Templates::Get("Sedan");
    if (!character || !sedan) return false;
    const Engine::Vector3 at = character->transform()->position();
    Keltra::Vehicles::WheeledVehicle* first = nullptr;
    // A row of parked cars, each inside the next one's blast.
    for (int i = 0; i < 10; ++i) {
        Engine::GameObject* car = Engine::Instantiate(
            *sedan, at + Engine::Vector3{10.0f + 5.0f * static_cast<float>(i), 0.5f, 8.0f},
            Engine::Quaternion::identity());
        auto* vehicle = car ? car->GetComponent<Keltra::Vehicles::WheeledVehicle>() : nullptr;
        if (!vehicle) return false;
        if (!first) first = vehicle;
    }
    first->Kill("bench", "bench");
    return true;
}

const Spike kSpikes[] = {
    {"BM_Spike/VehicleStopSpawningRemoveAll/cars:100", 100, 0, 120, RemoveAll},
    {"BM_Spike/PlayerCarried300/cars:25/peds:60", 25, 60, 120, CarryPlayer},
    {"BM_Spike/WeaponFired10PerSecond/peds:240", 0, 240, 600, ShootBesideCrowd},
    {"BM_Spike/ExplosionChain/parked:10", 0, 0, 900, ExplodeParkedCars},
};

void SpikeFrame(benchmark::State& state, const Spike& spike) {
    for (auto _ : state) {
        CityGame game;
        if (!Populate(state, game, spike.cars, spike.pedestrians)) return;
        std::vector<FrameSample> frames;
        for (int i = 0; i < spike.frames; ++i) {
            if (!spike.step(game, i)) {
                state.SkipWithError("the burst could not start");
                return;
            }
            frames.push_back(game.Frame());
        }
        Report(state, frames);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Ours, not Google Benchmark's: taken out before it reads the flags.
    bool shortRun = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            shortRun = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    const int timed = shortRun ? kShortTimedFrames : kTimedFrames;
    if (shortRun)
        for (const CityCase& c : kShortCases)
            benchmark::RegisterBenchmark(c.Name().c_str(), CityFrame, c, timed)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    else {
        for (const CityCase& c : kCases)
            benchmark::RegisterBenchmark(c.Name().c_str(), CityFrame, c, timed)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        for (const Spike& s : kSpikes)
            benchmark::RegisterBenchmark(s.name, SpikeFrame, s)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
