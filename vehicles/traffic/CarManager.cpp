/*
 * Runs the AI traffic from a loop that starts when the game has loaded and adds or removes one car
 * per tick, or clears them all when told to stop. Awake must come first: it claims the static
 * instance, and StartManagement refuses a manager that is not the instance. The bus handlers only
 * store a target or a flag, which the next tick acts on. The static spawnedCars list is what gets
 * counted, and a car leaves it when it is removed, destroyed or possessed.
 */
#include "vehicles/traffic/CarManager.h"

#include <exception>

#include "engine/core/FrameProfiler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/StaticResets.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/math/Quaternion.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/Listener.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/Log.h"
#include "framework/performance/PerformanceManager.h"
#include "gameflow/game/IControllable.h"
#include "vehicles/wheeled/WheeledVehicle.h"
#include "world/navigation/NavPointNavigationProvider.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Vehicles {

TOLVARAN_COMPONENT(CarManager, "CarManager");
TOLVARAN_STATIC_RESET(&CarManager::ResetForTesting);

using Events::EventSystem;
using Events::Listener;

namespace {
constexpr const char* kCallbackName = "CarManager";

// The template's clearance radius, read from its car without building one.
float ClearanceOf(const Engine::Template& t) {
    // Only the root object's components are searched, and the first WheeledVehicle decides. A
    // template without one, or without a clearanceRadius, gives 0.
    for (const auto& c : t.root()["components"])
        if (c.value("type", std::string()) == "WheeledVehicle") return c.value("clearanceRadius", 0.0f);
    return 0.0f;
}
}  // namespace

const Logs::Log& CarManager::log() {
    static const Logs::Log instance("CarManager");
    return instance;
}

void CarManager::Reflect(Engine::Reflector<CarManager>& r) {
    r.Field("targetCarCount", &CarManager::targetCarCount)
        .Field("carNavPointNetworkID", &CarManager::carNavPointNetworkID)
        .Field("carPrefabArray", &CarManager::carPrefabArray)
        .Field("minSpawnDistance", &CarManager::minSpawnDistance)
        .Field("maxSpawnDistance", &CarManager::maxSpawnDistance);
}

void CarManager::Awake() {
    // The extra manager returns before singleton_ is set, so its OnDestroy does nothing and leaves
    // the listeners and the performance callback of the running one in place.
    if (instance.Get() && instance.Get() != this) {
        log().Warning("a car manager already runs; removing " + gameObject()->name, "Awake");
        Destroy(gameObject());
        return;
    }
    instance = this;
    singleton_ = true;
    // The list is static and outlives a manager, so handles left from an earlier one are dropped
    // here.
    spawnedCars.clear();
    spawnedCars.reserve(20);
    // The traffic gives every car a provider and turns its AI on: only cars can take that.
    templates_ = PopulationRules::ValidTemplates(carPrefabArray, "WheeledVehicle", log());
    Listen(true);
    ::PerformanceManager::RegisterPerformanceCallbacks(kCallbackName,
                                                       [this](float level) { OnPerformanceLevel(level); });
    OnPerformanceLevel(::PerformanceManager::GetCurrentPerformanceLevel());
}

void CarManager::OnDestroy() {
    if (!singleton_) return;
    Listen(false);
    ::PerformanceManager::UnregisterPerformanceCallbacks(kCallbackName);
    // The cars keep driving on their own providers; their signals skip this manager once it is gone.
    spawnedCars.clear();
    if (instance.Get() == this) instance.Reset();
    singleton_ = false;
}

// Adding and removing share one list of names and handlers, so a new event cannot be registered
// without also being unregistered.
void CarManager::Listen(bool add) {
    const auto apply = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    apply(GameEvent::GameLoadFinished, Listener::Of(this, &CarManager::OnGameLoadFinished));
    apply(OtherGameEvents::VehicleSetTargetCount, Listener::Of(this, &CarManager::OnSetTargetCount));
    apply(OtherGameEvents::VehicleResumeSpawning, Listener::Of(this, &CarManager::OnResumeSpawning));
    apply(OtherGameEvents::VehicleStopSpawningRemoveAll,
          Listener::Of(this, &CarManager::OnStopSpawningRemoveAll));
}

void CarManager::OnGameLoadFinished() {
    StartManagement();
}

void CarManager::OnSetTargetCount(const Events::EventArgs<>* args) {
    // A payload of another type leaves the target as it was.
    if (const auto* count = Events::ArgsAs<Events::EventArgs<int>>(args)) targetCarCount = count->value;
}

void CarManager::OnResumeSpawning() {
    // The target was kept while the streets were clear, so traffic returns one car per tick; 20
    // cars need at least a second.
    stopAndRemoveAll = false;
}

void CarManager::OnStopSpawningRemoveAll() {
    stopAndRemoveAll = true;
}

void CarManager::OnPerformanceLevel(float level) {
    performanceLevel_ = level;
    performanceModifier = PopulationRules::PerformanceModifier(targetCarCount, level);
}

bool CarManager::IsInitialized() {
    return instance.Get() != nullptr;
}

void CarManager::UpdateMaxCars(int count) {
    if (CarManager* manager = instance.Get()) manager->targetCarCount = count;
}

void CarManager::UnloadAllCars() {
    // Unlike the stop flag, which empties the streets in one tick, a target of zero lets the cars
    // go one per tick.
    UpdateMaxCars(0);
}

