/*
 * Holds the number of spawned walkers at a target that depends on the requested count and the
 * performance level. GameLoadFinished or LoadPedestrians starts one endless loop, and each pass
 * adds or removes at most one walker, unless a stop request clears them all. Events, static calls
 * and performance callbacks change only the values the next pass reads. The list of walkers is
 * static, and a walker that goes for any other reason leaves it through its Destroying signal.
 */
#include "vehicles/pedestrians/PedestrianManager.h"

#include <algorithm>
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
#include "vehicles/pedestrians/Pedestrian.h"
#include "world/navigation/NavPointNavigationProvider.h"
#include "world/navigation/NavigationManager.h"

namespace Keltra::Pedestrians {

TOLVARAN_COMPONENT(PedestrianManager, "PedestrianManager");
TOLVARAN_STATIC_RESET(&PedestrianManager::ResetForTesting);

using Events::EventSystem;
using Events::Listener;
using Vehicles::PopulationRules;

namespace {
constexpr const char* kCallbackName = "PedestrianManager";
}

const Logs::Log& PedestrianManager::log() {
    static const Logs::Log instance("PedestrianManager");
    return instance;
}

void PedestrianManager::Reflect(Engine::Reflector<PedestrianManager>& r) {
    r.Field("targetPedestrianCount", &PedestrianManager::targetPedestrianCount)
        .Field("pedestrianNavPointNetworkID", &PedestrianManager::pedestrianNavPointNetworkID)
        .Field("minSpawnDistance", &PedestrianManager::minSpawnDistance)
        .Field("maxSpawnDistance", &PedestrianManager::maxSpawnDistance)
        .Field("clearance", &PedestrianManager::clearance)
        .Field("pedestrianPrefabArray", &PedestrianManager::pedestrianPrefabArray);
}

void PedestrianManager::Awake() {
    // The duplicate leaves before singleton_ is set, so its OnDestroy returns early and does not
    // unregister the callback that the running manager holds under the same name.
    if (instance.Get() && instance.Get() != this) {
        log().Warning("a pedestrian manager already runs; removing " + gameObject()->name, "Awake");
        Destroy(gameObject());
        return;
    }
    instance = this;
    singleton_ = true;
    // Being static, the list can still hold entries from an earlier manager.
    spawnedPedestrians.clear();
    spawnedPedestrians.reserve(20);
    // Checked once here; later changes to pedestrianPrefabArray do not reach the spawner.
    templates_ = PopulationRules::ValidTemplates(pedestrianPrefabArray, "Pedestrian", log());
    Listen(true);
    ::PerformanceManager::RegisterPerformanceCallbacks(kCallbackName,
                                                       [this](float level) { OnPerformanceLevel(level); });
    // The level in force is fetched by hand, so the manager need not wait for a callback to learn
    // it.
    OnPerformanceLevel(::PerformanceManager::GetCurrentPerformanceLevel());
}

void PedestrianManager::OnDestroy() {
    if (!singleton_) return;
    // The listeners and the performance callback both hold this object's address, so they must be
    // gone before it is.
    Listen(false);
    ::PerformanceManager::UnregisterPerformanceCallbacks(kCallbackName);
    spawnedPedestrians.clear();
    if (instance.Get() == this) instance.Reset();
    singleton_ = false;
}

void PedestrianManager::Listen(bool add) {
    const auto apply = [add](const char* name, const Listener& listener) {
        if (add)
            EventSystem::RegisterEventListener(name, listener);
        else
            EventSystem::UnRegisterEventListener(name, listener);
    };
    apply(GameEvent::GameLoadFinished, Listener::Of(this, &PedestrianManager::OnGameLoadFinished));
    apply(OtherGameEvents::PedestrianSetTargetCount,
          Listener::Of(this, &PedestrianManager::OnSetTargetCount));
    apply(OtherGameEvents::PedestrianResumeSpawning,
          Listener::Of(this, &PedestrianManager::OnResumeSpawning));
    apply(OtherGameEvents::PedestrianStopSpawningRemoveAll,
          Listener::Of(this, &PedestrianManager::OnStopSpawningRemoveAll));
}

void PedestrianManager::OnGameLoadFinished() {
    StartManagement();
}

void PedestrianManager::OnSetTargetCount(const Events::EventArgs<>* args) {
    // The target is unsigned: a negative request asks for no walkers, not four billion.
    if (const auto* count = Events::ArgsAs<Events::EventArgs<int>>(args))
        targetPedestrianCount = static_cast<uint32_t>(std::max(0, count->value));
}

void PedestrianManager::OnResumeSpawning() {
    // Only lifts the stop. The requested count was left alone during it, so the loop fills up
    // again toward the same number, one walker a pass.
    stopAndRemoveAll = false;
}

void PedestrianManager::OnStopSpawningRemoveAll() {
    stopAndRemoveAll = true;
}

void PedestrianManager::OnPerformanceLevel(float level) {
    // The raw level is kept beside the modifier because the requested count can change between two
    // callbacks, and each pass works the target out again from both.
    performanceLevel_ = level;
    performanceModifier = PopulationRules::PerformanceModifier(targetPedestrianCount, level);
}

bool PedestrianManager::IsInitialized() {
    return instance.Get() != nullptr;
}

void PedestrianManager::LoadPedestrians(uint32_t max) {
    PedestrianManager* manager = instance.Get();
    if (!manager) return;
    // Set before the start, so that the first pass already works with the new number. If the loop
    // is running, this is all the call does.
    manager->targetPedestrianCount = max;
    manager->StartManagement();
}

void PedestrianManager::UpdateMaxPedestrians(uint32_t max) {
    // Unlike LoadPedestrians, this does not start the loop; before the start it merely stores the
    // number.
    if (PedestrianManager* manager = instance.Get()) manager->targetPedestrianCount = max;
}

void PedestrianManager::UnloadAllPedestrians() {
    // Removal is left to the loop, which takes walkers away one at a time. The stop event is the
    // way to clear them all in a single pass.
    UpdateMaxPedestrians(0);
}

// Counts what this manager spawned and still tracks, corpses awaiting clean-up included. Walkers
// placed in the scene appear only in Pedestrian::AliveCount.
int PedestrianManager::Count() {
    return static_cast<int>(spawnedPedestrians.size());
}

int64_t PedestrianManager::EffectiveTarget() {
    PedestrianManager* manager = instance.Get();
    return manager
               ? PopulationRules::EffectiveTarget(manager->targetPedestrianCount, manager->performanceLevel_)
               : 0;
}

void PedestrianManager::StartManagement() {
    // GameLoadFinished and LoadPedestrians can both arrive, and a second loop would double the
    // pace of spawning and removal.
    if (amountManagementRunning || instance.Get() != this) return;
    amountManagementRunning = true;
    StartRoutine(ManagementLoop());
}

Engine::Routine PedestrianManager::ManagementLoop() {
    for (;;) {
        // Works before it waits, so the first attempt is not delayed by a full interval.
        ManageAmount();
        co_await wait_;
    }
}

void PedestrianManager::ManageAmount() {
    TOLVARAN_PROFILE_SCOPE("ai.pedestrianManager");
    // Checked before the target, so nothing spawns during a stop. RemoveAt erases an entry even if
    // its walker is already gone, which lets the loop in here end.
    if (stopAndRemoveAll) {
        while (!spawnedPedestrians.empty()) RemoveAt(0);
        return;
    }
    const int64_t target = PopulationRules::EffectiveTarget(targetPedestrianCount, performanceLevel_);
    performanceModifier = PopulationRules::PerformanceModifier(targetPedestrianCount, performanceLevel_);
    // One attempt a pass spreads the cost of creating walkers over time. A pass that spawns cannot
    // also remove, since one addition below the target reaches it at most.
    if (static_cast<int64_t>(spawnedPedestrians.size()) < target) TrySpawn();
    // With 13 walkers and a target of 10 it takes three passes to get down. The signed 64-bit
    // comparison avoids mixing signed and unsigned counts.
    if (static_cast<int64_t>(spawnedPedestrians.size()) > target && !spawnedPedestrians.empty())
        RemoveAt(static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(spawnedPedestrians.size()))));
}

