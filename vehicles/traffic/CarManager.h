#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"
#include "framework/events/EventArgs.h"
#include "vehicles/traffic/PopulationRules.h"

namespace Engine {
class Collider;
}
namespace Keltra::Logs {
class Log;
}
class IControllable;

namespace Keltra::Vehicles {

class IVehicle;
class WheeledVehicle;

// Keeps a number of AI cars on the "Roads" network around the player: twenty times a second it compares the
// live traffic with the target (lowered by the performance level) and spawns or removes one car. Cars appear
// only on loaded cells, 70 to 150 units from the player's character, where no unit stands. Missions change
// the target or clear the streets through the bus. A scene singleton: a second manager removes its object.
class CarManager : public Engine::Behaviour {
public:
    static const Logs::Log& log();

    // ---- Authored ----
    int32_t targetCarCount = 0;
    std::string carNavPointNetworkID = "Roads";
    std::vector<Engine::AssetRef> carPrefabArray;
    float minSpawnDistance = 70.0f;
    float maxSpawnDistance = 150.0f;

    // ---- Run-time ----
    bool amountManagementRunning = false;
    bool stopAndRemoveAll = false;
    // What the level takes off the current target (<= 0).
    int32_t performanceModifier = 0;

    static inline Engine::Handle<CarManager> instance;
    static inline std::vector<Engine::Handle<WheeledVehicle>> spawnedCars;

    const char* TypeName() const override { return "CarManager"; }
    static void Reflect(Engine::Reflector<CarManager>& r);

    static bool IsInitialized();
    static void UpdateMaxCars(int count);
    static void UnloadAllCars();
    // The live traffic, and the count it is kept at now (0 without a manager).
    static int Count();
    static int64_t EffectiveTarget();

    // One tick of the management loop; the loop calls it every 0.05 s.
    void ManageAmount();
    // One spawn attempt; true when a car was added.
    bool TrySpawn();
    void StartManagement();
    // The performance callback: keeps the level, which every tick applies to the current target.
    void OnPerformanceLevel(float level);
    float performanceLevel() const { return performanceLevel_; }

    static void ResetForTesting();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnGameLoadFinished();
    void OnSetTargetCount(const Events::EventArgs<>* args);
    void OnResumeSpawning();
    void OnStopSpawningRemoveAll();
    void OnCarDestroyed(IVehicle* vehicle);
    void OnCarPossessed(IControllable* controllable);
    void Listen(bool add);
    void Forget(WheeledVehicle* car);
    void RemoveAt(size_t index);
    Engine::Routine ManagementLoop();

    bool singleton_ = false;
    float performanceLevel_ = 0.0f;
    std::vector<std::shared_ptr<Engine::Template>> templates_;
    Engine::Collider* hitColliders_[PopulationRules::kColliderSlots] = {};
    Engine::TimedWait wait_ = Engine::WaitForSeconds(PopulationRules::kTickSeconds);
};

}  // namespace Keltra::Vehicles