int CarManager::Count() {
    return static_cast<int>(spawnedCars.size());
}

int64_t CarManager::EffectiveTarget() {
    CarManager* manager = instance.Get();
    return manager ? PopulationRules::EffectiveTarget(manager->targetCarCount, manager->performanceLevel_)
                   : 0;
}

void CarManager::StartManagement() {
    // The flag stays set once the loop has started, so a second GameLoadFinished does not start
    // another loop.
    if (amountManagementRunning || instance.Get() != this) return;
    amountManagementRunning = true;
    StartRoutine(ManagementLoop());
}

Engine::Routine CarManager::ManagementLoop() {
    for (;;) {
        ManageAmount();
        co_await wait_;
    }
}

void CarManager::ManageAmount() {
    TOLVARAN_PROFILE_SCOPE("ai.carManager");
    if (stopAndRemoveAll) {
        while (!spawnedCars.empty()) RemoveAt(0);
        return;
    }
    // Worked out afresh each tick, because the target can change without a new performance level
    // arriving.
    const int64_t target = PopulationRules::EffectiveTarget(targetCarCount, performanceLevel_);
    performanceModifier = PopulationRules::PerformanceModifier(targetCarCount, performanceLevel_);
    if (static_cast<int64_t>(spawnedCars.size()) < target) TrySpawn();
    // Sizes are compared as signed 64-bit values, so a target below zero does not turn into a huge
    // unsigned one. With such a target even an empty list is above it, hence the check before a
    // random car is picked.
    if (static_cast<int64_t>(spawnedCars.size()) > target && !spawnedCars.empty())
        RemoveAt(static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(spawnedCars.size()))));
}

// The entry is erased first, so even a handle whose car is already gone leaves the list. A live
// car is disconnected before it is destroyed, which keeps its destruction from calling back into
// this manager.
void CarManager::RemoveAt(size_t index) {
    Engine::Handle<WheeledVehicle> car = spawnedCars[index];
    spawnedCars.erase(spawnedCars.begin() + static_cast<std::ptrdiff_t>(index));
    if (WheeledVehicle* c = car.Get()) {
        Forget(c);
        Destroy(c->gameObject());
    }
}

// Every test comes before the car is built, so a rejected place costs no instantiation. There is
// no second try within the tick: a blocked or badly placed point just returns false.
bool CarManager::TrySpawn() {
    try {
        if (templates_.empty()) return false;
        const auto& chosen =
            templates_[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(templates_.size())))];
        if (!PopulationRules::IsPlayerCellLoaded()) return false;
        const float clearance = ClearanceOf(*chosen);
        using Navigation::NavigationManager;
        const uint32_t index =
            NavigationManager::GetRandomNavPointIndexFromLoadedFragments(carNavPointNetworkID);
        // The random pick can come back without a usable point, and its position must not be read
        // then.
        if (!NavigationManager::IsValidNavPointIndex(carNavPointNetworkID, index)) return false;
        const Engine::Vector3 at = NavigationManager::GetNavPointPositionByIndex(carNavPointNetworkID, index);
        if (PopulationRules::IsObstructed(at, clearance, hitColliders_, PopulationRules::kColliderSlots))
            return false;
        if (!PopulationRules::IsSpawnInRange(at, minSpawnDistance, maxSpawnDistance)) return false;
        Engine::GameObject* object = Engine::Instantiate(*chosen, at, Engine::Quaternion::identity());
        WheeledVehicle* car = object ? object->GetComponent<WheeledVehicle>() : nullptr;
        // An object that came out without a WheeledVehicle is destroyed, as nothing would count or
        // remove it later.
        if (!car) {
            if (object) Destroy(object);
            return false;
        }
        // The provider starts at the point the car stands on and is handed over before the AI is
        // turned on, so the AI has a route from its first step.
        car->SetOwnedNavigationProvider(
            std::make_unique<Navigation::NavPointNavigationProvider>(carNavPointNetworkID, index));
        car->EnableAI();
        car->OnDestroyed.Connect(this, &CarManager::OnCarDestroyed);
        car->OnPossessed.Connect(this, &CarManager::OnCarPossessed);
        spawnedCars.emplace_back(car);
        return true;
    } catch (const std::exception&) {
        // A failed attempt is only a car less this tick; the next tick tries again.
        return false;
    }
}

void CarManager::Forget(WheeledVehicle* car) {
    car->OnDestroyed.Disconnect(this, &CarManager::OnCarDestroyed);
    car->OnPossessed.Disconnect(this, &CarManager::OnCarPossessed);
    // After RemoveAt the entry is already gone and this finds nothing; for a destroyed or
    // possessed car this is what takes it off the count.
    std::erase_if(spawnedCars, [car](const Engine::Handle<WheeledVehicle>& h) { return h.Get() == car; });
}

void CarManager::OnCarDestroyed(IVehicle* vehicle) {
    if (auto* car = dynamic_cast<WheeledVehicle*>(vehicle)) Forget(car);
}

void CarManager::OnCarPossessed(IControllable* controllable) {
    // A car the player takes is no longer traffic; its own despawn rule removes it later.
    if (auto* car = dynamic_cast<WheeledVehicle*>(controllable)) Forget(car);
}

// Clears only the static state; a manager that still exists is not destroyed.
void CarManager::ResetForTesting() {
    instance.Reset();
    spawnedCars.clear();
}

}  // namespace Keltra::Vehicles
