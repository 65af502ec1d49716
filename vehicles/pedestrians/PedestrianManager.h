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

namespace Keltra::Pedestrians {

class Pedestrian;

// Keeps a number of walkers on the "Pedestrian" network around the player, the twin of the traffic's
// CarManager: twenty times a second one walker is spawned or removed toward the target (lowered by the
// performance level), only on loaded cells, 70 to 150 units from the player's character, where no unit
// stands within `clearance`. A scene singleton: a second manager removes its object.
class PedestrianManager : public Engine::Behaviour {
public:
    static const Logs::Log& log();

    // ---- Authored ----
    uint32_t targetPedestrianCount = 0;
    std::string pedestrianNavPointNetworkID = "Pedestrian";
    float minSpawnDistance = 70.0f;
    float maxSpawnDistance = 150.0f;
    float clearance = 1.5f;
    std::vector<Engine::AssetRef> pedestrianPrefabArray;

    // ---- Run-time ----
    bool amountManagementRunning = false;
    bool stopAndRemoveAll = false;
    int32_t performanceModifier = 0;

    static inline Engine::Handle<PedestrianManager> instance;
    static inline std::vector<Engine::Handle<Pedestrian>> spawnedPedestrians;

    const char* TypeName() const override { return "PedestrianManager"; }
    static void Reflect(Engine::Reflector<PedestrianManager>& r);

    static bool IsInitialized();
    // Sets the target and starts the management loop (which never runs twice).
    static void LoadPedestrians(uint32_t max);
    static void UpdateMaxPedestrians(uint32_t max);
    static void UnloadAllPedestrians();
    static int Count();
    static int64_t EffectiveTarget();

    void ManageAmount();
    bool TrySpawn();
    void StartManagement();
    // The performance callback: keeps the level, which every tick applies to the current target.
    void OnPerformanceLevel(float level);

    static void ResetForTesting();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnGameLoadFinished();
    void OnSetTargetCount(const Events::EventArgs<>* args);
    void OnResumeSpawning();
    void OnStopSpawningRemoveAll();
    void OnPedestrianDestroying(Pedestrian* pedestrian);
    void Listen(bool add);
    void Forget(Pedestrian* pedestrian);
    void RemoveAt(size_t index);
    Engine::Routine ManagementLoop();

    bool singleton_ = false;
    float performanceLevel_ = 0.0f;
    std::vector<std::shared_ptr<Engine::Template>> templates_;
    Engine::Collider* hitColliders_[Vehicles::PopulationRules::kColliderSlots] = {};
    Engine::TimedWait wait_ = Engine::WaitForSeconds(Vehicles::PopulationRules::kTickSeconds);
};

}  // namespace Keltra::Pedestrians
