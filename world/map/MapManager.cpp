/*
 * Streams the map's fragments around a tracked object, split between the main thread and one
 * worker. On the main thread Awake claims the live slot and indexes the scene's fragments by cell,
 * and StartLoadMap launches the loop. Each worker cycle turns the sampled position into a cell,
 * the cell into a range and the range into a target layer per fragment. Fragments report back
 * through the static Fragment... calls, which move cells between the in-progress and loaded sets;
 * the next cycle reads these to decide whether loading has settled. Events return to the main
 * thread through MainThreadQueue.
 */
#include "world/map/MapManager.h"

#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/FrameProfiler.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/tasks/Tasks.h"
#include "framework/events/EventSystem.h"
#include "framework/events/GameEvent.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/OtherGameEvents.h"
#include "framework/logs/CommandConsole.h"
#include "framework/logs/Log.h"
#include "framework/mainthreads/MainThreadQueue.h"
#include "framework/performance/PerformanceManager.h"
#include "gameflow/game/IMapStreaming.h"

TOLVARAN_COMPONENT(MapManager, "MapManager");

using Keltra::Events::EventArgs;
using Keltra::Events::EventSystem;
using Keltra::Events::Listener;
using Keltra::MainThreads::MainThreadQueue;

namespace {

const Keltra::Logs::Log mapLog("MapManager");

// Detail layer by rounded cell distance, before the performance modifier. Farther cells get layer 0 and
// count as loaded at once.
constexpr std::array<int, 5> qualityOverDistance = {3, 2, 1, 0, 0};

// The live manager. The static queries take this lock first, then the manager's own.
std::mutex liveMutex;
MapManager* live = nullptr;

// Halves to the even neighbour, as the cell rule wants (std::round would take them away from zero).
int RoundToEven(float value) {
    // Follows the current rounding mode, by default to nearest even: 0.5 gives 0, 1.5 gives 2 and
    // 2.5 gives 2.
    const float rounded = std::nearbyint(value);
    // The negated test also catches NaN, which fails every ordered comparison and becomes 0.
    // Converting an out-of-range float to int is undefined, hence the clamps.
    if (!(rounded > static_cast<float>(INT_MIN))) return std::isnan(rounded) ? 0 : INT_MIN;
    // INT_MAX has no exact float and becomes 2147483648, so the test must be strictly below it for
    // the cast to fit.
    if (!(rounded < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(rounded);
}

// The game flow's view of the map while a manager is live.
class MapStreamingLink final : public IMapStreaming {
public:
    bool IsPresent() override { return MapManager::IsPresent(); }
    Engine::Vector3 GetSafeSpawnPositionOnFragment(Engine::Vector2Int fragment) override {
        return MapManager::GetSafeSpawnPositionOnFragment(fragment);
    }
};
// A static object, so the registered pointer does not depend on the lifetime of a manager.
MapStreamingLink streamingLink;

std::string CellText(Engine::Vector2Int cell) {
    return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

// "value map.cell", "map.loaded", "map.layers" (development builds).
void RegisterConsoleValues() {
    using Keltra::Commands::CommandConsole;
    CommandConsole::RegisterValue("map.cell", [] {
        Engine::Vector2Int cell;
        return MapManager::TryGetTrackedCell(cell) ? CellText(cell) : std::string("(none)");
    });
    CommandConsole::RegisterValue("map.loaded",
                                  [] { return std::string(MapManager::IsLoaded() ? "true" : "false"); });
    // With the tracked cell (0, 0) at layer 3 and its neighbour at 2, the text reads "0,0=3
    // 1,0=2".
    CommandConsole::RegisterValue("map.layers", [] {
        std::string text;
        for (const auto& [cell, layer] : MapManager::TargetLayers()) {
            if (!text.empty()) text += ' ';
            text += CellText(cell) + "=" + std::to_string(layer);
        }
        return text;
    });
}

}  // namespace

MapManager::MapManager() : self_(this) {}

// Stops the loop here too, because the task holds a raw pointer to this manager and OnDestroy
// returns early for one that never became live.
MapManager::~MapManager() {
    StopLoop();
}

// Cells are centred on multiples of 100, and a border belongs to the even cell: x = 50 gives 0, x
// = 150 gives 2, x = 250 gives 2 as well.
Engine::Vector2Int MapManager::PositionToMapFragment(const Engine::Vector3& position) {
    return {RoundToEven(position.x / kCellSize), RoundToEven(position.z / kCellSize)};
}

// Call with liveMutex held, and keep it held while the pointer is in use. It takes no lock itself,
// since std::mutex is not recursive.
MapManager* MapManager::Live() {
    return live;
}

bool MapManager::IsPresent() {
    std::lock_guard guard(liveMutex);
    return Live() != nullptr;
}

bool MapManager::IsLoaded() {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    // The flag is atomic, so the manager's own lock is not needed.
    return manager && manager->mapLoaded_;
}

bool MapManager::IsFragmentLoaded(Engine::Vector2Int cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    if (!manager) return false;
    std::lock_guard lock(manager->mutex_);
    return manager->loadedMapFragments_.count(cell) != 0;
}

int MapManager::GetFragmentCount() {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    return manager ? static_cast<int>(manager->allMapFrags_.size()) : 0;
}

Engine::Vector3 MapManager::GetSafeSpawnPositionOnFragment(Engine::Vector2Int cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    if (!manager) return Engine::Vector3::up();
    auto it = manager->allMapFrags_.find(cell);
    if (it == manager->allMapFrags_.end()) it = manager->allMapFrags_.find(Engine::Vector2Int::zero());
    if (it == manager->allMapFrags_.end()) return Engine::Vector3::up();
    // The handle is empty once the fragment has gone, though its cell stays in the map.
    // GetSafeSpawnPosition runs under liveMutex, so it must not call a query that takes that lock.
    const MapFragment* fragment = it->second.component.Get();
    return fragment ? fragment->GetSafeSpawnPosition() : Engine::Vector3::up();
}

void MapManager::FragmentLoadedCompletely(Engine::Vector2Int cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    if (!manager) return;
    std::lock_guard lock(manager->mutex_);
    // Both sets change under one lock, so the worker cannot see the cell missing from both and
    // settle too early.
    manager->loadInProgressFragments_.erase(cell);
    manager->loadedMapFragments_.insert(cell);
}

void MapManager::FragmentUnloadedCompletely(Engine::Vector2Int cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    if (!manager) return;
    std::lock_guard lock(manager->mutex_);
    // The in-progress set is left alone: if the cell came back into range before this report, its
    // new load is still awaited.
    manager->loadedMapFragments_.erase(cell);
}

void MapManager::FragmentFailed(Engine::Vector2Int cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    if (!manager) return;
    std::lock_guard lock(manager->mutex_);
    // Leaves the cell in neither set. If no other cell is loaded, the map does not count as
    // loaded, because RunCycle wants at least one.
    manager->loadInProgressFragments_.erase(cell);
    manager->loadedMapFragments_.erase(cell);
}

bool MapManager::TryGetTrackedCell(Engine::Vector2Int& cell) {
    std::lock_guard guard(liveMutex);
    MapManager* manager = Live();
    // The caller's cell is left unchanged when there is no live manager.
    if (!manager) return false;
    std::lock_guard lock(manager->mutex_);
    cell = manager->trackedObjectCurrentFragment_;
    return true;
}

std::map<Engine::Vector2Int, int, MapCellLess> MapManager::TargetLayers() {
    std::map<Engine::Vector2Int, int, MapCellLess> layers;
    std::lock_guard guard(liveMutex);
    if (MapManager* manager = Live())
        for (const auto& [cell, fragment] : manager->allMapFrags_)
            if (const int layer = fragment.state->currentTargetLayer; layer >= 0) layers.emplace(cell, layer);
    return layers;
}

void MapManager::UpdatePerformanceLevel(float level) {
    // The modifier is stored before the flag is raised. The other way round, the worker could
    // consume the flag and still work with the old level.
    performanceModifier_ = 2.0f * level;
    trackedPositionUpdated_ = true;
}

// ---- creation and destruction ----

void MapManager::Awake() {
    {
        std::lock_guard guard(liveMutex);
        if (live && live != this) {
            mapLog.Error("a map manager is already streaming; this one removes itself", "Awake");
            Engine::Object::Destroy(this);
            // Leaves isInstance_ false, so OnDestroy will not undo registrations that belong to
            // the live manager.
            return;
        }
        live = this;
    }
    isInstance_ = true;
    // Must be complete before StartLoadMap: the fragment map is filled without a lock, and the
    // worker walks it.
    RegisterFragments();
    IMapStreaming::Register(&streamingLink);
    RegisterConsoleValues();

    EventSystem::RegisterEventListener(GameEvent::MapLoad_TrackGameObject,
                                       Listener::Of(this, &MapManager::OnTrackGameObject));
    EventSystem::RegisterEventListener(GameEvent::LoadGameMap, Listener::Of(this, &MapManager::StartLoadMap));
    // The callback captures a handle, not this, and does nothing once the manager has gone.
    PerformanceManager::RegisterPerformanceCallbacks(kPerformanceCallbackName, [handle = self_](float level) {
        if (MapManager* m = handle.Get()) m->UpdatePerformanceLevel(level);
    });
    // Sets the starting modifier and also raises the update flag, so the first cycle works out the
    // range even if the tracked cell is still (0, 0).
    UpdatePerformanceLevel(PerformanceManager::GetCurrentPerformanceLevel());
    if (loadOnStart) StartLoadMap();
}

void MapManager::RegisterFragments() {
    // Inactive fragments too: they are off until they are given a layer. Every object of the scene exists
    // by the time its first Awake runs.
    std::vector<MapFragment*> fragments;
    // Collecting first keeps the SetActive calls below out of the walk over the scene's objects.
    Engine::World::Current().ForEachObject([&fragments](Engine::GameObject* go) {
        for (MapFragment* fragment : go->GetComponents<MapFragment>()) fragments.push_back(fragment);
    });
    for (MapFragment* fragment : fragments) {
        const Engine::Vector2Int cell = PositionToMapFragment(fragment->transform()->position());
        fragment->owningMapFragment = cell;
        // The first fragment found keeps the cell; try_emplace leaves its entry untouched when
        // another follows. The layer state is shared, so the worker can set targets without going
        // through the component.
        if (!allMapFrags_.try_emplace(cell, Fragment{fragment, fragment->layerState()}).second) {
            mapLog.Error("two fragments in cell " + CellText(cell) + "; '" + fragment->gameObject()->name +
                             "' stays off",
                         "Awake");
            fragment->gameObject()->SetActive(false);
        }
    }
}

void MapManager::OnDestroy() {
    if (!isInstance_) return;
    // The worker ends first, so no cycle runs while the rest is taken down.
    StopLoop();
    EventSystem::UnRegisterEventListener(GameEvent::MapLoad_TrackGameObject,
                                         Listener::Of(this, &MapManager::OnTrackGameObject));
    EventSystem::UnRegisterEventListener(GameEvent::LoadGameMap,
                                         Listener::Of(this, &MapManager::StartLoadMap));
    EventSystem::UnRegisterEventListener(OtherGameEvents::ApplicationExit,
                                         Listener::Of(this, &MapManager::OnApplicationExitEvent));
    EventSystem::UnRegisterEventListener(GameEvent::LoadGameScene,
                                         Listener::Of(this, &MapManager::OnLoadGameScene));
    PerformanceManager::UnregisterPerformanceCallbacks(kPerformanceCallbackName);
    IMapStreaming::Unregister(&streamingLink);
    std::lock_guard guard(liveMutex);
    // Clears the slot only if it still holds this manager.
    if (live == this) live = nullptr;
}

void MapManager::StopLoop() {
    keepLoading_ = false;
    // Makes a pending delay return false, so the loop leaves without another cycle.
    stopLoop_.Cancel();
    // The worker reads this manager's fields: it ends before they go.
    loop_.Wait();
}

// ---- main thread ----

void MapManager::StartLoadMap() {
    // With loadOnStart this method is called directly from Awake, and the listener would otherwise
    // remain registered.
    EventSystem::UnRegisterEventListener(GameEvent::LoadGameMap,
                                         Listener::Of(this, &MapManager::StartLoadMap));
    // The loop starts at most once. keepLoading_ is not raised again after a stop, so a later
    // request has no effect.
    if (loopStarted_ || !keepLoading_) return;
    loopStarted_ = true;
    // Here rather than on the worker: the bus belongs to the main thread.
    EventSystem::RegisterEventListenerOneTime(OtherGameEvents::ApplicationExit,
                                              Listener::Of(this, &MapManager::OnApplicationExitEvent));
    EventSystem::RegisterEventListenerOneTime(GameEvent::LoadGameScene,
                                              Listener::Of(this, &MapManager::OnLoadGameScene));
    // The worker's results come back through the queue: its host must be there to run them.
    MainThreadQueue::Init();
    // Capturing this is sound only because StopLoop waits for the task before the fields are
    // destroyed.
    loop_ = Engine::Tasks::Run([this] { FragmentLoadingLoop(); });
}

// Only lowers the flag, without blocking the main thread: a cycle under way finishes, and the loop
// ends at its next check.
void MapManager::OnApplicationExitEvent() {
    keepLoading_ = false;
}

void MapManager::OnLoadGameScene() {
    keepLoading_ = false;
}

void MapManager::OnTrackGameObject(const EventArgs<>* args) {
    const auto* record = Keltra::Events::ArgsAs<TrackedGameObjectEventArgs>(args);
    if (!record) return;
    // One sampling routine at a time: an object tracked before must not pull the centre back.
    StopRoutine(sampling_);
    sampling_ = 0;
    Engine::GameObject* tracked = record->m_trackedObject;
    trackedObject_ = tracked;
    hasTrackedObject_ = tracked != nullptr;
    // With nothing tracked, the worker moves the centre back to cell (0, 0).
    if (!tracked) return;
    {
        std::lock_guard lock(mutex_);
        // Stores a position at once, without waiting for the routine's first sample.
        trackedObjectPosition_ = tracked->transform()->position();
    }
    // Forces a new pass even if the new object stands in the cell already tracked.
    trackedPositionUpdated_ = true;
    sampling_ = StartRoutine(SampleTrackedObject());
}

Engine::Routine MapManager::SampleTrackedObject() {
    // Game time: while the game is paused the centre stays put. A vanished object leaves its last sample.
    while (Engine::GameObject* go = trackedObject_.Get()) {
        {
            // The lock covers only the copy. Held across the wait below, it would block the worker
            // for the whole interval.
            std::lock_guard lock(mutex_);
            trackedObjectPosition_ = go->transform()->position();
        }
        co_await Engine::WaitForSeconds(kSamplingInterval);
    }
}

// ---- worker ----

void MapManager::FragmentLoadingLoop() {
    const Engine::CancellationToken token = stopLoop_.Token();
    // A false result means the loop was cancelled, here as in the delay between cycles.
    if (!Engine::Tasks::Delay(kStartDelayMs, token)) return;
    if (loadOnStart) trackedPositionUpdated_ = true;
    while (keepLoading_) {
        try {
            RunCycle();
        } catch (const std::exception& e) {
            // One failed cycle does not end streaming: the exception is logged and the loop goes
            // on after the usual delay.
            mapLog.Exception(e, "FragmentLoadingLoop");
        }
        if (!Engine::Tasks::Delay(kCycleMs, token)) return;
    }
}

void MapManager::RunCycle() {
    TOLVARAN_PROFILE_SCOPE("streaming.cells");
    bool raiseLoaded = false;
    bool reportProgress = false;
    float progress = 0.0f;
    {
        std::lock_guard lock(mutex_);
        // Comes before the flag is read, so a change of cell is handled in this same cycle.
        UpdateTrackedObjectPosition();
        // Reads and clears the flag in one step: a request arriving later stays set for the next
        // cycle.
        if (trackedPositionUpdated_.exchange(false)) {
            // Each new pass unsettles the map. If no fragment has to load, it settles again just
            // below, and GameMapLoaded is raised once more.
            mapLoaded_ = false;
            UpdateFragmentsCurrentlyInRange();
            UpdateFragmentLevels();
        }
        // An empty in-progress set is not enough, since it is also empty before the first fragment
        // is asked to load.
        if (!mapLoaded_ && loadInProgressFragments_.empty() && !loadedMapFragments_.empty()) {
            loadedOnce_ = true;
            mapLoaded_ = true;
            raiseLoaded = true;
        }
        if (!loadedOnce_) {
            const auto inProgress = static_cast<float>(loadInProgressFragments_.size());
            const float total = inProgress + static_cast<float>(loadedMapFragments_.size());
            // Nothing in progress or loaded yet counts as nothing done.
            progress = total > 0.0f ? 1.0f - inProgress / total : 0.0f;
            reportProgress = true;
        }
    }
    // Queued after the lock is released. The handle is tested when the call runs, as the manager
    // may be gone by then.
    if (raiseLoaded)
        MainThreadQueue::Enqueue([handle = self_] {
            if (handle) EventSystem::CallEvent(GameEvent::GameMapLoaded);
        });
    if (reportProgress)
        MainThreadQueue::Enqueue([handle = self_, progress] {
            if (handle) EventSystem::CallEvent(GameEvent::LoadingProgressUpdate, EventArgs<float>(progress));
        });
}

// Runs with mutex_ already held by RunCycle, so it must not lock it again. Movement inside one
// cell changes nothing and costs no new pass.
void MapManager::UpdateTrackedObjectPosition() {
    if (!hasTrackedObject_) {
        if (!(trackedObjectCurrentFragment_ == Engine::Vector2Int::zero())) {
            trackedObjectCurrentFragment_ = Engine::Vector2Int::zero();
            trackedPositionUpdated_ = true;
        }
        return;
    }
    const Engine::Vector2Int cell = PositionToMapFragment(trackedObjectPosition_);
    if (cell == trackedObjectCurrentFragment_) return;
    trackedObjectCurrentFragment_ = cell;
    trackedPositionUpdated_ = true;
    // A cell without a fragment still becomes the centre, but no change event is sent for it.
    if (!allMapFrags_.count(cell)) return;
    MainThreadQueue::Enqueue([handle = self_] {
        MapManager* manager = handle.Get();
        if (!manager) return;
        Engine::Vector2Int current;
        {
            std::lock_guard lock(manager->mutex_);
            // Read when the call runs, so the event carries the latest cell, not the one that
            // queued it. The lock ends before the event, so listeners can use the manager's
            // queries.
            current = manager->trackedObjectCurrentFragment_;
        }
        EventSystem::CallEvent(GameEvent::TrackedGameObjectFragmentChanged,
                               TrackedGoFragChangedEventArgs(current));
    });
}

void MapManager::UpdateFragmentsCurrentlyInRange() {
    currentFragmentsInRange_.clear();
    if (loadOnStart) {
        for (const auto& entry : allMapFrags_) currentFragmentsInRange_.insert(entry.first);
        return;
    }
    const Engine::Vector2Int centre = trackedObjectCurrentFragment_;
    // The centre may have no fragment; this does no harm, as UpdateFragmentLevels walks registered
    // cells only.
    if (fragmentLoadRadius == 0) {
        currentFragmentsInRange_.insert(centre);
        return;
    }
    // Below level -0.5 the square shrinks by one cell.
    const int radius = fragmentLoadRadius - (performanceModifier_ < -1.0f ? 1 : 0);
    for (const auto& entry : allMapFrags_) {
        const Engine::Vector2Int cell = entry.first;
        // A square test, so diagonals count: radius 1 covers up to 9 cells and radius 2 up to 25,
        // or 9 once shrunk.
        if (std::abs(cell.x - centre.x) <= radius && std::abs(cell.y - centre.y) <= radius)
            currentFragmentsInRange_.insert(cell);
    }
}

void MapManager::UpdateFragmentLevels() {
    for (const auto& [cell, fragment] : allMapFrags_) {
        if (currentFragmentsInRange_.count(cell)) {
            SetFragmentLoadedLayersWithQuality(cell, fragment);
            continue;
        }
        // The cell stays in the loaded set until its fragment reports the unload.
        MapFragment::UpdateLoadedLayers(fragment.state, -1);
        // An off fragment's routine may end before its first pass, unreported: loading must not wait for it.
        loadInProgressFragments_.erase(cell);
    }
}

void MapManager::SetFragmentLoadedLayersWithQuality(Engine::Vector2Int cell, const Fragment& fragment) {
    const auto dx = static_cast<float>(cell.x - trackedObjectCurrentFragment_.x);
    const auto dy = static_cast<float>(cell.y - trackedObjectCurrentFragment_.y);
    // Straight-line distance, unlike the square range: (1, 1) from the centre is 1.41, so 1; (2,
    // 2) is 2.83, so 3.
    const int distance = RoundToEven(std::sqrt(dx * dx + dy * dy));
    if (distance >= 0 && distance < static_cast<int>(qualityOverDistance.size())) {
        // With modifier -1 the centre gets 3 - 1 = 2, while distance 3 gives 0 - 1 = -1, raised to
        // 0 because -1 would switch an in-range fragment off.
        const int layer = std::max(
            0, RoundToEven(performanceModifier_ + static_cast<float>(qualityOverDistance[distance])));
        // A cell that was already loaded stays in the loaded set as well, so IsFragmentLoaded
        // keeps answering true while its layer changes.
        if (MapFragment::UpdateLoadedLayers(fragment.state, layer)) loadInProgressFragments_.insert(cell);
        return;
    }
    // Reached from distance 5 on, so only with loadOnStart or a radius of at least 4. The
    // performance modifier plays no part here.
    if (MapFragment::UpdateLoadedLayers(fragment.state, 0)) loadedMapFragments_.insert(cell);
}