void PedestrianManager::RemoveAt(size_t index) {
    // Copied out first, because the erase below destroys the entry in the list.
    Engine::Handle<Pedestrian> walker = spawnedPedestrians[index];
    spawnedPedestrians.erase(spawnedPedestrians.begin() + static_cast<std::ptrdiff_t>(index));
    if (Pedestrian* p = walker.Get()) {
        // Disconnects before the destruction, so the walker's Destroying signal does not come back
        // here for an entry already removed.
        Forget(p);
        Destroy(p->gameObject());
    }
}

bool PedestrianManager::TrySpawn() {
    try {
        // An empty list would leave no valid index for the random pick below.
        if (templates_.empty()) return false;
        const auto& chosen =
            templates_[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(templates_.size())))];
        if (!PopulationRules::IsPlayerCellLoaded()) return false;
        using Navigation::NavigationManager;
        const std::string& network = pedestrianNavPointNetworkID;
        const uint32_t index = NavigationManager::GetRandomNavPointIndexFromLoadedFragments(network);
        // The random pick can come back without a usable point, so the index is tested before a
        // position is looked up with it.
        if (!NavigationManager::IsValidNavPointIndex(network, index)) return false;
        const Engine::Vector3 at = NavigationManager::GetNavPointPositionByIndex(network, index);
        if (PopulationRules::IsObstructed(at, clearance, hitColliders_, PopulationRules::kColliderSlots))
            return false;
        // Like the checks above, this comes before Instantiate, so a rejected place costs no
        // object and leaves nothing to clean up.
        if (!PopulationRules::IsSpawnInRange(at, minSpawnDistance, maxSpawnDistance)) return false;
        Engine::GameObject* object = Engine::Instantiate(*chosen, at, Engine::Quaternion::identity());
        Pedestrian* walker = object ? object->GetComponent<Pedestrian>() : nullptr;
        // A template without a Pedestrian component would leave an object that nobody tracks, so
        // it is destroyed again.
        if (!walker) {
            if (object) Destroy(object);
            return false;
        }
        // The walker starts its own AI on its first frame, from these fields.
        walker->navigationProvider = std::make_shared<Navigation::NavPointNavigationProvider>(network, index);
        // Pedestrian::Start tests this flag as well as the pointer; left false, the walker would
        // start with its own position as target and ignore the provider.
        walker->navigationProviderSet = true;
        // When the walker dies or its cell unloads, this takes it off the list, and a later pass
        // can fill the gap.
        walker->Destroying.Connect(this, &PedestrianManager::OnPedestrianDestroying);
        spawnedPedestrians.emplace_back(walker);
        return true;
    } catch (const std::exception&) {
        // A failed attempt is only a walker less this tick; the next tick tries again.
        return false;
    }
}

void PedestrianManager::Forget(Pedestrian* pedestrian) {
    pedestrian->Destroying.Disconnect(this, &PedestrianManager::OnPedestrianDestroying);
    // Matches by walker, not by index, so it works wherever the entry has moved to and does
    // nothing if RemoveAt has already erased it.
    std::erase_if(spawnedPedestrians,
                  [pedestrian](const Engine::Handle<Pedestrian>& h) { return h.Get() == pedestrian; });
}

void PedestrianManager::OnPedestrianDestroying(Pedestrian* pedestrian) {
    Forget(pedestrian);
}

void PedestrianManager::ResetForTesting() {
    // Both are static and would otherwise outlast the test that set them.
    instance.Reset();
    spawnedPedestrians.clear();
}

}  // namespace Keltra::Pedestrians
